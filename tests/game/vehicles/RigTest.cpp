// The vehicle test rig: selecting one of nine vehicles with the number keys, the label, the
// telehandler's text, the camera that follows the selection, and the restart on R.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/vehicles/CameraLookAt.h"
#include "game/vehicles/ForkController.h"
#include "game/vehicles/NewCarController.h"
#include "game/vehicles/NewCarUserControl.h"
#include "game/vehicles/Reset.h"
#include "game/vehicles/SelectVehicle.h"
#include "game/vehicles/TelehandlerForkliftController.h"
#include "game/vehicles/VehicleBackDoors.h"

namespace {

using namespace engine;
// Builds a whole scene in code, presses keys through the shared Input, steps the world frame by
// frame and checks which components end up enabled. RigScene owns the world and keeps raw pointers
// into it; its constructor wires the selector, then records the switched components in the order
// of the Switch enum, so that Enabled() can be compared with a set of enum names. Frame() carries
// a key to its result: keys down, one world step, keys up. Input outlives a single scene, so it is
// reset when a scene is built and again when it is destroyed.
constexpr double kStep = 0.02;

// The sixteen switched components, in the selection table's order.
enum Switch {
    // Each value is an index into RigScene::switches, so the order must match the list near the
    // end of the RigScene constructor. A value moved only here would make the tests read the wrong
    // component.
    ForkInput,
    Fork,
    VanInput,
    VanDoors,
    TruckInput,
    TrailerDoors,
    TruckRefInput,
    TrailerRefDoors,
    TruckBoardsInput,
    TrailerBoardsDoors,
    Truck4x4Input,
    Truck4x4Doors,
    HeavyInput,
    HaulerInput,
    TeleInput,
    TeleBoom,
    // Stays last, because its value, 16, is the size of the pointer array.
    kSwitches
};

// Nine standing vehicles on kinematic bodies, three trailers, the selector with its label and
// the telehandler's text, the camera and the restart.
struct RigScene {
    World world;
    // Constructed before the constructor body runs, so errors logged while the scene is being
    // created are captured too.
    LogCapture log;
    game::SelectVehicle* select = nullptr;
    Label* label = nullptr;
    GameObject* uiText = nullptr;
    Transform* camera = nullptr;
    Behaviour* switches[kSwitches] = {};

