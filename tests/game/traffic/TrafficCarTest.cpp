/*
 * Tests a single traffic car: how its body snaps to the ground, how its sensor stops and releases
 * it, and how Flip hands it to physics. OneCar builds the car and runs one step, so each test
 * starts with active components. Most sensor cases send trigger reports straight to the Sensor,
 * which isolates its rules from collision detection; one test moves a real walker through the zone
 * to cover the path through physics. Sensor and Vehicle meet in the follower, whose follow flag
 * says whether the car drives, and in the flipped flag.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameTypes.h"
#include "game/traffic/Vehicle.h"
#include "packages/splines/SplineFollower.h"

using namespace engine;
using game::Sensor;
using game::Vehicle;
using packages::splines::SplineFollower;

namespace {

// One traffic car at the origin facing +z: a kinematic root tagged "Vehicle", a sensor zone
// 2 to 6 m ahead, a horn object (off), a body 2 m up and a ground ray pointing down.
struct OneCar {
    // The world is declared first and owns everything the pointers refer to, so they are valid as
    // long as the OneCar itself.
    World world;
    GameObject* car;
    Vehicle* vehicle;
    SplineFollower* follower;
    Sensor* sensor;
    BoxCollider* sensorZone;
    GameObject* honk;
    Transform* body;

    OneCar() {
        game::RegisterGameTypes();
        // A fixed seed makes the random part of the tumble the same in every run.
        Random::Seed(3);
        Physics::Install(world);
        auto& floor = world.CreateObject("Floor");
        // The box is 1 m high and centred at -0.5, which puts its upper face at y = 0, the height
        // the ray tests expect.
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({50, 1, 50});
        car = &world.CreateObject("Car");
        car->tag = "Vehicle";
        car->GetTransform().SetPosition({0, 1, 0});
        auto& rb = car->AddComponent<Rigidbody>();
        // Kinematic, so the car stays at y = 1 without support until Flip releases it.
        rb.SetKinematic(true);
        rb.SetMass(100);
        car->AddComponent<BoxCollider>().SetSize({1.8f, 1.4f, 4});
        follower = &car->AddComponent<SplineFollower>();
        vehicle = &car->AddComponent<Vehicle>();
        auto& zone = world.CreateObject("Sensor", &car->GetTransform());
        // The zone is 4 m long and centred 4 m ahead, so it starts right at the front of the car's
        // own box, which ends 2 m ahead.
        zone.GetTransform().SetLocalPosition({0, 0, 4});
        sensorZone = &zone.AddComponent<BoxCollider>();
        sensorZone->SetTrigger(true);
        sensorZone->SetSize({2, 1.4f, 4});
        honk = &world.CreateObject("Honk", &car->GetTransform());
        honk->SetActive(false);
        sensor = &zone.AddComponent<Sensor>();
        sensor->spline = follower;
        sensor->honk = honk;
        body = &world.CreateObject("Body", &car->GetTransform()).GetTransform();
        body->SetLocalPosition({0, 1, 0});
        auto& ray = world.CreateObject("RayPoint", &car->GetTransform());
        ray.GetTransform().SetLocalPosition({0, 0, 1});
        // The forward axis is turned straight down. The up hint is +z because the usual +y would
        // be parallel to the view direction and leave the rotation undefined.
        ray.GetTransform().SetRotation(math::LookRotation({0, -1, 0}, {0, 0, 1}));
        vehicle->rayPt = &ray.GetTransform();
        vehicle->body = body;
        vehicle->rayLayer = LayerMask::Of({0});
        world.Step(0.02); // first activations
    }
    // Needs both signs, a stopped follower and an active horn. A false result can therefore mean
    // that just one of them is missing.
    bool Held() const { return !follower->follow && honk->ActiveSelf(); }
};

} // namespace

// Runs one frame per case, with the car at y = 1 and its body 1 m above that. With a gap of 2 m to
// the floor, a frame of 0.1 s takes the body from 2 to 1, and one of 0.25 s takes it to 0 without
// going below the floor.
TEST(Vehicle, GroundSnappingMovesTheBodyTowardTheRayHit) {
    struct Case {
        const char* name;
        bool autoPosition, flipped;
        float rayDistance;
        double dt;
        float bodyY; // after one frame
        float hitY;  // hitPt.y after it (0 when it keeps its start value)
        // Decides which check applies: with a hit, hitPt is compared with the floor point; without
        // one, it must still hold the marker and hitY is not looked at.
        bool hit;
    };
    // The body starts at y = 2, the ray from y = 1 down to the floor at y = 0.
    const Case cases[] = {
        {"with autoPosition off the ray is never cast", false, false, 5, 0.1, 2, 0, false},
        {"a frame of 0.1 s closes half the distance", true, false, 5, 0.1, 1, 0, true},
        {"a frame of 0.2 s or longer lands on the point", true, false, 5, 0.25, 0, 0, true},
        {"a ray too short to reach the floor leaves body and point", true, false, 0.5f, 0.1, 2, 0, false},
        {"a thrown car does not snap", true, true, 5, 0.1, 2, 0, false},
    };
    for (const Case& c : cases) {
        OneCar t;
        t.vehicle->autoPosition = c.autoPosition;
        t.vehicle->flipped = c.flipped;
        // A ray of 0.5 m from y = 1 ends at y = 0.5, above the floor, so that case finds nothing.
        t.vehicle->rayDistance = c.rayDistance;
        t.vehicle->hitPt = {7, 7, 7}; // a marker: kept without a hit
        t.world.Step(c.dt);
        EXPECT_NEAR(t.body->Position().y, c.bodyY, 1e-4) << c.name;
        if (c.hit) {
            EXPECT_NEAR(t.vehicle->hitPt.y, c.hitY, 1e-3) << c.name;
            // The ray starts 1 m ahead of the car's centre and goes straight down, so its hit
            // keeps z = 1.
            EXPECT_NEAR(t.vehicle->hitPt.z, 1, 1e-3) << c.name;
        } else {
            EXPECT_EQ(t.vehicle->hitPt, Vec3(7, 7, 7)) << c.name;
        }
    }
}

// Entry and exit follow different rules, so each row states the result after both.
TEST(Sensor, EntriesStopTheCarAndExitsReleaseIt) {
    struct Case {
        const char* name;
        std::string tag;
        bool withVehicle; // the entering object carries a Vehicle
        bool ownRoot;     // the collider is the car's own root collider
        bool flipped;
        // Needed where an entry does not hold the car by itself: starting from the held state
        // shows whether the exit releases it.
        bool startHeld;
        bool heldAfterEnter, heldAfterExit;
    };
    // The two rows with another car's tag differ in the Vehicle component. An entry needs it to
    // stop the car, while for an exit the tag is enough.
    const Case cases[] = {
        {"the player walks in and out", "Player", false, false, false, false, true, false},
        {"an AI object stops the car and its exit does not release it", "AI", false, false, false, false,
         true, true},
        {"another traffic car stops it and releases it", "Vehicle", true, false, false, false, true, false},
        {"a part of another car does not stop it but releases it", "Vehicle", false, false, false, true, true,
         false},
        {"an untagged object changes nothing", "Untagged", false, false, false, true, true, true},
        {"the car's own root never counts", "Vehicle", true, true, false, false, false, false},
        {"after Flip an entry still honks but an exit changes nothing", "Player", false, false, true, false,
         true, true},
    };
    for (const Case& c : cases) {
        OneCar t;
        t.vehicle->flipped = c.flipped;
        if (c.startHeld) {
            t.follower->follow = false;
            t.honk->SetActive(true);
        }
        // Starts as the car's own root collider and is replaced by a separate object unless the
        // row asks for the car itself.
        Collider* other = t.car->GetComponent<BoxCollider>();
        if (!c.ownRoot) {
            auto& g = t.world.CreateObject("Other");
            g.tag = c.tag;
            other = &g.AddComponent<BoxCollider>();
            if (c.withVehicle) g.AddComponent<Vehicle>();
        }
        t.world.DispatchTrigger(*t.sensor, TriggerReport::Enter, *other);
        EXPECT_EQ(t.Held(), c.heldAfterEnter) << c.name;
        t.world.DispatchTrigger(*t.sensor, TriggerReport::Exit, *other);
        EXPECT_EQ(t.Held(), c.heldAfterExit) << c.name;
    }
}

// The sensor does not count who is inside. With two objects in the zone, the first exit that may
// release the car does so, even though the other one has not left.
TEST(Sensor, TheFirstReleasingExitLetsTheCarGoWhileAnotherCarIsStillInside) {
    OneCar t;
    auto& player = t.world.CreateObject("Player");
    player.tag = "Player";
    auto& playerCollider = player.AddComponent<BoxCollider>();
    auto& other = t.world.CreateObject("OtherCar");
    other.tag = "Vehicle";
    auto& otherCollider = other.AddComponent<BoxCollider>();
    other.AddComponent<Vehicle>();
    t.world.DispatchTrigger(*t.sensor, TriggerReport::Enter, playerCollider);
    t.world.DispatchTrigger(*t.sensor, TriggerReport::Enter, otherCollider);
    t.world.DispatchTrigger(*t.sensor, TriggerReport::Exit, playerCollider);
    EXPECT_FALSE(t.Held());
    // Held is already false when the horn alone goes quiet, so the follower is checked separately
    // to show that the car really drives.
    EXPECT_TRUE(t.follower->follow);
}

// No report is sent by hand here: the walker's collider has to overlap the zone and physics has to
// produce the entry and the exit.
TEST(Sensor, APlayerWalkingThroughTheZoneStopsTheCarUntilItLeaves) {
    OneCar t;
    auto& walker = t.world.CreateObject("Walker");
    walker.tag = "Player";
    walker.GetTransform().SetPosition({10, 1, 4});
    walker.AddComponent<Rigidbody>().SetKinematic(true);
    walker.AddComponent<BoxCollider>().SetSize({0.6f, 1.8f, 0.6f});
    t.world.Step(0.02);
    EXPECT_FALSE(t.Held());
    walker.GetTransform().SetPosition({0, 1, 4}); // in the zone ahead of the car
    // A few steps give physics time to notice the overlap and deliver the report.
    for (int i = 0; i < 3; ++i)
        t.world.Step(0.02);
    EXPECT_TRUE(t.Held());
    walker.GetTransform().SetPosition({-10, 1, 4});
    for (int i = 0; i < 3; ++i)
        t.world.Step(0.02);
    EXPECT_FALSE(t.Held());
}

TEST(Vehicle, FlipThrowsTheCarUnderPhysicsWithATumble) {
    struct Case {
        const char* name;
        Vec3 direction;
        // An impulse divided by the mass of 100 kg gives the speed: 1000 N s makes 10 m/s.
        Vec3 velocity; // right after the flip: direction / 100 kg
    };
    const Case cases[] = {
        {"a zero direction still turns it loose and tumbles it", {0, 0, 0}, {0, 0, 0}},
        {"an impulse of 1000 N s sideways throws it at 10 m/s", {1000, 0, 0}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        OneCar t;
        // No step follows the flip, so the velocity below is the impulse alone, without gravity.
        t.vehicle->Flip(c.direction);
        auto* rb = t.car->GetComponent<Rigidbody>();
        EXPECT_TRUE(t.vehicle->flipped) << c.name;
        EXPECT_FALSE(t.follower->follow) << c.name;
        EXPECT_FALSE(rb->IsKinematic()) << c.name;
        EXPECT_NEAR(glm::length(rb->Velocity() - c.velocity), 0, 1e-3) << c.name;
        // The tumble is random, so the test checks that there is some spin and not its axis or
        // size. The zero direction shows that it does not depend on the impulse.
        EXPECT_GT(glm::length(rb->AngularVelocity()), 0.01f) << c.name;
    }
}
