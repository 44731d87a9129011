// The forklift's fork and mast, the telehandler's boom, tilt and telescope, the paired hinges,
// the back doors and the forklift camera.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/GameTypes.h"
#include "game/vehicles/ForkCam.h"
#include "game/vehicles/ForkController.h"
#include "game/vehicles/TelehandlerForkliftController.h"
#include "game/vehicles/VehicleBackDoors.h"
#include "game/vehicles/kinematicHinge.h"

namespace {

using namespace engine;
constexpr double kStep = 0.02; // one physics step per frame (s)

// A world with the input facade, cleared before and after.
struct Rig {
    World world;
    Rig() {
        game::RegisterGameTypes();
        // The input state is shared by all worlds, so a key left held by an earlier test would
        // move the parts of this one.
        Input::Reset();
        Input::Install(world);
    }
    // A destructor's body runs before the members are destroyed, so the input is cleared while the
    // world still exists.
    ~Rig() { Input::Reset(); }
    // Keys stay held over any number of steps until this is called again with false.
    void Hold(const std::vector<std::string>& keys, bool held = true) {
        for (const auto& k : keys)
            Input::SetKey(k, held);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world.Step(kStep);
    }
};

// Each step first puts fork and mast within their limits and then moves them, and the mast follows
// if the fork was above 2 m before the move. So a fork at exactly 2.0 m rises to 2.02 m alone,
// while one at 2.001 m coming down to 1.981 m still takes the mast along.
TEST(ForkController, MovesTheForkAndAboveTheMastsTopTheMastToo) {
    // Speed 1 m/s: 0.02 m a step. Fork 0.2..3 m, mast 1..2 m; the mast follows above 2 m.
    struct Case {
        const char* name;
        float fork, mast;
        Vec3 forkTurn; // the fork's rotation (degrees)
        std::vector<std::string> keys;
        // Steps with the keys held, then steps after their release. An idle step shows the limits
        // at work without any movement: the fork that ended at 3.01 m is set back to 3.0 m.
        int heldSteps, idleSteps;
        Vec3 forkAt;
        float mastY;
    };
    // With both keys held, up is handled before down: the fork goes from 2.5 to 2.52 m and back,
    // and the mast from 1.5 to 1.52 m and back. In the tilted case a 90° pitch turns the fork's up
    // axis to world z, so z grows by 0.02 m while its height stays at 2.5 m, which is still enough
    // to lift the mast.
    const Case cases[] = {
        {"the fork exactly at the mast's top height leaves the mast",
         2.0f,
         1.5f,
         {},
         {"PageUp"},
         1,
         0,
         {1, 2.02f, 4},
         1.5f},
        {"a hair above it the mast rises with the fork",
         2.001f,
         1.5f,
         {},
         {"PageUp"},
         1,
         0,
         {1, 2.021f, 4},
         1.52f},
        {"and comes down with it", 2.001f, 1.5f, {}, {"PageDown"}, 1, 0, {1, 1.981f, 4}, 1.48f},
        {"below it the fork comes down alone", 1.5f, 1.5f, {}, {"PageDown"}, 1, 0, {1, 1.48f, 4}, 1.5f},
        {"just below its top the fork ends the step past it",
         2.99f,
         1.5f,
         {},
         {"PageUp"},
         1,
         0,
         {1, 3.01f, 4},
         1.52f},
        {"and the next step sets it back on its top", 2.99f, 1.5f, {}, {"PageUp"}, 1, 1, {1, 3.0f, 4}, 1.52f},
        {"both keys held: up and back down in one step",
         2.5f,
         1.5f,
         {},
         {"PageUp", "PageDown"},
         1,
         0,
         {1, 2.5f, 4},
         1.5f},
        {"parts past their limits are put on them", 0.1f, 2.3f, {}, {}, 1, 0, {1, 0.2f, 4}, 2.0f},
        {"a tilted fork moves along its own up axis",
         2.5f,
         1.5f,
         {90, 0, 0},
         {"PageUp"},
         1,
         0,
         {1, 2.5f, 4.02f},
         1.52f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        auto& forklift = r.world.CreateObject("Forklift");
        // Mast and fork are siblings under the forklift, so the mast's movement does not carry the
        // fork along, and each expected height is that part's own.
        auto& mast = r.world.CreateObject("Mast", &forklift.GetTransform());
        mast.GetTransform().SetPosition({1, c.mast, 4});
        auto& fork = r.world.CreateObject("Fork", &forklift.GetTransform());
        fork.GetTransform().SetPosition({1, c.fork, 4});
        fork.GetTransform().SetRotation(math::Euler(c.forkTurn));
        auto& controller = forklift.AddComponent<game::ForkController>();
        controller.fork = &fork.GetTransform();
        controller.mast = &mast.GetTransform();
        controller.speedTranslate = 1;
        // Only y of the limits may count. The 9s in x and z differ from where the parts stand (x
        // 1, z 4), so a limit applied to a whole vector would shift them and fail the checks.
        controller.maxY = {9, 3, 9};
        controller.minY = {9, 0.2f, 9};
        controller.maxYmast = {9, 2, 9};
        controller.minYmast = {9, 1, 9};
        r.Hold(c.keys);
        r.Step(c.heldSteps);
        r.Hold(c.keys, false);
        r.Step(c.idleSteps);
        const Vec3 at = fork.GetTransform().Position();
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(at[k], c.forkAt[k], 1e-5f) << "fork axis " << k;
        EXPECT_NEAR(mast.GetTransform().Position().y, c.mastY, 1e-5f);
        EXPECT_NEAR(mast.GetTransform().Position().x, 1, 1e-6f) << "limits keep x and z";
    }
}

// Page Up and Page Down drive the boom and the attachment's tilt together, Home and End the tilt
// alone, L and K the telescope. Opposite keys held in the same step are both carried out, one
// after the other.
TEST(TelehandlerForkliftController, SwingsTheBoomTiltsTheAttachmentAndSlidesTheTelescope) {
    // ArrowSpeed 50°/s: 1° a step; telescope 1 m/s: 0.02 m a step. Boom -10..40°, tilt -20..20°.
    struct Case {
        const char* name;
        float boom, tilt, slide;
        std::vector<std::string> keys;
        int steps;
        float boomAfter, tiltAfter, slideAfter;
    };
    // The boom and the telescope stop exactly at their ends: 39.5° goes to 40°, and 2.99 m to 3 m.
    // The tilt moves by whole steps and is tested only beforehand, so it can pass its bound: Page
    // Down lowers it while it is above 0, which takes 0.5° to -0.5° and no further. With L and K
    // together the telescope first reaches 3 m and then goes back 0.02 m to 2.98 m.
    const Case cases[] = {
        {"Page Up turns the boom a step and raises the tilt", 0, 5, 1, {"PageUp"}, 1, 1, 6, 1},
        {"closer than a step the boom lands on its angle", 39.5f, 5, 1, {"PageUp"}, 1, 40, 6, 1},
        {"past the boom's end the tilt keeps rising", 40, 5, 1, {"PageUp"}, 3, 40, 8, 1},
        {"Page Down at a tilt of 0.5 ends at -0.5 and stays there",
         0,
         0.5f,
         1,
         {"PageDown"},
         3,
         -3,
         -0.5f,
         1},
        {"Home and End together: the tilt falls, then rises", 0, 5, 1, {"Home", "End"}, 1, 0, 5, 1},
        {"End above the upper tilt limit does nothing", 0, 20.5f, 1, {"End"}, 2, 0, 20.5f, 1},
        {"Home lowers the tilt while above its limit", 0, 5, 1, {"Home"}, 2, 0, 3, 1},
        {"L reaches the forward point exactly", 0, 5, 2.99f, {"L"}, 1, 0, 5, 3},
        {"L and K together: forward, then back toward the rear point",
         0,
         5,
         2.99f,
         {"L", "K"},
         1,
         0,
         5,
         2.98f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        // Declared outside the load scope because the checks after the steps still need them.
        Transform *boom = nullptr, *section = nullptr, *attachment = nullptr;
        {
            World::LoadScope scope(r.world); // the fields are set before the creation hook reads the tilt
            auto& body = r.world.CreateObject("Telehandler");
            boom = &r.world.CreateObject("Boom", &body.GetTransform()).GetTransform();
            boom->SetLocalRotation(math::Euler(c.boom, 0, 0));
            section = &r.world.CreateObject("Section", boom).GetTransform();
            section->SetLocalPosition({0, 0, c.slide});
            attachment = &r.world.CreateObject("Attachment", section).GetTransform();
            attachment->SetLocalEulerAngles({c.tilt, 30, 0});
            auto& controller = body.AddComponent<game::TelehandlerForkliftController>();
            controller.Arrow1 = boom;
            controller.Arrow2 = section;
            controller.detail1 = attachment;
            // The Arr pair limits the boom and the Det pair the attachment's tilt.
            controller.maxAngleArr = 40;
            controller.minAngleArr = -10;
            controller.maxAngleDet = 20;
            controller.minAngleDet = -20;
            // Drives the boom and the tilt alike: 50°/s over 0.02 s is the 1° a step that the
            // cases count with.
            controller.ArrowSpeed = 50;
            // Despite its name, this also sets the speed of the way back: K moves the section by
            // the same 0.02 m a step.
            controller.Arrow2SpeedForward = 1;
            controller.forwardPos = {0, 0, 3};
            controller.rearPos = {0, 0, 0};
        }
        r.Hold(c.keys);
        r.Step(c.steps);
        EXPECT_NEAR(math::Angle(boom->LocalRotation(), math::Euler(c.boomAfter, 0, 0)), 0, 1e-2f);
        const Vec3 tilt = attachment->LocalEulerAngles();
        // An angle read back may come as 359.5 where -0.5 is expected. DeltaAngle takes the
        // shortest way round the circle, so both count as equal.
        EXPECT_NEAR(math::DeltaAngle(tilt.x, c.tiltAfter), 0, 1e-3f);
        EXPECT_NEAR(math::DeltaAngle(tilt.y, 30), 0, 1e-3f) << "y and z stay those read at creation";
        EXPECT_NEAR(section->LocalPosition().z, c.slideAfter, 1e-5f);
    }
}

// The controller keeps its own copy of the attachment's angles, read once at creation, and writes
// it back in each step. Code that wants to turn the attachment by other means would be overruled
// as long as the controller is enabled.
TEST(TelehandlerForkliftController, OwnsTheAttachmentsAnglesFromCreationOn) {
    Rig r;
    Transform* attachment = nullptr;
    {
        World::LoadScope scope(r.world);
        auto& body = r.world.CreateObject("Telehandler");
        auto& boom = r.world.CreateObject("Boom", &body.GetTransform());
        auto& section = r.world.CreateObject("Section", &boom.GetTransform());
        attachment = &r.world.CreateObject("Attachment", &section.GetTransform()).GetTransform();
        attachment->SetLocalEulerAngles({10, 30, 0});
        auto& controller = body.AddComponent<game::TelehandlerForkliftController>();
        controller.Arrow1 = &boom.GetTransform();
        controller.Arrow2 = &section.GetTransform();
        controller.detail1 = attachment;
        controller.SetEnabled(false); // the angles are read at creation all the same
    }
    // Changed after creation but before the controller is enabled. If the angles were read on
    // enabling, 45 and 90 would survive the step instead of 10 and 30.
    attachment->SetLocalEulerAngles({45, 90, 0});
    // Looked up in the world because the reference to the controller ended with the load scope.
    r.world.FindObjectOfType<game::TelehandlerForkliftController>()->SetEnabled(true);
    r.Step();
    const Vec3 angles = attachment->LocalEulerAngles();
    EXPECT_NEAR(angles.x, 10, 1e-3f) << "any other change is overwritten by the next step";
    EXPECT_NEAR(angles.y, 30, 1e-3f);
}

// The second part stands at (3, 0, 4), 5 m from the first at the origin, so the unit direction
// between them is (0.6, 0, 0.8), and its opposite for the other part. With only one hinge set,
// both keep their initial forward of (0, 0, 1).
TEST(kinematicHinge, TurnsTheTwoPartsToFaceEachOtherOnlyWhenBothAreSet) {
    struct Case {
        const char* name;
        bool second;
        bool editTime; // the scene tool's step instead of a frame
        Vec3 forward1, forward2;
    };
    const Case cases[] = {
        {"after a frame both face each other", true, false, {0.6f, 0, 0.8f}, {-0.6f, 0, -0.8f}},
        {"the edit-time step does the same", true, true, {0.6f, 0, 0.8f}, {-0.6f, 0, -0.8f}},
        {"with one hinge nothing turns in play", false, false, {0, 0, 1}, {0, 0, 1}},
        {"nor at edit time", false, true, {0, 0, 1}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        Transform *a = nullptr, *b = nullptr;
        // Captures by reference, since both pointers are still null here and are set in the scope
        // below.
        auto expectFacing = [&] {
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(a->Forward()[k], c.forward1[k], 1e-5f) << "axis " << k;
                EXPECT_NEAR(b->Forward()[k], c.forward2[k], 1e-5f) << "axis " << k;
            }
            EXPECT_NEAR(a->Up().y, 1, 1e-5f) << "the own up is the hint";
        };
        {
            World::LoadScope scope(r.world);
            // As in the scene tool: no hook runs, and the objects are thrown away with the scope.
            if (c.editTime) scope.Abandon();
            a = &r.world.CreateObject("Cylinder").GetTransform();
            b = &r.world.CreateObject("Ram").GetTransform();
            b->SetPosition({3, 0, 4});
            auto& hinge = a->GetGameObject().AddComponent<game::kinematicHinge>();
            hinge.Hinge1 = a;
            if (c.second) hinge.Hinge2 = b;
            if (c.editTime) {
                // The returned 1 counts the hinge components visited, not those that turned: it is
                // also expected when the second hinge is unset.
                EXPECT_EQ(game::kinematicHinge::EditStepAll(r.world), 1);
                // Has to run inside the scope, because the abandoned objects are gone once it
                // ends.
                expectFacing();
            }
        }
        // In play the step comes after the scope has closed, when the objects have really been
        // created in the world.
        if (!c.editTime) {
            r.Step();
            expectFacing();
        }
    }
}

// Each key writes both flags: O sets Open and clears Close, C does the reverse. With both keys
// held, the result is that of C alone.
TEST(VehicleBackDoors, OpenWithOAndCloseWithC) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        bool open, close;
    };
    const Case cases[] = {
        {"O opens", {"O"}, true, false},
        {"C closes", {"C"}, false, true},
        {"O and C together close", {"O", "C"}, false, true},
        {"no key leaves the last values", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        auto& van = r.world.CreateObject("Van");
        auto& anim = van.AddComponent<Animator>();
        // Both flags start as true, a pair that neither key produces. A cleared flag is therefore
        // the work of a key, and the case without keys can show that nothing was written.
        anim.SetBool("Open", true);
        anim.SetBool("Close", true);
        van.AddComponent<game::VehicleBackDoors>();
        r.Hold(c.keys);
        r.Step();
        EXPECT_EQ(anim.GetBool("Open"), c.open);
        EXPECT_EQ(anim.GetBool("Close"), c.close);
    }
}

// The camera turns its pitch and yaw by the look axes, keeps the pitch between minX and maxX and
// sets the roll to zero.
TEST(ForkCam, TurnsWithTheLookAxesAndHoldsThePitch) {
    // Speed 100°/s per unit of look axis, 0.02 s frames: a full axis turns 2° a frame.
    struct Case {
        const char* name;
        Vec3 start; // local Euler angles (degrees)
        float mouseX, mouseY, minX, maxX;
        float pitch, yaw;
    };
    // Pitch is read as a signed angle before it is limited: 350 counts as -10, whereas taken as
    // 350 it would be cut to 60. A look axis of -1 takes the pitch from 10 to 8, and 0.5 takes the
    // yaw from 20 to 21. If minX is above maxX, as with 30 and 20, the result is minX.
    const Case cases[] = {
        {"350 with no input is -10, inside -30..60: the camera stays", {350, 20, 0}, 0, 0, -30, 60, -10, 20},
        {"350 below a lowest pitch of -5 is held at -5", {350, 20, 0}, 0, 0, -5, 60, -5, 20},
        {"the look axes turn yaw and pitch", {10, 20, 0}, 0.5f, -1, -30, 60, 8, 21},
        {"above the highest pitch it is held there", {10, 20, 0}, 0, 1, -30, 11, 11, 20},
        {"any roll is removed", {10, 20, 15}, 0, 0, -30, 60, 10, 20},
        {"with the lowest above the highest, the lowest wins", {10, 20, 0}, 0, 0, 30, 20, 30, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        auto& cam = r.world.CreateObject("ForkCamera");
        cam.GetTransform().SetLocalEulerAngles(c.start);
        auto& fc = cam.AddComponent<game::ForkCam>();
        fc.minX = c.minX;
        fc.maxX = c.maxX;
        fc.Speed = 100;
        Input::SetAxis("Mouse X", c.mouseX);
        Input::SetAxis("Mouse Y", c.mouseY);
        r.Step();
        // Compares whole rotations by the angle between them, so it does not matter whether a
        // pitch is written as 350 or -10, and leftover roll would show as well.
        EXPECT_NEAR(math::Angle(cam.GetTransform().LocalRotation(), math::Euler(c.pitch, c.yaw, 0)), 0,
                    1e-2f);
    }
}

} // namespace
