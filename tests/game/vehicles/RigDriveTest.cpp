// Each of the rig's nine vehicles, selected with its key and driven on the yard's flat ground:
// full throttle for 5 s moves it forward, steering turns it, pulling back slows it to 5 mph and
// then reverses it, the handbrake holds it, and it stays upright throughout.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/io/SceneFile.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameTypes.h"
#include "game/vehicles/NewCarController.h"
#include "game/vehicles/SelectVehicle.h"
#include "tests/testkit/Run.h"

namespace {

using namespace engine;
constexpr double kStep = 0.02;

// A fresh world with the rig loaded. The log capture is a member, so it already exists when the
// constructor's body runs and errors logged during the load are counted too.
struct Yard {
    World world;
    LogCapture log;
    Yard() {
        game::RegisterGameTypes();
        Input::Reset();
        Input::Install(world);
        Animator::Install(world);
        Physics::Install(world);
        AssetDatabase::SetRoot(testkit::Source("assets"));
        LoadResult loaded = SceneFile::Load(world, testkit::Source("assets/scenes/vehicle-rig.json"));
        EXPECT_TRUE(loaded) << loaded.error;
    }
    // Axes and keys are shared by all worlds, so one still held would carry over into the next
    // yard.
    ~Yard() { Input::Reset(); }
    void Seconds(double s) {
        // Adding 0.5 rounds to the nearest whole step; a quotient of 249.999 would otherwise be
        // cut to 249.
        for (int i = 0; i < static_cast<int>(s / kStep + 0.5); ++i)
            world.Step(kStep);
    }
};

TEST(RigDrive, EveryVehicleDrivesTurnsReversesHoldsAndStaysUpright) {
    struct Case {
        const char* key;
        const char* vehicle;
        float minForward; // metres covered in the 5 s of full throttle
    };
    const Case cases[] = {
        {"1", "Forklift", 10},   {"2", "Van", 15},         {"3", "Truck", 12},
        {"4", "TruckRef", 12},   {"5", "TruckBoards", 12}, {"6", "Truck4x4", 15},
        {"7", "HeavyTruck", 10}, {"8", "TruckHauler", 10}, {"9", "Telehandler", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vehicle);
        Yard y;
        y.Seconds(0.5);
        // Held for a single step, as a tap. The selection is checked before the axes are touched,
        // since they would otherwise drive some other vehicle.
        Input::SetKey(c.key, true);
        y.Seconds(kStep);
        Input::SetKey(c.key, false);
        GameObject* v = y.world.FindObject(c.vehicle);
        ASSERT_NE(v, nullptr);
        auto* model = v->GetComponent<game::NewCarController>();
        auto* body = v->GetComponent<Rigidbody>();
        ASSERT_EQ(y.world.FindObjectOfType<game::SelectVehicle>()->currentVehicle.Get(), v);
        Transform& t = v->GetTransform();
        // The lowest upward part of the vehicle's up axis during the run. 1 is level; the limit of
        // 0.9 at the end allows a tilt of about 26 degrees.
        float lowestUp = 1;
        // Does the stepping of Yard::Seconds but looks at the tilt after each step, so a brief
        // lean is not missed.
        auto drive = [&](double seconds) {
            for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5); ++i) {
                y.world.Step(kStep);
                lowestUp = std::min(lowestUp, t.Up().y);
            }
        };
        const Vec3 start = t.Position();
        const Vec3 ahead = t.Forward();

        Input::SetAxis("Vertical", 1);
        drive(5);
        // Measured along the heading at the start, so ground covered by veering off does not
        // count.
        const float covered = glm::dot(t.Position() - start, ahead);
        EXPECT_GT(covered, c.minForward) << "full throttle for 5 s";
        EXPECT_LT(std::abs(glm::dot(t.Position() - start, t.Right())), 2.0f) << "and straight";

        // The throttle stays on during the turn, as steering alone turns nothing that stands
        // still. DeltaAngle goes the short way round, so a yaw crossing 360 still reads as a right
        // turn.
        const float yaw = t.EulerAngles().y;
        Input::SetAxis("Horizontal", 1);
        drive(2);
        Input::SetAxis("Horizontal", 0);
        EXPECT_GT(math::DeltaAngle(yaw, t.EulerAngles().y), 10) << "steering right turns it right";

