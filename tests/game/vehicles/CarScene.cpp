/*
 * Sets up the car scene in a fixed order: stored values and ad settings first, then one load that
 * builds the hub, walker, cameras, car and zone and wires them into the hub, then a few frames so
 * that the components have started. The scene begins on foot, with markers and minimap bound to
 * the walker and the car's camera and controls switched off. The Make helpers add objects later,
 * outside that load, and zones count their own completion events for Fired to read.
 */
#include "tests/game/vehicles/CarScene.h"

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/prefs/Prefs.h"
#include "game/gameplay/DeliverBox.h"
#include "game/services/AdManager.h"
#include "packages/ad_mediation/AdMediation.h"
#include "tests/testkit/game/HubScene.h"

using namespace engine;

namespace cartest {

namespace {

/// Counts the fires of the zone's completion events.
class FireCounter : public Behaviour {
public:
    int fired = 0;
};

} // namespace

CarScene::CarScene(SceneOptions o) {
    // Stored before the load, so the components find it as if an earlier run had left it. Zero is
    // stored too; only a negative value leaves the key unset.
    if (o.storedCapacity >= 0) Prefs::Current().SetInt("HandCapacity", o.storedCapacity);
    if (o.carStarted) Prefs::Current().SetInt("CarStarted", 1);
    if (o.ads) {
        // The mediation is reached through static calls, so it is reset first, and the slow
        // settings are in place before the AdManager below is made.
        packages::ad_mediation::AdMediation::Reset();
        auto settings = std::make_shared<packages::ad_mediation::AdMediationSettings>();
        settings->initDelaySeconds = 1e6f; // never ready within a test
        packages::ad_mediation::AdMediation::UseSettings(settings);
    }
    {
        // The block closes the load before the first frame runs. Fields are assigned after
        // AddComponent throughout, so everything must be wired before the block ends.
        World::LoadScope scope(world);
        if (o.ads) world.CreateObject("Ads").AddComponent<game::AdManager>();
        MakeFloor(world);
        hubtest::Options hubOptions;
        hubOptions.levels = 1;
        hubOptions.levelScripts = false; // the walker stays where it is placed here
        hubOptions.demos = 0;
        hubOptions.demoPackSeconds = 0;
        hubtest::HubScene scene(world, scope, hubOptions);
        // The HubScene is a local that ends with this block; what is needed later is copied out as
        // pointers to objects the world owns.
        hub = scene.hub;
        secretaryText = scene.secretaryText;
        route = scene.route;
        demoPoint = &scene.deliveryPoint->GetTransform();
        Transform& canvas = scene.canvas->GetTransform();
        auto child = [&](const char* name, bool active) -> GameObject& {
            auto& g = world.CreateObject(name, &canvas);
            g.SetActive(active);
            return g;
        };
        shopPanel = &child("ShopPanel", false);
        parkingIcon = &child("ParkingIcon", false);
        parkingFill = &world.CreateObject("Fill", &parkingIcon->GetTransform()).AddComponent<Image>();
        vehicleCanvas = &child("VehicleCanvas", false);
        characterControls = &child("CharacterControls", true);

        walker = &scene.walker->GetGameObject();
        walker->tag = "Player";
        walker->GetTransform().SetPosition({-4, 1.08f, 0});
        scene.walker->characterController = &walker->AddComponent<CharacterController>();
        walker->AddComponent<Animator>();
        walker->AddComponent<RigBuilder>();
        walkerMapCamera = &world.CreateObject("MapCam", &walker->GetTransform())
                               .AddComponent<packages::minimap::MinimapCamera>();
        auto& skinObject = world.CreateObject("Skin", &walker->GetTransform());
        auto& hands = world.CreateObject("Hands", &skinObject.GetTransform()).AddComponent<Rig>();
        skin = &skinObject.AddComponent<game::ActiveCharacter>();
        skin->handsRig = &hands;
        for (int i = 0; i < o.boxModels; ++i) {
            auto& model = world.CreateObject("Carried" + std::to_string(i), &skinObject.GetTransform());
            model.SetActive(false);
            skin->boxInHand.emplace_back(&model);
        }
        tpsCamera = &world.CreateObject("TpsCamera").AddComponent<Camera>();

        auto& chaseObject = world.CreateObject("CarCamera");
        // Switched off before its components are added, so the car's view is not live while the
        // walker is on foot.
        chaseObject.SetActive(false);
        chase = &chaseObject.AddComponent<packages::car_physics::ChaseCamera>();
        vehicleCamera = &chaseObject.AddComponent<Camera>();
        markers = &world.CreateObject("Markers").AddComponent<packages::hud_markers::MarkerSystem>();
        markers->playerController = &walker->GetTransform();
        markers->playerCamera = tpsCamera;
        minimap = &world.CreateObject("Minimap").AddComponent<packages::minimap::MinimapRenderer>();
        minimap->cameraToShow = walkerMapCamera;

        // Placed 5 cm above its ride height, so it starts clear of its resting height and settles
        // once the body turns dynamic.
        car = MakeCar(world, "Car", {0, kRideHeight + 0.05f, 0});
        car.body->SetKinematic(true); // as placed; dynamic 0.5 s after the start
        car.object->tag = "Player";
        drivable = &car.object->AddComponent<game::Drivable>();
        outline = &car.object->AddComponent<packages::outline::Outline>();
        outline->SetEnabled(true); // the look ray rests on it
        car.controller->touchControls = vehicleCanvas;
        carMapCamera = &world.CreateObject("MapCam", &car.object->GetTransform())
                            .AddComponent<packages::minimap::MinimapCamera>();
        auto& exit = world.CreateObject("ExitPoint", &car.object->GetTransform());
        // With the car unturned at x = 0 this is world x = -2, between the car and the walker at x
        // = -4; a yaw of 270 faces -x, away from the car.
        exit.GetTransform().SetLocalPosition({-2, 0.4f, 0});
        exit.GetTransform().SetLocalEulerAngles({0, 270, 0});
        exitPoint = &exit.GetTransform();
        lights = &world.CreateObject("Lights", &car.object->GetTransform());
        lights->SetActive(false);
        drivable->exitPt = exitPoint;
        drivable->lights = lights;

        zone = &MakeZone("Zone", "Finish", {0, 1.5f, 30});

        hub->ShopPanel = shopPanel;
        hub->parkingIcon = parkingIcon;
        hub->parkingFill = parkingFill;
        hub->parkingDuration = o.parkingDuration;
        hub->HumanModel = walker;
        hub->CharacterControls = characterControls;
        hub->VehicleCanvas = vehicleCanvas;
        hub->CarCamera = chase;
        hub->VehicleCamera = vehicleCamera;
        hub->TpsCamera = tpsCamera;
        hub->navsystem = markers;
        hub->MapRenderer = minimap;
    }
    // Two frames of 0.02 s are 0.04 s, so the car is still kinematic when the constructor returns;
    // a test that needs it dynamic has to run past 0.5 s, about 25 frames.
    Frames(kSceneFrames);
}

// Input is static state that outlives the scene, so keys or touches a test leaves held would reach
// the next one.
CarScene::~CarScene() { Input::Reset(); }

void CarScene::Frames(int n) {
    for (int i = 0; i < n; ++i)
        world.Step(kStep);
}

GameObject& CarScene::MakeBox(const std::string& name) {
    auto& box = world.CreateObject(name);
    box.GetTransform().SetPosition({3, 0.5f, 3});
    return box;
}

// Unlike the main car it is not tagged "Player" nor set kinematic here, and its exit point is the
// car's own transform, not a point beside it. Exit point and lights are assigned after the
// component is added, so run no frame in between.
game::Drivable& CarScene::MakeSecondCar(const Vec3& at) {
    TestCar other = MakeCar(world, "OtherCar", at);
    auto& d = other.object->AddComponent<game::Drivable>();
    other.object->AddComponent<packages::outline::Outline>();
    world.CreateObject("MapCam", &other.object->GetTransform())
        .AddComponent<packages::minimap::MinimapCamera>();
    d.exitPt = &other.object->GetTransform();
    auto& otherLights = world.CreateObject("Lights", &other.object->GetTransform());
    otherLights.SetActive(false);
    d.lights = &otherLights;
    return d;
}

// With the default height of 3 a centre at y = 1.5 puts the zone's bottom on the floor at y = 0.
GameObject& CarScene::MakeZone(const std::string& name, const std::string& tag, const Vec3& at,
                               const Vec3& size) {
    auto& z = world.CreateObject(name);
    z.tag = tag;
    z.GetTransform().SetPosition(at);
    auto& box = z.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(true);
    auto& counter = z.AddComponent<FireCounter>();
    auto& passer = z.AddComponent<game::EventPasser>();
    // The listener holds a handle, not a raw pointer, so an event that fires after the counter is
    // destroyed is ignored.
    passer.eventstoPass.AddListener([c = Handle<FireCounter>(&counter)] {
        if (c) c->fired += 1;
    });
    return z;
}

// Takes only zones from MakeZone: the counter is dereferenced without a check.
int CarScene::Fired(const GameObject& z) const { return z.GetComponent<FireCounter>()->fired; }

} // namespace cartest
