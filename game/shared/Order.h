#pragma once
// One kind of delivery job (a data asset), and an order paired with where it is delivered.

#include "engine/core/Asset.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace game {

enum class OrderType { Food = 0, Clothes = 1, Electronics = 2, Unknown = 3 };
enum class RiskStatus { Low = 0, Medium = 1, High = 2 };

class Order : public engine::Asset {
public:
    /// Shown on the card only; paying is scene wiring.
    float reward = 0;
    /// Seconds of packing.
    float packDuration = 0;
    OrderType type = OrderType::Food;
    /// Shown on the card; no rule depends on it.
    RiskStatus riskStatus = RiskStatus::Low;
    /// The minimap route is drawn already at acceptance.
    bool showMapInstant = false;
};

struct OrdersQueue {
    engine::AssetRef<Order> orderData;
    /// Holds the order's delivery zone; inactive until the order's packing ends.
    engine::Handle<engine::Transform> deliveryPoint;
};

} // namespace game
