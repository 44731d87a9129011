/*
 * Clones a card from OrderPrefab for the demo order or a randomly drawn one, and fills its labels
 * from the order asset. Each card keeps its own order and delivery point, so accepting it needs
 * nothing more from the generator. Acceptance passes both to GameManager, which must be registered
 * by the time the button is pressed.
 */
#include "game/gameplay/OrderGenerator.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/text/NumberText.h"
#include "engine/ui/Widgets.h"
#include "game/gameplay/GameManager.h"
#include "game/shared/Lists.h"

namespace game {

// Keeps a single generator: a later one destroys its own object and leaves Instance pointing at
// the first.
void OrderGenerator::OnCreate() {
    if (Instance && Instance.Get() != this) {
        engine::World::Current().Destroy(GetGameObject());
        return;
    }
    Instance = this;
}

void OrderGenerator::MakeCard(const OrdersQueue& order) {
    engine::GameObject& card =
        engine::World::Current().Clone(OrderPrefab->GetGameObject(), OrdersWindow.Get());
    auto* details = card.GetComponent<OrderDetails>();
    details->SetOrderDetails(order.orderData, order.deliveryPoint);
    // Adds only the secretary's message; AcceptOffer is bound to the button by the template. The
    // lambda captures nothing and looks GameManager up at the click, so it does not depend on the
    // generator or the order record.
    details->acceptBtn->onClick.AddListener([] {
        GameManager::Instance->SendSecretaryMessage(
            "Great! Deliverables take time, you can speed it up by using metal shards");
    });
}

void OrderGenerator::GeneratedemoOrder() { MakeCard(demoOrder); }

// Draws from the list without removing the entry, so the same order can come up again on another
// card.
void OrderGenerator::GenerateRandomOrder() {
    int index = engine::Random::Range(0, static_cast<int>(orders.size()));
    MakeCard(ElementOf(orders, index, "orders"));
}

void OrderDetails::SetOrderDetails(engine::AssetRef<Order> orderData,
                                   engine::Handle<engine::Transform> deliveryPoint) {
    // The parameter is moved from here, so the labels below must read tempData and not orderData.
    tempData = std::move(orderData);
    OrderInfo->text = "Deliver: " + engine::EnumName(tempData->type);
    reward->text = engine::text::General(tempData->reward);
    riskStatus->text = "Risk: " + engine::EnumName(tempData->riskStatus);
    dPoint = deliveryPoint;
}

// Hands the order to the delivery timer, then removes the card. For an order of type Food the
// caption is "Packing Food in ", with the packing time passed separately.
void OrderDetails::AcceptOffer() {
    std::string caption = "Packing " + engine::EnumName(tempData->type) + " in ";
    GameManager::Instance->ShowDeliveryTimer({tempData, dPoint}, caption, tempData->packDuration);
    if (tempData->showMapInstant) GameManager::Instance->SetRouteDes(dPoint);
    // Comes last because the lines above still read the card's order and delivery point.
    engine::World::Current().Destroy(GetGameObject());
}

void OrderDetails::DeclineOffer() {}

void RegisterOrders() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddEnum<OrderType>("OrderType", {{"Food", 0}, {"Clothes", 1}, {"Electronics", 2}, {"Unknown", 3}});
    r.AddEnum<RiskStatus>("RiskStatus", {{"Low", 0}, {"Medium", 1}, {"High", 2}});
    r.AddAsset<Order>("Order")
        .Field("reward", &Order::reward)
        .Field("packDuration", &Order::packDuration)
        .Field("type", &Order::type)
        .Field("riskStatus", &Order::riskStatus)
        .Field("showMapInstant", &Order::showMapInstant);
    r.AddRecord<OrdersQueue>("OrdersQueue")
        .Field("orderData", &OrdersQueue::orderData)
        .Field("deliveryPoint", &OrdersQueue::deliveryPoint);
    // The fields dPoint and tempData are left out, as SetOrderDetails fills them at run time.
    r.AddComponent<OrderDetails, engine::Behaviour>("OrderDetails")
        .Field("OrderInfo", &OrderDetails::OrderInfo)
        .Field("reward", &OrderDetails::reward)
        .Field("riskStatus", &OrderDetails::riskStatus)
        .Field("acceptBtn", &OrderDetails::acceptBtn)
        .Method("AcceptOffer", &OrderDetails::AcceptOffer)
        .Method("DeclineOffer", &OrderDetails::DeclineOffer);
    r.AddComponent<OrderGenerator, engine::Behaviour>("OrderGenerator")
        .Field("demoOrder", &OrderGenerator::demoOrder)
        .Field("orders", &OrderGenerator::orders)
        .Field("OrderPrefab", &OrderGenerator::OrderPrefab)
        .Field("OrdersWindow", &OrderGenerator::OrdersWindow)
        .Method("GeneratedemoOrder", &OrderGenerator::GeneratedemoOrder)
        .Method("GenerateRandomOrder", &OrderGenerator::GenerateRandomOrder);
}

} // namespace game