    /// `tweak` changes the selector's fields before the scene's creation hooks run.
    explicit RigScene(bool telehandlerControllerOn = false, bool withLabel = true,
                      const std::function<void(game::SelectVehicle&)>& tweak = {}) {
        game::RegisterGameTypes();
        Input::Reset();
        Input::Install(world);
        Physics::Install(world);
        // Lives until the constructor ends, so the creation hooks find every field wired and
        // `tweak` already applied.
        World::LoadScope scope(world);
        int made = 0;
        auto vehicle = [&](const char* name) -> GameObject& {
            auto& g = world.CreateObject(name);
            // Vehicles stand 12 units apart along x in the order they are made: the forklift at 0,
            // the van at 12, the truck at 24. The camera checks repeat these positions, so a
            // vehicle inserted earlier would break them.
            g.GetTransform().SetPosition({12.0f * static_cast<float>(made++), 1, 0});
            // There is no floor; a kinematic body ignores gravity, so the vehicles stay at the
            // height the camera checks expect.
            g.AddComponent<Rigidbody>().SetKinematic(true);
            auto& model = g.AddComponent<game::NewCarController>();
            for (int i = 0; i < 4; ++i) {
                auto& w = world.CreateObject("Wheel", &g.GetTransform());
                // The index picks the corner: odd wheels go to x 1, and the first two to z 1.5.
                // Wheel 2, for example, is at (-1, -0.5, -1.5).
                w.GetTransform().SetLocalPosition({i % 2 ? 1.0f : -1.0f, -0.5f, i < 2 ? 1.5f : -1.5f});
                model.m_WheelColliders[static_cast<std::size_t>(i)] = &w.AddComponent<WheelCollider>();
            }
            g.AddComponent<game::NewCarUserControl>();
            return g;
        };
        // Called with the object that carries the doors, which is the van or the four-by-four
        // itself but the trailer for the other three trucks.
        auto doors = [&](GameObject& g) -> Behaviour& {
            g.AddComponent<Animator>();
            return g.AddComponent<game::VehicleBackDoors>();
        };
        auto input = [](GameObject& g) { return g.GetComponent<game::NewCarUserControl>(); };
        auto trailer = [&](const char* name, GameObject& truck) -> GameObject& {
            return world.CreateObject(name, &truck.GetTransform());
        };

        auto& forklift = vehicle("Forklift");
        auto& fork = forklift.AddComponent<game::ForkController>();
        fork.fork = &world.CreateObject("Fork", &forklift.GetTransform()).GetTransform();
        fork.mast = &world.CreateObject("Mast", &forklift.GetTransform()).GetTransform();
        auto& van = vehicle("Van");
        auto& truck = vehicle("Truck");
        auto& truckRef = vehicle("TruckRef");
        auto& truckBoards = vehicle("TruckBoards");
        auto& truck4x4 = vehicle("Truck4x4");
        auto& heavy = vehicle("HeavyTruck");
        auto& hauler = vehicle("TruckHauler");
        auto& tele = vehicle("Telehandler");
        auto& boom = tele.AddComponent<game::TelehandlerForkliftController>();
        // The three parts are nested, so moving Arrow1 carries Arrow2 and detail1 along.
        boom.Arrow1 = &world.CreateObject("Boom", &tele.GetTransform()).GetTransform();
        boom.Arrow2 = &world.CreateObject("Section", boom.Arrow1.Get()).GetTransform();
        boom.detail1 = &world.CreateObject("Attachment", boom.Arrow2.Get()).GetTransform();
        // Set before the hooks run, so a test can tell whether the first selection changes this
        // component or leaves it as it found it.
        boom.SetEnabled(telehandlerControllerOn);

        auto& rig = world.CreateObject("Rig");
        select = &rig.AddComponent<game::SelectVehicle>();
        select->ForkLift = &forklift;
        select->Van = &van;
        select->Truck = &truck;
        select->TruckRef = &truckRef;
        select->TruckBoards = &truckBoards;
        select->Trailer = &trailer("Trailer", truck);
        select->TrailerRef = &trailer("TrailerRef", truckRef);
        select->TrailerBoards = &trailer("TrailerBoards", truckBoards);
        select->Truck4x4 = &truck4x4;
        select->HeavyTruck = &heavy;
        select->TruckHauler = &hauler;
        select->TelehandlerForklift = &tele;
        uiText = &world.CreateObject("TelehandlerKeys");
        select->uiText = uiText;
        // Without a label both pointers stay null, so such a test must not read `label`.
        if (withLabel) {
            label = &world.CreateObject("Label").AddComponent<Label>();
            select->UICurrentCar = label;
        }
        rig.AddComponent<game::Reset>();
        auto& cam = world.CreateObject("Camera");
        cam.GetTransform().SetPosition({0, 5, -20});
        cam.AddComponent<game::CameraLookAt>().selectVehicleScript = select;
        camera = &cam.GetTransform();

        // Listed in the order of Switch. The door components are created here as the list is
        // evaluated, so the trailers must already be assigned to the selector.
        Behaviour* all[kSwitches] = {input(forklift),    &fork,
                                     input(van),         &doors(van),
                                     input(truck),       &doors(*select->Trailer),
                                     input(truckRef),    &doors(*select->TrailerRef),
                                     input(truckBoards), &doors(*select->TrailerBoards),
                                     input(truck4x4),    &doors(truck4x4),
                                     input(heavy),       input(hauler),
                                     input(tele),        &boom};
        std::copy(std::begin(all), std::end(all), switches);
        // Runs after the pointers are recorded, so a vehicle cleared from the selector can still
        // be observed through `switches`.
        if (tweak) tweak(*select);
    }
    ~RigScene() { Input::Reset(); }

    // The keys come up again after the step, so two calls with the same key are two separate
    // presses, not one long hold.
    void Frame(const std::vector<std::string>& held = {}) {
        for (const auto& k : held)
            Input::SetKey(k, true);
        world.Step(kStep);
        for (const auto& k : held)
            Input::SetKey(k, false);
    }
    // Returns the full set of enabled components, so a comparison fails on one left on by mistake
    // as well as on one missing.
    std::set<int> Enabled() const {
        std::set<int> on;
        for (int i = 0; i < kSwitches; ++i)
            if (switches[i]->IsEnabled()) on.insert(i);
        return on;
    }
    std::string Current() const { return select->currentVehicle ? select->currentVehicle->name : "none"; }
};

TEST(SelectVehicle, TheFirstFrameSelectsTheForkliftAndLeavesTheTelehandlersControllerAsSet) {
    for (bool boomOn : {false, true}) {
        SCOPED_TRACE(boomOn ? "the scene left the boom controller on" : "the scene left it off");
        RigScene r(boomOn);
        r.Frame();
        std::set<int> expected{ForkInput, Fork};
        if (boomOn) expected.insert(TeleBoom);
        EXPECT_EQ(r.Enabled(), expected);
        EXPECT_EQ(r.label->text, "Current vehicle: Forklift");
        EXPECT_FALSE(r.uiText->ActiveSelf());
        // Forklift minus camera is (0, -4, 20). Both vectors in the dot product have length 1, so
        // it reaches 1 only when they point the same way.
        const Vec3 toForklift = glm::normalize(Vec3(0, 1, 0) - Vec3(0, 5, -20));
        EXPECT_NEAR(glm::dot(r.camera->Forward(), toForklift), 1, 1e-5f) << "the camera faces the forklift";
        EXPECT_TRUE(r.log.Texts(LogLevel::Error).empty());
    }
}

TEST(SelectVehicle, EachKeySwitchesOnItsRowAndTheHighestHeldKeyStands) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::string current;
        std::set<int> on;
        bool uiText;
    };
    const Case cases[] = {
        {"2: the van and its doors", {"2"}, "Van", {VanInput, VanDoors}, false},
        {"3: the truck and its trailer's doors", {"3"}, "Truck", {TruckInput, TrailerDoors}, false},
        {"5: the boards truck and its trailer's doors",
         {"5"},
         "TruckBoards",
         {TruckBoardsInput, TrailerBoardsDoors},
         false},
        {"6: the four-by-four and its doors", {"6"}, "Truck4x4", {Truck4x4Input, Truck4x4Doors}, false},
        {"8: the hauler alone", {"8"}, "TruckHauler", {HaulerInput}, false},
        {"3 and 7 together: the heavy truck; the truck and its trailer end switched off",
         {"3", "7"},
         "HeavyTruck",
         {HeavyInput},
         false},
        {"9: the telehandler's input and controller, and its text shows",
         {"9"},
         "Telehandler",
         {TeleInput, TeleBoom},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigScene r;
        // Selects the forklift first, so each case also proves that the forklift's own two
        // components are switched off by the key.
        r.Frame();
        r.Frame(c.keys);
        EXPECT_EQ(r.Current(), c.current);
        EXPECT_EQ(r.Enabled(), c.on);
        EXPECT_EQ(r.uiText->ActiveSelf(), c.uiText);
    }
}