        // Drives until the condition holds or the simulated time runs out. The condition is tested
        // once more on return, so one met in the last step counts.
        auto until = [&](const std::function<bool()>& done, double limit) {
            double spent = 0;
            while (!done() && spent < limit) {
                drive(kStep);
                spent += kStep;
            }
            return done();
        };
        Input::SetAxis("Vertical", -1);
        EXPECT_TRUE(until([&] { return model->CurrentSpeed() <= 5; }, 15))
            << "pulling back slows it to 5 mph";
        EXPECT_TRUE(until([&] { return glm::dot(body->Velocity(), t.Forward()) < -0.5f; }, 6))
            << "and then reverses it";

        // The pedal is let go first: at low speed a pressed brake pedal clears the handbrake's
        // torque and goes on reversing.
        Input::SetAxis("Vertical", 0);
        Input::SetAxis("Jump", 1);
        EXPECT_TRUE(until([&] { return glm::length(body->Velocity()) < 0.05f; }, 10))
            << "the handbrake stops it";
        const Vec3 held = t.Position();
        drive(1);
        EXPECT_LT(glm::length(t.Position() - held), 0.05f) << "and holds it";
        Input::SetAxis("Jump", 0);
        EXPECT_GT(lowestUp, 0.9f) << "it stays upright";
        EXPECT_TRUE(y.log.Texts(LogLevel::Error).empty());
    }
}

TEST(RigDrive, TheSelectedVehiclesMechanismsMoveAndTheOthersStay) {
    Yard y;
    y.Seconds(0.5);
    Transform& fork = y.world.FindObject("Forklift/Fork")->GetTransform();
    Transform& mast = y.world.FindObject("Forklift/Mast")->GetTransform();
    Transform& boom = y.world.FindObject("Telehandler/Boom")->GetTransform();
    const float fork0 = fork.Position().y, mast0 = mast.Position().y;
    Input::SetKey("PageUp", true);
    y.Seconds(6); // 0.6 m/s from 0.05 m: the fork passes 2 m and takes the mast along
    // 0.05 + 6 × 0.6 would be 3.65 m, so the fork has run into its upper limit by now.
    EXPECT_NEAR(fork.Position().y, 3.2f, 0.02f) << "the forklift's fork, at its top";
    EXPECT_GT(mast.Position().y, mast0 + 0.5f) << "and the mast above its top height: " << fork0;
    EXPECT_NEAR(math::Angle(boom.LocalRotation(), math::kIdentity), 0, 1e-3f)
        << "the telehandler is not selected";
    // Released before the switch and pressed again after it, so the boom moves for just the 2 s
    // below.
    Input::SetKey("PageUp", false);
    Input::SetKey("9", true);
    y.Seconds(kStep);
    Input::SetKey("9", false);
    Input::SetKey("PageUp", true);
    y.Seconds(2);
    Input::SetKey("PageUp", false);
    // 2 s × 15 = 30 degrees, still short of the limit. Angles are reported from 0 to 360, so -30
    // reads as 330.
    EXPECT_NEAR(boom.LocalEulerAngles().x, 360 - 30, 0.5f) << "15 degrees a second toward -50";
    EXPECT_NEAR(fork.Position().y, 3.2f, 0.02f) << "the forklift's fork stays";
}

TEST(RigDrive, TheForkliftLiftsThePalletAheadOfIt) {
    Yard y;
    y.Seconds(0.5);
    Transform& pallet = y.world.FindObject("Pallet0")->GetTransform();
    Input::SetAxis("Vertical", 0.35f); // creep forward until the tines are under the deck
    y.Seconds(2);
    // The forklift is stopped and held before the lift. The pallet must still lie on the ground,
    // or the tines have pushed it up on the way in.
    Input::SetAxis("Vertical", 0);
    Input::SetAxis("Jump", 1);
    y.Seconds(1.5);
    EXPECT_LT(pallet.Position().y, 0.01f) << "the tines slid in under the deck";
    Input::SetKey("PageUp", true);
    // The fork travels 3 × 0.6 = 1.8 m; the 1.2 below leaves room for the gap it closes before
    // touching the deck.
    y.Seconds(3);
    Input::SetKey("PageUp", false);
    EXPECT_GT(pallet.Position().y, 1.2f) << "0.6 m/s for 3 s, the pallet on the tines";
    EXPECT_GT(pallet.Up().y, 0.95f) << "and level";
}

} // namespace
