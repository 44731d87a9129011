/*
 * Checks how pedestrians wander, flee, react to a goat, switch to a ragdoll and are moved back
 * near the player. Each test builds a town without traffic, adds one pedestrian through
 * AddPedestrian and runs a frame before it calls the behaviour, except where the missing frame is
 * the point. Targets are random, so the tests bound a destination by distance or compare it with
 * an earlier one. Ragdoller and the agent share the root: turning the ragdoll on disables the
 * agent, which the reorder test uses to hold the pedestrian in place.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/NPC.h"
#include "tests/game/traffic/TrafficTown.h"

using namespace engine;
using game::NPC;
using game::Ragdoller;
using traffictest::TownOptions;
using traffictest::TrafficTown;

namespace {

// A pedestrian: agent, animator, NPC, Ragdoller and a solid capsule on its root; a torso and a
// head below it, each a body with a collider.
struct Pedestrian {
    GameObject* root;
    NavMeshAgent* agent;
    NPC* npc;
    Ragdoller* ragdoll;
    AudioSource* scream;
};

// The returned pointers belong to the town's world, so the pedestrian must not be used after the
// town is gone.
Pedestrian AddPedestrian(TrafficTown& town, const Vec3& at, bool withAnimator = true) {
    Pedestrian p;
    // The scope lasts until the function returns, so manager, screamAudio and the body parts are
    // all in place before any hook runs.
    World::LoadScope scope(town.world);
    p.root = &town.world.CreateObject("Pedestrian");
    p.root->GetTransform().SetPosition(at);
    p.agent = &p.root->AddComponent<NavMeshAgent>();
    p.agent->speed = 1.5f;
    if (withAnimator) p.root->AddComponent<Animator>();
    p.npc = &p.root->AddComponent<NPC>();
    p.npc->manager = town.manager;
    p.scream = &p.root->AddComponent<AudioSource>();
    p.npc->screamAudio = p.scream;
    // As a trigger the capsule reports overlaps but does not push other bodies away.
    p.root->AddComponent<CapsuleCollider>().SetTrigger(true);
    for (const char* part : {"Torso", "Head"}) {
        auto& g = town.world.CreateObject(part, &p.root->GetTransform());
        // The first letter picks the height: the torso sits at 1 m and the head at 1.7 m.
        g.GetTransform().SetLocalPosition({0, part[0] == 'T' ? 1.0f : 1.7f, 0});
        // The ragdoll test relies on this mass: 20 N s on 10 kg gives 2 m/s.
        g.AddComponent<Rigidbody>().SetMass(10);
        g.AddComponent<BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
    }
    p.ragdoll = &p.root->AddComponent<Ragdoller>();
    return p;
}

// With maxVehicles at 0 no car can disturb the pedestrian. The floor of 120 m reaches 60 m from
// the centre on each side.
TownOptions NoTraffic() {
    return TownOptions{.road = {{0, 0, 500}}, .maxVehicles = 0, .frequency = 1000, .floor = 120};
}

} // namespace

// Two conditions have to meet, time and arrival, and the test switches each off in turn: first
// arrival is always given and time is short, then time is plentiful and arrival is missing.
TEST(NPC, TakesANewTargetOnlyOnceASecondHasPassedAndItHasArrived) {
    TrafficTown town(NoTraffic());
    Pedestrian p = AddPedestrian(town, {2, 0, 2});
    p.agent->stoppingDistance = 1000; // every frame counts as arrived
    // Frames of 0.125 s add up without rounding error, so the eighth one reaches exactly 1 s.
    // After seven the count stands at 0.875.
    town.Run(1, 0.125);
    Vec3 first = p.agent->Destination();
    EXPECT_LE(glm::length(first - Vec3{0, 0, 0}), 20.0f); // within twice the range of 10 m
    for (int frame = 2; frame <= 7; ++frame) {
        town.Run(1, 0.125);
        EXPECT_EQ(p.agent->Destination(), first) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(p.npc->recheck, 0.875f);
    town.Run(1, 0.125); // one second of recheck
    EXPECT_NE(p.agent->Destination(), first);
    // Taking a target sets the count back to zero, so the next wait is a full second again.
    EXPECT_EQ(p.npc->recheck, 0);

    // Not arrived: the time keeps growing and no target comes.
    p.agent->stoppingDistance = 0;
    ASSERT_TRUE(p.agent->SetDestination({40, 0, 40}));
    town.Run(12, 0.125);
    // Twelve frames of 0.125 s make 1.5 s. The count has passed 1 s without being reset, because
    // the reset comes with a new target and not with the time.
    EXPECT_FLOAT_EQ(p.npc->recheck, 1.5f);
    EXPECT_NEAR(p.agent->Destination().x, 40, 0.3);
}

TEST(NPC, RunAwayFleesOnceForSixSecondsAndKeepsTheSpeed) {
    TrafficTown town(NoTraffic());
    Pedestrian p = AddPedestrian(town, {0, 0, 5});
    town.Run(1);
    // Capturing starts after the first frame, so the count below covers the calls to RunAway.
    LogCapture log;
    p.npc->RunAway(&town.player->GetTransform());
    EXPECT_TRUE(p.npc->flee);
    EXPECT_EQ(p.agent->speed, 7);
    Vec3 flight = p.agent->Destination();
    // 30 m beyond the pedestrian away from the player (+z), scattered up to 20 m, then up to 2 m
    // to the mesh.
    EXPECT_GE(flight.z, 35 - 20 - 2);
    EXPECT_LE(glm::length(Vec3{flight.x, 0, flight.z - 35}), 22.5f);
    town.Run(20); // one second
    // A second call during a flight must change nothing: no new log line, no restarted timer and
    // no new destination.
    p.npc->RunAway(&town.player->GetTransform());
    EXPECT_EQ(log.Count("running away"), 1);
    EXPECT_NEAR(p.npc->fleeTimer, 1.0, 1e-4);
    EXPECT_EQ(p.agent->Destination(), flight);
    // 20 and 99 frames of 0.05 s make 5.95 s, just short of the limit; the single frame after them
    // reaches 6 s and ends the flight.
    town.Run(99); // 5.95 s in all
    EXPECT_TRUE(p.npc->flee);
    town.Run(1);
    EXPECT_FALSE(p.npc->flee);
    EXPECT_EQ(p.npc->fleeTimer, 0);
    // The end of the flight clears the flag and the timer but does not restore the walking speed
    // of 1.5.
    EXPECT_EQ(p.agent->speed, 7);
}

// The flight centre lies near x = 88. Even with 20 m of scatter back toward the floor a candidate
// stays near x = 68, too far from the edge at 60 for the 2 m search to find the mesh.
TEST(NPC, RunAwayWithoutAFlightPointKeepsTheOldDestinationAtSpeedSeven) {
    TrafficTown town(NoTraffic());
    // Near the floor's +x edge (60 m), fleeing from a player on the inner side: every candidate
    // lies 10 to 50 m beyond the edge.
    Pedestrian p = AddPedestrian(town, {58, 0, 0});
    town.player->GetTransform().SetPosition({48, 0, 0});
    town.Run(1);
    // A known destination is set first, so the check at the end can tell that it was kept.
    ASSERT_TRUE(p.agent->SetDestination({50, 0, 10}));
    LogCapture log;
    p.npc->RunAway(&town.player->GetTransform());
    EXPECT_EQ(log.Count("running away"), 1);
    EXPECT_TRUE(p.npc->flee);
    EXPECT_EQ(p.agent->speed, 7);
    EXPECT_NEAR(p.agent->Destination().z, 10, 0.3);
}

// With both at the same place there is no direction to flee in, so the 30 m offset drops out and
// the scatter is centred on the pedestrian. The limit of 22 m is 20 m of scatter plus 2 m to the
// mesh.
TEST(NPC, AFleeSourceOnThePedestrianScattersAroundThePedestrianItself) {
    TrafficTown town(NoTraffic());
    Pedestrian p = AddPedestrian(town, {0, 0, 0});
    town.Run(1);
    for (int i = 0; i < 10; ++i) {
        // The player stands where the pedestrian stands.
        town.player->GetTransform().SetPosition(p.root->GetTransform().Position());
        // A pedestrian already in flight ignores RunAway, so the flag is cleared by hand to get a
        // new random point in each of the ten rounds.
        p.npc->flee = false;
        p.npc->RunAway(&town.player->GetTransform());
        Vec3 d = p.agent->Destination() - p.root->GetTransform().Position();
        EXPECT_LE(std::abs(d.x), 22.0f);
        EXPECT_LE(std::abs(d.z), 22.0f);
    }
}

// No frame is run between creation and the call; that is the whole setup.
TEST(NPC, RunAwayBeforeItsFirstActivationDoesNothing) {
    TrafficTown town(NoTraffic());
    Pedestrian p = AddPedestrian(town, {0, 0, 5});
    LogCapture log;
    p.npc->RunAway(&town.player->GetTransform());
    EXPECT_FALSE(p.npc->flee);
    EXPECT_EQ(log.Count("running away"), 0);
}

// A goat gives the same speed as a flight but does not start one, so flee must stay false in both
// cases.
TEST(NPC, AGoatChangesTheSpeedAndScreams) {
    struct Case {
        const char* name;
        bool goat;
        float speed;
        int screams;
    };
    const Case cases[] = {
        {"a goat attached: speed 7 and a scream", true, 7, 1},
        {"a goat detached that was never there: speed 1.8, no sound", false, 1.8f, 0},
    };
    for (const Case& c : cases) {
        TrafficTown town(NoTraffic());
        Pedestrian p = AddPedestrian(town, {0, 0, 5});
        town.Run(1);
        p.npc->GoatAttachment(c.goat);
        EXPECT_EQ(p.npc->goatAttached, c.goat) << c.name;
        EXPECT_FLOAT_EQ(p.agent->speed, c.speed) << c.name;
        EXPECT_EQ(p.scream->PlayCount(), c.screams) << c.name;
        EXPECT_FALSE(p.npc->flee) << c.name;
    }
}

// Runs once without an animator because the switch has to work when there is none to turn off.
TEST(Ragdoller, SwitchesBetweenTheAnimatedPoseAndARagdoll) {
    for (bool withAnimator : {true, false}) {
        SCOPED_TRACE(withAnimator ? "with an animator" : "without an animator");
        TrafficTown town(NoTraffic());
        Pedestrian p = AddPedestrian(town, {0, 0, 5}, withAnimator);
        town.Run(1);
        auto* animator = p.root->GetComponent<Animator>();
        // The root carries a capsule, so a search for box colliders finds the torso and the head
        // alone.
        auto parts = p.root->GetComponentsInChildren<BoxCollider>();
        auto* own = p.root->GetComponent<CapsuleCollider>();
        ASSERT_EQ(p.ragdoll->rigidbodies.size(), 2u);
        // The two boxes and the root's own capsule; the root has no body, which is why there are
        // only two of those.
        ASSERT_EQ(p.ragdoll->colliders.size(), 3u);
        // After creation: the root's collider on, the parts' off, bodies kinematic.
        EXPECT_TRUE(own->IsEnabled());
        for (auto* c : parts)
            EXPECT_FALSE(c->IsEnabled());
        for (const auto& b : p.ragdoll->rigidbodies)
            EXPECT_TRUE(b->IsKinematic());

        // The whole impulse goes to each body and is not shared out. The speeds are read before
        // any step, so gravity has not changed them yet.
        p.ragdoll->EnableRagdoll({0, 20, 0});
        if (animator) {
            EXPECT_FALSE(animator->IsEnabled());
        }
        for (const auto& b : p.ragdoll->rigidbodies) {
            EXPECT_FALSE(b->IsKinematic());
            EXPECT_NEAR(b->Velocity().y, 2, 1e-3); // 20 N s on 10 kg each
        }
        for (const auto& c : p.ragdoll->colliders)
            EXPECT_TRUE(c->IsEnabled());
        EXPECT_FALSE(p.agent->IsEnabled());
        EXPECT_FALSE(p.agent->HasPath());

        // A few frames under physics move the parts away from their start, so the poses recorded
        // below are those of a fallen ragdoll.
        town.Run(5);
        p.ragdoll->DisableRagdoll();
        if (animator) {
            EXPECT_TRUE(animator->IsEnabled());
        }
        std::vector<Vec3> resting;
        for (const auto& b : p.ragdoll->rigidbodies) {
            EXPECT_TRUE(b->IsKinematic());
            resting.push_back(b->GetTransform().Position());
        }
        // Still from then on.
        town.Run(2);
        for (std::size_t i = 0; i < resting.size(); ++i) {
            // Exact equality is intended: a kinematic body must not drift at all under gravity.
            EXPECT_EQ(p.ragdoll->rigidbodies[i]->GetTransform().Position(), resting[i]);
            EXPECT_EQ(p.ragdoll->rigidbodies[i]->Velocity(), Vec3(0, 0, 0));
        }
        for (auto* c : parts)
            EXPECT_FALSE(c->IsEnabled());
        EXPECT_TRUE(own->IsEnabled());
        // Nothing enables the agent again.
        EXPECT_FALSE(p.agent->IsEnabled());
    }
}

TEST(PedestriansReorder, WarpsFarPedestriansThatAreNotFleeingNearThePlayer) {
    struct Case {
        const char* name;
        float distance;
        bool fleeing;
        bool warped;
    };
    // The first two rows pin the limit as inclusive: 50 m is warped and 49.5 m is not. The third
    // shows that a flight outranks distance.
    const Case cases[] = {
        {"exactly 50 m away and not fleeing: warped, ragdoll off", 50, false, true},
        {"a little nearer: left alone", 49.5f, false, false},
        {"fleeing, far away: left alone", 80, true, false},
    };
    for (const Case& c : cases) {
        TrafficTown town(NoTraffic());
        Pedestrian p = AddPedestrian(town, {0, 0, 0});
        town.manager->pedestrians = {&p.root->GetTransform()};
        town.Run(1);
        p.ragdoll->EnableRagdoll({0, 0, 0}); // the agent is disabled: it stays where it is put
        town.Run(1);
        for (const auto& b : p.ragdoll->rigidbodies)
            b->SetKinematic(true); // keep the parts from falling away during the test
        // One body is left loose as a marker. If it is kinematic afterwards, the reorder has
        // switched the ragdoll off; if it is still loose, the pedestrian was left alone.
        p.ragdoll->rigidbodies[0]->SetKinematic(false);
        Vec3 at = p.root->GetTransform().Position();
        // The player is moved instead of the pedestrian, which puts the two exactly the wanted
        // distance apart along x.
        town.player->GetTransform().SetPosition(at - Vec3{c.distance, 0, 0});
        p.npc->flee = c.fleeing;
        town.manager->PedestriansReorder();
        Vec3 now = p.root->GetTransform().Position();
        Vec3 player = town.player->GetTransform().Position();
        if (c.warped) {
            EXPECT_LE(glm::length(now - player), 2 * 49.0f + 1) << c.name;
            // The new point is random, so besides the bound around the player the test asks just
            // that the pedestrian has moved.
            EXPECT_GT(glm::length(now - at), 0.01f) << c.name;
            EXPECT_TRUE(p.ragdoll->rigidbodies[0]->IsKinematic()) << c.name;
        } else {
            EXPECT_EQ(now, at) << c.name;
            EXPECT_FALSE(p.ragdoll->rigidbodies[0]->IsKinematic()) << c.name;
        }
    }
}
