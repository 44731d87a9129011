/*
 * Builds a small hub world in code and offers a few queries on it. Build first creates the objects
 * and their components, then links them by filling the hub's fields at its end, and both
 * constructors go through it. One constructor opens the load itself and steps one frame after
 * closing it, while the other leaves the load and the first frame to the caller. The scene keeps
 * plain pointers into the world, so it must not be used after that world is gone. Cards and
 * BoxCount search the world anew on each call, whereas the level queries read the list that Build
 * filled.
 */
#include "tests/testkit/game/HubScene.h"

#include "game/GameTypes.h"

using namespace engine;
using namespace game;

namespace hubtest {

// Zero pack seconds makes Build skip the order generator, so `orders` stays null, and without
// level scripts `levelStarts` stays empty. Everything else keeps its default: BareLevels(5) still
// has 3 tutorial pages and 250 cash.
Options BareLevels(int levels) {
    Options o;
    o.levels = levels;
    o.levelScripts = false;
    o.demoPackSeconds = 0;
    return o;
}

// Each call makes an order of its own, so changing one in a test leaves the others as they are.
// The risk is fixed at Medium; a test that needs another sets it on the result.
engine::AssetRef<Order> HubScene::MakeOrder(float packSeconds, OrderType type, bool mapInstant,
                                            float reward) {
    auto order = std::make_shared<Order>();
    order->packDuration = packSeconds;
    order->type = type;
    order->riskStatus = RiskStatus::Medium;
    order->showMapInstant = mapInstant;
    order->reward = reward;
    return order;
}

HubScene::HubScene(World& w, Options o) : world(w) {
    {
        // The inner braces end the load before the step below. Without them the frame would run
        // while the load is still open.
        World::LoadScope scope(w);
        Build(o);
    }
    w.Step(o.firstFrame);
}

// The unnamed scope is not read: it picks this overload and makes the caller show an open load.
// `firstFrame` has no effect here.
HubScene::HubScene(World& w, const World::LoadScope&, Options o) : world(w) { Build(o); }

// Needs an open load, because components are added long before the fields they depend on are
// filled at the end.
void HubScene::Build(const Options& o) {
    RegisterGameTypes();
    World& w = world;
    auto label = [&](const char* name, Transform* parent = nullptr) -> Label& {
        return w.CreateObject(name, parent).AddComponent<Label>();
    };
    hubObject = &w.CreateObject("Hub");
    hub = &hubObject->AddComponent<GameManager>();
    // Set before the load ends, since disabling the hub after its start has run would be too late.
    // Its fields are filled either way.
    hub->SetEnabled(o.hubEnabled);
    cash = &hubObject->AddComponent<CashManager>();
    notification = &hubObject->AddComponent<AudioSource>();
    canvas = &w.CreateObject("Canvas");
    cashText = &label("Cash", &canvas->GetTransform());
    gearText = &label("Gear", &canvas->GetTransform());
    cashManagerText = &label("CashManagerText", &canvas->GetTransform());
    interactionButton = &w.CreateObject("Interact", &canvas->GetTransform()).AddComponent<Button>();
    joystick = &w.CreateObject("Joystick", &canvas->GetTransform());
    joystick->SetActive(false);
    secretaryPanel = &w.CreateObject("Secretary", &canvas->GetTransform());
    secretaryPanel->SetActive(false);
    secretaryText = &label("Message", &secretaryPanel->GetTransform());
    demoPanel = &w.CreateObject("DemoPanel", &canvas->GetTransform());
    demoPanel->SetActive(false);
    // Page0 alone has its own flag on, but the panel above is off, so showing the panel brings up
    // the first page.
    for (int i = 0; i < o.demos; ++i) {
        demos.push_back(&w.CreateObject("Page" + std::to_string(i), &demoPanel->GetTransform()));
        demos.back()->SetActive(i == 0);
    }
    pcPanel = &w.CreateObject("PCPanel", &canvas->GetTransform());
    pcPanel->SetActive(false);
    // Not kept in a member: Cards finds it by its path, so the names here and there must agree.
    auto& window = w.CreateObject("OrdersWindow", &pcPanel->GetTransform());
    infoBox = &w.CreateObject("InfoBox", &canvas->GetTransform());
    infoBox->SetActive(false);
    packagingText = &label("Caption", &infoBox->GetTransform());
    packageTimeText = &label("Seconds", &infoBox->GetTransform());
    packFiller = &w.CreateObject("Bar", &infoBox->GetTransform()).AddComponent<Slider>();
    garageTitle = &w.CreateObject("GarageSign").AddComponent<WorldText>();

    auto& walkerObject = w.CreateObject("Walker");
    walker = &walkerObject.AddComponent<PosRotSet>();
    route = &w.CreateObject("Route").AddComponent<packages::minimap::MinimapRoute>();

    auto& computer = w.CreateObject("Computer");
    pc = &computer.AddComponent<PC>();
    pcHud = &w.CreateObject("Hud", &computer.GetTransform());

    // The inactive parent keeps both templates out of play. It also means the box template is not
    // a root object, so BoxCount leaves it out.
    auto& templates = w.CreateObject("Templates");
    templates.SetActive(false);
    auto& boxTemplate = w.CreateObject("Box", &templates.GetTransform());
    // The turn differs from the default rotation, so a clone that lost the template's rotation can
    // be told apart.
    boxTemplate.GetTransform().SetEulerAngles({0, 30, 0});
    auto& card = w.CreateObject("Card", &templates.GetTransform());
    auto& details = card.AddComponent<OrderDetails>();
    details.OrderInfo = &label("Info", &card.GetTransform());
    details.reward = &label("Reward", &card.GetTransform());
    details.riskStatus = &label("Risk", &card.GetTransform());
    auto& accept = w.CreateObject("Accept", &card.GetTransform()).AddComponent<Button>();
    details.acceptBtn = &accept;
    // The method is given as a string, so the compiler will not notice if AcceptOffer is renamed.
    accept.onClick.AddSceneListener(details, "AcceptOffer");

    deliveryPoint = &w.CreateObject("DeliveryPoint");
    deliveryPoint->GetTransform().SetPosition({100, 0, 40});
    deliveryPoint->SetActive(false);
    secondPoint = &w.CreateObject("SecondPoint");
    secondPoint->GetTransform().SetPosition({-60, 0, 10});
    secondPoint->SetActive(false);
    auto& spawnA = w.CreateObject("SpawnA");
    spawnA.GetTransform().SetPosition({5, 0, 0});
    auto& spawnB = w.CreateObject("SpawnB");
    spawnB.GetTransform().SetPosition({-5, 0, 0});

    for (int i = 0; i < o.levels; ++i) {
        auto& level = w.CreateObject("Level" + std::to_string(i));
        level.SetActive(false);
        levels.push_back(&level);
        if (!o.levelScripts) continue;
        auto& start = w.CreateObject("Start", &level.GetTransform());
        // Level 2 starts at (20, 0, 3) and level 0 at (0, 0, 3), so the walker's position tells
        // which level placed it.
        start.GetTransform().SetPosition({static_cast<float>(i) * 10, 0, 3});
        auto& manager = level.AddComponent<LevelManager>();
        manager.gameManager = hub;
        manager.Player = walker;
        manager.pos = &start.GetTransform();
        manager.startEvent.AddSceneListener(*hub, "SendSecretaryMessage",
                                            Argument::String("Level " + std::to_string(i) + " begins"));
        // Filled in step with `levels`, so index i means the same level in both lists when scripts
        // are on.
        levelStarts.push_back(&start.GetTransform());
    }

    // From here on the finished objects are linked; the level and page lists must be complete by
    // now, as they are copied entry by entry.
    hub->ActivePlayer = &walkerObject.GetTransform();
    hub->interactionButton = interactionButton;
    hub->joystick = joystick;
    for (auto* l : levels)
        hub->Levels.emplace_back(l);
    for (auto* d : demos)
        hub->Demos.emplace_back(d);
    hub->DemoPanel = demoPanel;
    hub->GarageTitle = garageTitle;
    hub->SecretaryPanel = secretaryPanel;
    hub->SecretaryMessage = secretaryText;
    hub->notificationSound = notification;
    hub->PCPanel = pcPanel;
    hub->cashText = cashText;
    hub->gearText = gearText;
    hub->totalCash = o.startingCash;
    hub->totalGear = o.startingGear;
    hub->deliveryInfoBox = infoBox;
    hub->box = &boxTemplate;
    hub->packagingText = packagingText;
    hub->packageTimeText = packageTimeText;
    hub->packFiller = packFiller;
    hub->spawnPoints = {&spawnA.GetTransform(), &spawnB.GetTransform()};
    hub->demoOrderPoint = &deliveryPoint->GetTransform();
    hub->RouteManager = route;
    cash->cashtext = cashManagerText;
    pc->Hud = pcHud;

    // With no positive time `orders` stays null, and the orders window gets no generator to fill
    // it.
    if (o.demoPackSeconds > 0) {
        orders = &hubObject->AddComponent<OrderGenerator>();
        orders->OrderPrefab = &details;
        orders->OrdersWindow = &window.GetTransform();
        // The options shape the demo order alone. The two regular orders below have fixed times of
        // 4 and 6 seconds and do not ask for the instant map.
        orders->demoOrder = {MakeOrder(o.demoPackSeconds, OrderType::Food, o.showMapInstant),
                             &deliveryPoint->GetTransform()};
        orders->orders = {{MakeOrder(4, OrderType::Electronics, false), &deliveryPoint->GetTransform()},
                          {MakeOrder(6, OrderType::Clothes, false), &secondPoint->GetTransform()}};
    }
}

// Children without an OrderDetails are skipped, and the cards come in child order. The window is
// used without a null check, so it must still be at the path Build gave it.
std::vector<OrderDetails*> HubScene::Cards() const {
    std::vector<OrderDetails*> out;
    GameObject* window = world.FindObject("Canvas/PCPanel/OrdersWindow");
    for (Transform* t : window->GetTransform().Children())
        if (auto* d = t->GetGameObject().GetComponent<OrderDetails>()) out.push_back(d);
    return out;
}

// Goes by name alone, so a root object called "Box" that a test adds itself is counted too.
int HubScene::BoxCount() const {
    int n = 0;
    for (GameObject* g : world.RootObjects())
        n += g->name == "Box" ? 1 : 0;
    return n;
}

// Reads each level's own flag and returns the indices in rising order.
std::vector<int> ActiveLevels(const HubScene& scene) {
    std::vector<int> out;
    for (std::size_t i = 0; i < scene.levels.size(); ++i)
        if (scene.levels[i]->ActiveSelf()) out.push_back(static_cast<int>(i));
    return out;
}

// {2} gives 2, while {0, 2} gives -1, so two levels left on together cannot pass for a correct
// switch.
int ActiveLevel(const HubScene& scene) {
    std::vector<int> active = ActiveLevels(scene);
    return active.size() == 1 ? active[0] : -1;
}

} // namespace hubtest
