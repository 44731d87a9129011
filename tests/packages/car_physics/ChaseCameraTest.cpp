// The chase camera: snaps behind a newly given car, then follows it smoothly, behind and above.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/GameTypes.h"
#include "packages/car_physics/CarController.h"
#include "packages/car_physics/ChaseCamera.h"

using namespace engine;
using packages::car_physics::CarController;
using packages::car_physics::ChaseCamera;

namespace {

// Places cars by writing their transforms, steps the world in frames of 1/60 s and checks where
// ChaseCamera has moved. The first frame after playerCar is assigned is the snap; movement of the
// same car after that is followed over followTime. Tests of following therefore run one frame
// before they move the car.
constexpr double kFrame = 1.0 / 60;

class Chase : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        // Cars without bodies: only their transforms matter to the camera.
        a = &world.CreateObject("CarA").AddComponent<CarController>();
        b = &world.CreateObject("CarB").AddComponent<CarController>();
        a->GetTransform().SetPosition({10, 0, 0});
        b->GetTransform().SetPosition({-20, 0, 5});
        b->GetTransform().SetEulerAngles({0, 90, 0}); // facing +x
        cam = &world.CreateObject("CarCamera").AddComponent<ChaseCamera>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(kFrame);
    }
    Vec3 At() const { return cam->GetTransform().Position(); }
    // The measured point goes first: it is the one printed when the check fails.
    static void ExpectNear(const Vec3& a, const Vec3& b, float tolerance, const char* what) {
        EXPECT_LT(glm::length(a - b), tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
    }

    World world;
    CarController* a = nullptr;
    CarController* b = nullptr;
    ChaseCamera* cam = nullptr;
};

TEST_F(Chase, ANewCarIsJoinedAtOnceBehindAndAboveItLookingAtIt) {
    struct Case {
        const char* name;
        CarController* car;
        Vec3 expected; // 6 m behind along its heading, 2.5 m up
    };
    // The second car stands at (-20, 0, 5) facing +x, so 6 m behind it is x = -26, with 2.5 m
    // added to the height.
    const Case cases[] = {{"a car facing +z puts the camera at -z of it", a, {10, 2.5f, -6}},
                          {"a car facing +x puts the camera at -x of it", b, {-26, 2.5f, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same camera goes on to the second car, so it must cover more than 37 m in a single
        // frame.
        cam->playerCar = c.car;
        Frames(1);
        ExpectNear(At(), c.expected, 1e-3f, "position");
        // For the first car this is (0, -1.5, 6) scaled to length 1, about (0, -0.24, 0.97): ahead
        // and slightly down.
        const Vec3 look = math::Normalized(c.car->GetTransform().Position() + Vec3(0, 1, 0) - At());
        ExpectNear(cam->GetTransform().Forward(), look, 1e-3f, "looks at 1 m above the car");
    }
}

TEST_F(Chase, AMovingCarIsFollowedSmoothlyNotRigidly) {
    cam->playerCar = a;
    Frames(1);
    a->GetTransform().SetPosition({10, 0, 10});
    Frames(1);
    // The place behind the car moves from z = -6 to 10 - 6 = 4, so one frame of smoothing must
    // land strictly between the two.
    const float z = At().z;
    EXPECT_GT(z, -6) << "moved toward the new place";
    EXPECT_LT(z, 4) << "but not all the way in one frame";
    Frames(180);
    ExpectNear(At(), {10, 2.5f, 4}, 0.05f, "caught up after 3 s");
}

TEST_F(Chase, ZeroFollowTimeFollowsRigidly) {
    // Zero is a valid setting: the new place is reached in one frame, with the tight tolerance of
    // a snap.
    cam->followTime = 0;
    cam->playerCar = a;
    Frames(1);
    a->GetTransform().SetPosition({10, 0, 10});
    Frames(1);
    ExpectNear(At(), {10, 2.5f, 4}, 1e-3f, "exact");
}

TEST_F(Chase, WithoutACarTheCameraStaysWhereItIs) {
    cam->GetTransform().SetPosition({1, 2, 3});
    // playerCar is still null here, and the updates must leave the transform exactly as it was
    // set.
    Frames(5);
    EXPECT_EQ(At(), Vec3(1, 2, 3));
}

} // namespace
