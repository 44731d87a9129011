// Carrying boxes and the switch between walking and driving (GameManager's hands, EnterVehicle,
// ExitVehicle, SwitchLights).

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "game/gameplay/DeliverBox.h"
#include "tests/game/vehicles/CarScene.h"

using namespace engine;
using cartest::CarScene;
using cartest::SceneOptions;

namespace {

// Counts the carried-box models that are switched on, so a test can hold what the player sees
// against the hub's own boxInHandCount.
int Shown(const game::ActiveCharacter& skin) {
    int n = 0;
    for (const auto& m : skin.boxInHand)
        n += m->ActiveSelf() ? 1 : 0;
    return n;
}

// Offers the hub more boxes than it can hold, or exactly as many, and checks that the surplus one
// is refused. With a stored capacity of 2 and three boxes, boxes 0 and 1 are taken and destroyed,
// while box 2 stays in the world and opens the shop. The last case fills the hands exactly, which
// must not open it.
TEST(Carrying, BoxesAreCarriedUpToTheHandCapacityThenTheShopOpens) {
    struct Case {
        const char* name;
        int stored; // -1: nothing stored
        int boxes;
        int carried;
    };
    const Case cases[] = {
        {"with nothing stored one box is carried and the second opens the shop", -1, 2, 1},
        {"a stored capacity of 2 carries two boxes and the third opens the shop", 2, 3, 2},
        {"a stored capacity of 3 carries three", 3, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneOptions o;
        o.storedCapacity = c.stored;
        CarScene s(o);
        // Handles, not pointers: a handle turns false once its object is destroyed, which is how
        // the loop below tells a carried box from a refused one.
        std::vector<Handle<GameObject>> boxes;
        for (int i = 0; i < c.boxes; ++i)
            boxes.emplace_back(&s.MakeBox("Box" + std::to_string(i)));
        for (auto& b : boxes)
            s.hub->HoldBoxInHand(b);
        s.Frames(1); // destruction happens at the end of the frame
        EXPECT_EQ(s.hub->boxInHandCount, c.carried);
        EXPECT_EQ(Shown(*s.skin), c.carried) << "one carried model per box";
        EXPECT_EQ(s.skin->handsRig->Weight(), 1);
        for (int i = 0; i < c.boxes; ++i)
            EXPECT_EQ(static_cast<bool>(boxes[i]), i >= c.carried)
                << "box " << i << ": carried ones are gone";
        EXPECT_EQ(s.shopPanel->ActiveSelf(), c.boxes > c.carried);
    }
}

// The two cases stand on either side of the upper limit: 1 has room to grow to 2, while 3 is
// already the top and must not become 4.
TEST(Carrying, RaisingTheCapacityStopsAtThreeAndStoresIt) {
    struct Case {
        const char* name;
        int stored;
        int expected;
    };
    const Case cases[] = {
        {"at 1 it becomes 2", 1, 2},
        {"at 3 it stays 3 and 3 is stored again", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneOptions o;
        o.storedCapacity = c.stored;
        CarScene s(o);
        // Confirms that the hub took over the stored value. Without this the expectation after the
        // increase could hold for the wrong starting capacity.
        ASSERT_EQ(s.hub->boxInHandCapacity, c.stored);
        s.hub->IncreaseHandCapacity();
        EXPECT_EQ(s.hub->boxInHandCapacity, c.expected);
        // The fallback of -1 is no possible capacity, so a missing key cannot pass for a stored
        // one.
        EXPECT_EQ(Prefs::Current().GetInt("HandCapacity", -1), c.expected);
    }
}

// The default scene has nothing stored, so the capacity is 1 and the first box fills the hands.
// The raise has to count at once for a hub that is already carrying; otherwise the second box
// would be refused and open the shop.
TEST(Carrying, AfterRaisingFromOneTheSecondBoxIsCarried) {
    CarScene s;
    s.hub->HoldBoxInHand(&s.MakeBox("First"));
    s.hub->IncreaseHandCapacity();
    Handle<GameObject> second = &s.MakeBox("Second");
    s.hub->HoldBoxInHand(second);
    s.Frames(1);
    EXPECT_EQ(s.hub->boxInHandCount, 2);
    EXPECT_FALSE(second);
    EXPECT_FALSE(s.shopPanel->ActiveSelf());
}

TEST(Carrying, TheDeliverBoxIsPickedUpThroughItsInteraction) {
    CarScene s;
    GameObject& box = s.MakeBox();
    auto& usable = box.AddComponent<game::DeliverBox>();
    // Taken before the pick-up because the box is destroyed at the end of the frame; the plain
    // reference must not be used after that.
    Handle<GameObject> handle = &box;
    // Called through the interface, as by a caller that knows only iInteraction and not the
    // concrete component.
    static_cast<game::iInteraction&>(usable).Interact();
    s.Frames(1);
    EXPECT_EQ(s.hub->boxInHandCount, 1);
    EXPECT_FALSE(handle);
}

// No frame runs between entering and the checks, so the count, the models and the rig weight must
// all be cleared within Interact itself.
TEST(CarSwitch, EnteringWithTwoBoxesEmptiesTheHands) {
    SceneOptions o;
    o.storedCapacity = 2;
    CarScene s(o);
    s.hub->HoldBoxInHand(&s.MakeBox("A"));
    s.hub->HoldBoxInHand(&s.MakeBox("B"));
    // Guards the zero expected below: if no model had been shown in the first place, that check
    // would prove nothing.
    ASSERT_EQ(Shown(*s.skin), 2);
    s.drivable->Interact();
    EXPECT_EQ(s.hub->boxInHandCount, 0);
    EXPECT_EQ(Shown(*s.skin), 0);
    EXPECT_EQ(s.skin->handsRig->Weight(), 0);
    s.hub->ExitVehicle();
    // The hands were full at 2 of 2. Had the count been left standing, this box would be refused;
    // a count of 1 shows that it restarted from zero.
    s.hub->HoldBoxInHand(&s.MakeBox("C"));
    EXPECT_EQ(s.hub->boxInHandCount, 1) << "the hands have room again";
}

// Follows one round trip. Entering moves the active player, canvas, camera, markers, minimap and
// route start to the car; leaving gives them back to the walker, except ActivePlayer, which goes
// on pointing at the car. Code that reads ActivePlayer after an exit must expect that.
TEST(CarSwitch, EnteringHandsEverythingToTheCarAndLeavingHandsItBackButTheActivePlayer) {
    CarScene s;
    s.drivable->Interact();
    auto* controller = s.car.controller;
    EXPECT_FALSE(s.car.body->IsKinematic());
    EXPECT_TRUE(controller->IsEngineRunning());
    EXPECT_TRUE(controller->canControl);
    EXPECT_EQ(s.hub->lastCar.Get(), s.drivable);
    EXPECT_EQ(s.hub->ActivePlayer.Get(), &s.car.object->GetTransform());
    EXPECT_FALSE(s.walker->ActiveSelf());
    EXPECT_TRUE(s.vehicleCanvas->ActiveSelf());
    EXPECT_EQ(s.chase->playerCar.Get(), controller);
    EXPECT_TRUE(s.chase->GetGameObject().ActiveSelf());
    EXPECT_FALSE(s.characterControls->ActiveSelf());
    EXPECT_EQ(s.markers->playerController.Get(), &s.car.object->GetTransform());
    EXPECT_EQ(s.markers->playerCamera.Get(), s.vehicleCamera);
    EXPECT_EQ(s.minimap->cameraToShow.Get(), s.carMapCamera);
    EXPECT_EQ(s.route->start.Get(), &s.car.object->GetTransform());
    EXPECT_FALSE(s.outline->IsEnabled());

    s.Frames(25); // drive off a little
    Input::SetAxis("Vertical", 1);
    s.Frames(50);
    Input::SetAxis("Vertical", 0);
    s.Frames(100);
    s.hub->ExitVehicle();
    // Read only after the drive and compared exactly: the walker has to stand where the exit point
    // is at the moment of leaving.
    const Vec3 exit = s.exitPoint->Position();
    EXPECT_EQ(s.walker->GetTransform().Position(), exit) << "at the exit point (no offset)";
    // Rotations are compared by the angle between them, which leaves room for rounding that an
    // exact comparison would not.
    EXPECT_LT(math::Angle(s.walker->GetTransform().Rotation(), s.exitPoint->Rotation()), 0.01f);
    EXPECT_TRUE(s.walker->ActiveSelf());
    EXPECT_FALSE(s.vehicleCanvas->ActiveSelf());
    EXPECT_FALSE(s.chase->GetGameObject().ActiveSelf());
    EXPECT_TRUE(s.characterControls->ActiveSelf());
    EXPECT_EQ(s.markers->playerController.Get(), &s.walker->GetTransform());
    EXPECT_EQ(s.markers->playerCamera.Get(), s.tpsCamera);
    EXPECT_EQ(s.minimap->cameraToShow.Get(), s.walkerMapCamera);
    EXPECT_EQ(s.route->start.Get(), &s.walker->GetTransform());
    // Nothing else changes.
    EXPECT_EQ(s.hub->ActivePlayer.Get(), &s.car.object->GetTransform());
    // Leaving neither stops the engine nor freezes the body, so the car stays a dynamic object
    // that physics can move.
    EXPECT_TRUE(controller->IsEngineRunning());
    EXPECT_TRUE(controller->canControl);
    EXPECT_FALSE(s.car.body->IsKinematic());
    EXPECT_EQ(s.hub->lastCar.Get(), s.drivable);
}

// The walker and the car read the same "Vertical" axis, and canControl stays true after an exit.
// What keeps the empty car still is that TakesInput turns false, so that check goes together with
// the position check.
TEST(CarSwitch, ACarLeftBehindDoesNotFollowTheWalkingJoystick) {
    CarScene s;
    s.drivable->Interact();
    s.Frames(50);
    s.hub->ExitVehicle();
    const Vec3 at = s.car.At();
    Input::SetAxis("Vertical", 1); // the walker walks
    s.Frames(100);
    EXPECT_LT(glm::length(s.car.At() - at), 0.02f);
    EXPECT_FALSE(s.car.controller->TakesInput()) << "its controls are hidden";
}

// Both calls are made while no car has been entered yet. They have to return without moving the
// walker, touching the cameras or switching any car's lights.
TEST(CarSwitch, LeavingOrSwitchingLightsBeforeAnyCarWasEnteredDoesNothing) {
    CarScene s;
    const Vec3 walker = s.walker->GetTransform().Position();
    s.hub->ExitVehicle();
    s.hub->SwitchLights();
    EXPECT_EQ(s.walker->GetTransform().Position(), walker);
    EXPECT_TRUE(s.characterControls->ActiveSelf());
    EXPECT_EQ(s.markers->playerCamera.Get(), s.tpsCamera);
    EXPECT_FALSE(s.lights->ActiveSelf());
}

// Starting from both states tells a real toggle from a plain switch-on or switch-off: off goes to
// on and back, on goes to off and back.
TEST(CarSwitch, SwitchingTheLightsTwiceLeavesThemAsBefore) {
    struct Case {
        const char* name;
        bool before;
    };
    const Case cases[] = {{"lights off", false}, {"lights on", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarScene s;
        // Set before the entry, so the first check also shows that entering a car leaves its
        // lights as they were.
        s.lights->SetActive(c.before);
        s.drivable->Interact();
        s.hub->SwitchLights();
        EXPECT_EQ(s.lights->ActiveSelf(), !c.before);
        s.hub->SwitchLights();
        EXPECT_EQ(s.lights->ActiveSelf(), c.before);
    }
}

// Leaves the first car before entering the second, then checks that lastCar, the active player and
// the chase camera have all moved on. The lights show that SwitchLights acts on lastCar and not on
// the car entered first.
TEST(CarSwitch, EnteringAnotherCarHandsControlToIt) {
    CarScene s;
    s.drivable->Interact();
    game::Drivable& other = s.MakeSecondCar({8, cartest::kRideHeight, 0});
    s.Frames(cartest::kSceneFrames);
    s.hub->ExitVehicle();
    other.Interact();
    EXPECT_EQ(s.hub->lastCar.Get(), &other);
    EXPECT_EQ(s.hub->ActivePlayer.Get(), &other.GetTransform());
    EXPECT_EQ(s.chase->playerCar->GetGameObject().name, "OtherCar");
    s.hub->SwitchLights();
    EXPECT_TRUE(other.lights->ActiveSelf()) << "the car entered last is switched";
    EXPECT_FALSE(s.lights->ActiveSelf()) << "the first car is not";
}

} // namespace