TEST(SelectVehicle, AnotherVehicleHidesTheTelehandlersTextInTheSameFrame) {
    RigScene r;
    // The key is down on the very first frame, so this also shows that a held key wins over the
    // default forklift.
    r.Frame({"9"});
    EXPECT_TRUE(r.uiText->ActiveSelf());
    r.Frame();
    EXPECT_TRUE(r.uiText->ActiveSelf()) << "the selection stands without a key";
    r.Frame({"4"});
    EXPECT_FALSE(r.uiText->ActiveSelf());
    EXPECT_EQ(r.Enabled(), (std::set<int>{TruckRefInput, TrailerRefDoors}));
}

TEST(SelectVehicle, TheLabelShowsASelectionFromTheNextFrameOn) {
    RigScene r;
    r.Frame();
    r.Frame({"2"});
    EXPECT_EQ(r.label->text, "Current vehicle: Forklift") << "the label was written before the key";
    EXPECT_EQ(r.Current(), "Van");
    r.Frame();
    EXPECT_EQ(r.label->text, "Current vehicle: Van");
    // The van was made second, so it stands at x 12 and the direction from the camera is (12, -4,
    // 20).
    const Vec3 toVan = glm::normalize(Vec3(12, 1, 0) - Vec3(0, 5, -20));
    EXPECT_NEAR(glm::dot(r.camera->Forward(), toVan), 1, 1e-5f) << "and the camera turned to it";
}

TEST(SelectVehicle, WorksWithoutALabel) {
    RigScene r(false, false);
    r.Frame();
    r.Frame({"6"});
    EXPECT_EQ(r.Current(), "Truck4x4");
    EXPECT_TRUE(r.log.Texts(LogLevel::Error).empty());
}

TEST(SelectVehicle, AnUnsetVehicleIsReportedOnceAndTheOthersStillWork) {
    // Clears the field before the creation hooks run, as if the scene had never set it.
    RigScene r(false, true, [](game::SelectVehicle& s) { s.HeavyTruck = {}; });
    r.Frame({"7"});
    r.Frame({"2"});
    EXPECT_EQ(r.Current(), "Van");
    // The heavy truck's input is out of the rig's reach and stays as the scene made it.
    EXPECT_EQ(r.Enabled(), (std::set<int>{VanInput, VanDoors, HeavyInput}));
    const auto errors = r.log.Texts(LogLevel::Error);
    // Stops the test here if the count is wrong, so that errors[0] is not read from an empty list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "object 'Rig', component SelectVehicle: field 'HeavyTruck': is not set; that vehicle "
              "cannot be selected");
}

TEST(Reset, RHeldForSeveralFramesAsksForOneReloadOfTheActiveScene) {
    RigScene r;
    r.world.SetActiveSceneIndex(4);
    r.Frame();
    int requests = 0;
    // Set directly instead of through Frame(), which would release the key between steps and turn
    // one hold into five presses. The scene's destructor clears it.
    Input::SetKey("R", true);
    for (int f = 0; f < 5; ++f) {
        r.world.Step(kStep);
        // Asked after every step, so a repeated request on a later frame would be counted instead
        // of being merged with the first.
        if (auto index = r.world.TakeSceneLoadRequest()) {
            ++requests;
            EXPECT_EQ(*index, 4);
        }
    }
    EXPECT_EQ(requests, 1);
}

} // namespace
