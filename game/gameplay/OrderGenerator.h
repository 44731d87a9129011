#pragma once
// Makes order cards from the order assets; one card per order.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "game/shared/Order.h"

namespace engine {
class Button;
class Label;
} // namespace engine

namespace game {

/// One order card on the computer's panel.
class OrderDetails : public engine::Behaviour {
public:
    engine::Handle<engine::Label> OrderInfo;
    engine::Handle<engine::Label> reward;
    engine::Handle<engine::Label> riskStatus;
    /// The card's delivery point (run time).
    engine::Handle<engine::Transform> dPoint;
    /// The template binds AcceptOffer to it.
    engine::Handle<engine::Button> acceptBtn;
    /// The card's order (run time).
    engine::AssetRef<Order> tempData;

    void SetOrderDetails(engine::AssetRef<Order> orderData, engine::Handle<engine::Transform> deliveryPoint);
    /// Starts packing the card's order and removes the card.
    void AcceptOffer();
    /// Does nothing; the card stays.
    void DeclineOffer();
};

class OrderGenerator : public engine::Behaviour {
public:
    static inline engine::Handle<OrderGenerator> Instance;

    OrdersQueue demoOrder;
    std::vector<OrdersQueue> orders;
    engine::Handle<OrderDetails> OrderPrefab;
    engine::Handle<engine::Transform> OrdersWindow;

    void GeneratedemoOrder();
    void GenerateRandomOrder();

protected:
    void OnCreate() override;

private:
    void MakeCard(const OrdersQueue& order);
};

void RegisterOrders();

} // namespace game
