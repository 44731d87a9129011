// The road car as a usable object: its first activation, entering with and without the
// first-drive tutorial, parking, and a drive by the input facade into a delivery zone.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "tests/game/vehicles/CarScene.h"

using namespace engine;
using cartest::CarScene;
using cartest::SceneOptions;

namespace {

// The whole log line, speaker included, because the test of the tutorial's order compares it
// exactly with the captured log.
const char* const kHint = "Secretary: Use minimap to drive to destination";
// Logged when an interstitial is requested before the ads are initialised. The tests count this
// line to learn how many requests were made.
const char* const kRefusal = "[AdManager] Not initialized yet.";

TEST(Drivable, TheBodyBecomesDynamicHalfASecondAfterTheFirstActivation) {
    CarScene s; // the first activation, in the first frame, started the wait
    // The scene has already run kSceneFrames frames, so they are taken off: 24 frames of 0.02 s
    // make 0.48 s. The next two lead to 0.52 s, which steps over the exact half second, where
    // rounding could decide the result.
    s.Frames(24 - cartest::kSceneFrames);
    EXPECT_TRUE(s.car.body->IsKinematic()) << "0.48 s after";
    s.Frames(2);
    EXPECT_FALSE(s.car.body->IsKinematic()) << "0.52 s after";
    EXPECT_FALSE(s.car.controller->IsEngineRunning()) << "only the body changes";
}

// The CarStarted key decides whether the tutorial runs. In the third case the first entry makes
// both requests and gives the hint, and the second entry adds nothing, so the totals stay at 2 and
// 1. Switching control, emptying the hands and hiding the outline happen in every case.
TEST(Drivable, OnlyTheFirstEntryEverRunsTheTutorial) {
    struct Case {
        const char* name;
        bool storedBefore; // a later run
        bool enterTwice;   // first this car, then another
        int refusals;      // interstitial requests of the entries
        int hints;
    };
    const Case cases[] = {
        {"the first entry ever asks twice for an interstitial around the hint", false, false, 2, 1},
        {"an entry in a later run only switches control", true, false, 0, 0},
        {"entering another car afterwards only switches control", false, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneOptions o;
        o.ads = true;
        o.carStarted = c.storedBefore;
        CarScene s(o);
        game::Drivable* other = c.enterTwice ? &s.MakeSecondCar({8, cartest::kRideHeight, 0}) : nullptr;
        s.Frames(cartest::kSceneFrames);
        s.hub->HoldBoxInHand(&s.MakeBox());
        // Only the difference is checked, so refusals logged while the scene was being set up do
        // not count.
        const int refusalsBefore = s.AdRefusals();
        s.drivable->Interact();
        if (other) {
            s.hub->ExitVehicle();
            other->Interact();
        }
        EXPECT_EQ(s.AdRefusals() - refusalsBefore, c.refusals);
        EXPECT_EQ(s.Said(kHint), c.hints);
        EXPECT_TRUE(Prefs::Current().HasKey("CarStarted"));
        EXPECT_EQ(s.hub->boxInHandCount, 0) << "hands emptied";
        EXPECT_FALSE(s.outline->IsEnabled()) << "outline off";
        game::Drivable* last = other ? other : s.drivable;
        EXPECT_EQ(s.hub->lastCar.Get(), last) << "control switched";
        EXPECT_EQ(s.route->IsShowing(), c.hints == 1);
        if (c.hints == 1) {
            EXPECT_EQ(s.route->destination.Get(), s.demoPoint) << "routed to the tutorial order";
            // The destination was set by the first entry, but the route's start moves to whichever
            // car was entered last.
            EXPECT_EQ(s.route->start.Get(), &last->GetTransform()) << "from the car entered last";
        }
    }
}

TEST(Drivable, TheTutorialsStepsComeInOrder) {
    SceneOptions o;
    o.ads = true;
    CarScene s(o);
    // Leaves only the lines of the entry itself. Comparing the whole list then also rules out any
    // extra line between the steps.
    s.log.Clear();
    s.drivable->Interact();
    std::vector<std::string> lines;
    for (const auto& l : s.log.Lines())
        lines.push_back(l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{kRefusal, kHint, kRefusal}));
    EXPECT_EQ(Prefs::Current().GetInt("CarStarted", 0), 1);
}

// The default scene has no ads, so the requests leave no refusal in the log. The tutorial must not
// depend on them to reach its hint and its route.
TEST(Drivable, WithoutTheAdsFacadeTheTutorialStillHintsAndRoutes) {
    CarScene s;
    s.drivable->Interact();
    EXPECT_EQ(s.AdRefusals(), 0);
    EXPECT_EQ(s.Said(kHint), 1);
    EXPECT_EQ(s.route->destination.Get(), s.demoPoint);
}

TEST(Drivable, ParkingWhileDrivingStopsTheEngineAndHoldsTheCarOnTheTarget) {
    CarScene s;
    s.drivable->Interact();
    Input::SetAxis("Vertical", 1);
    s.Frames(50);
    // Parking has to be tested on a moving car; on a standing one, neither the stop nor the
    // missing leftover speed would show anything.
    ASSERT_GT(s.car.controller->ForwardSpeed(), 1);
    GameObject& spot = s.world.CreateObject("ParkSpot");
    spot.GetTransform().SetPosition({20, 1, -10});
    spot.GetTransform().SetEulerAngles({0, 45, 0});
    s.drivable->ParkCar(&spot.GetTransform());
    EXPECT_FALSE(s.car.controller->IsEngineRunning());
    EXPECT_TRUE(s.car.body->IsKinematic());
    // The throttle axis is still held at 1 during these 100 frames, so the exact position below
    // shows that a parked car ignores it.
    s.Frames(100);
    EXPECT_EQ(s.car.At(), Vec3(20, 1, -10)) << "stands on the target";
    EXPECT_LT(math::Angle(s.car.object->GetTransform().Rotation(), spot.GetTransform().Rotation()), 0.01f);
    // The control flag, the active player, the driving UI and the chase camera stay.
    EXPECT_TRUE(s.car.controller->canControl);
    EXPECT_EQ(s.hub->ActivePlayer.Get(), &s.car.object->GetTransform());
    EXPECT_TRUE(s.vehicleCanvas->ActiveSelf());
    EXPECT_TRUE(s.chase->GetGameObject().ActiveSelf());
    // Entering again makes it drivable from where it stands.
    Input::SetAxis("Vertical", 0);
    s.hub->ExitVehicle();
    s.drivable->Interact();
    s.Frames(50);
    // The car was doing more than 1 m/s when it was parked. Kept over these 50 frames (1 s), that
    // speed would carry it about 1 m, twice the distance allowed here.
    EXPECT_LT(glm::length(s.car.At() - Vec3(20, 1, -10)), 0.5f) << "settles, no leftover speed";
}

TEST(Drivable, DrivenByTheStickOntoAZone30MetresAheadTheGaugeFillsAndTheDeliveryCompletes) {
    SceneOptions o;
    o.parkingDuration = 2;
    CarScene s(o);
    s.drivable->Interact();
    s.Frames(25);
    Input::SetAxis("Vertical", 1);
    // Shared by both loops below: the limit of 2000 in the braking loop counts the frames of the
    // drive as well. The limits end the test if the car never gets there or never slows down.
    int frames = 0;
    // About 3.5 m/s² up and 5.5 m/s² down, and 1/3 s for the smoothed pedal to pass from full
    // throttle to braking: from 15 m at 10 m/s the car stops some 14 m on.
    while (s.car.At().z < 15 && frames < 1000) {
        s.Frames(1);
        ++frames;
    }
    ASSERT_LT(frames, 1000) << "the car drove";
    Input::SetAxis("Vertical", -1); // brake
    while (s.car.controller->ForwardSpeed() > 0.5f && frames < 2000) {
        s.Frames(1);
        ++frames;
    }
    Input::SetAxis("Vertical", 0);
    s.Frames(5);
    EXPECT_GT(s.car.At().z, 27) << "within the zone (z 27 to 33)";
    EXPECT_LT(s.car.At().z, 33);
    EXPECT_NEAR(s.car.At().x, 0, 0.2f);
    // The gauge starts filling when the car enters the zone, while it is still braking, so the
    // delivery may already be complete here. Either state is right.
    EXPECT_TRUE(s.parkingIcon->ActiveSelf() || s.Said("Secretary: Delivery complete") == 1);
    // 150 frames are 3 s, longer than the 2 s gauge, so the delivery completes however little was
    // filled before.
    s.Frames(150);
    EXPECT_EQ(s.Said("Secretary: Delivery complete"), 1);
    EXPECT_EQ(s.Fired(*s.zone), 1);
    EXPECT_FALSE(s.zone->ActiveSelf());
    EXPECT_FALSE(s.parkingIcon->ActiveSelf());
}

// Entering is all or nothing: whatever it needs is checked before anything changes. Each case
// removes one piece, of the car or of the hub, and expects an exception with hands, control,
// walker, engine and stored key left as they were.
TEST(Drivable, ACarMissingWhatEnteringNeedsIsNotEnteredAtAll) {
    struct Case {
        const char* name;
        std::function<void(CarScene&)> breakIt;
        std::string mustMention;
    };
    const Case cases[] = {
        {"a car without an outline", [](CarScene& s) { s.world.Destroy(*s.outline); }, "has no outline"},
        {"a car without its controller", [](CarScene& s) { s.world.Destroy(*s.car.controller); },
         "has no car controller"},
        {"a car without a minimap camera", [](CarScene& s) { s.world.Destroy(*s.carMapCamera); },
         "has no minimap camera"},
        {"a hub whose vehicle canvas is gone", [](CarScene& s) { s.world.Destroy(*s.vehicleCanvas); },
         "reference to a destroyed object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarScene s;
        s.hub->HoldBoxInHand(&s.MakeBox());
        // A handle, because one case destroys the controller; the engine check at the end then
        // short-circuits instead of using a dead object.
        engine::Handle<packages::car_physics::CarController> controller(s.car.controller);
        c.breakIt(s);
        s.Frames(1); // destruction happens at the end of the frame
        engine::Transform* playerBefore = s.hub->ActivePlayer.Get();
        try {
            s.drivable->Interact();
            // Reached only if Interact returns normally; without it, a car that was entered after
            // all would skip the catch block unnoticed.
            ADD_FAILURE() << "the car was entered";
        } catch (const MissingReferenceError& e) {
            // The text must name the piece this case removed, so an exception about some other
            // reference does not count.
            EXPECT_NE(std::string(e.what()).find(c.mustMention), std::string::npos) << e.what();
        }
        EXPECT_EQ(s.hub->boxInHandCount, 1) << "the hands were emptied";
        EXPECT_EQ(s.hub->ActivePlayer.Get(), playerBefore) << "control was switched";
        EXPECT_TRUE(s.walker->ActiveSelf());
        EXPECT_FALSE(controller && controller->IsEngineRunning());
        // With the key still unset, the first entry that succeeds gets the tutorial.
        EXPECT_FALSE(Prefs::Current().HasKey("CarStarted"));
        EXPECT_EQ(s.Said(kHint), 0);
    }
}

} // namespace
