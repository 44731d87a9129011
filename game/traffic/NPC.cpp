/*
 * Drives pedestrians that wander between random points near the player and run from the player
 * when told to, and switches their bodies between animation and physics. Wandering and fleeing
 * share one navigation agent; the flee flag decides which of them may choose a destination. The
 * ragdoll part gathers the bodies and colliders once at creation, and both of its switches work on
 * those lists.
 */
#include "game/traffic/NPC.h"

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/InspectorTools.h"

namespace game {

void NPC::OnStart() {
    agent = GetGameObject().GetComponent<engine::NavMeshAgent>();
    agent->SetDestination(manager->GetRandomNavMeshPoint(10));
    anim = GetGameObject().GetComponent<engine::Animator>();
}

void NPC::OnFrame() {
    // Set before the flee check, so the animation follows the speed while running too.
    anim->SetFloat("Velocity", glm::length(agent->Velocity()));
    // For 6 s no new wander point is chosen, so the escape destination is not overwritten.
    if (flee) {
        fleeTimer += engine::Time::DeltaTime();
        if (fleeTimer >= 6) {
            flee = false;
            fleeTimer = 0;
        }
        return;
    }
    recheck += engine::Time::DeltaTime();
    // Both conditions must hold: arriving after 0.4 s waits until 1 s has passed, while arriving
    // after 12 s picks a new point at once.
    if (recheck >= 1 && agent->RemainingDistance() <= agent->stoppingDistance) {
        agent->SetDestination(manager->GetRandomNavMeshPoint(10));
        recheck = 0;
    }
}

void NPC::RunAway(engine::Handle<engine::Transform> player) {
    // The agent is empty until OnStart has run, and a second call during a flight neither extends
    // nor redirects it.
    if (!agent || flee) return;
    engine::Log::Info("running away");
    fleeTimer = 0;
    flee = true;
    agent->speed = 7;
    engine::Vec3 point;
    // If no point is found, the agent keeps its earlier destination but moves at the new speed.
    if (GetPointAwayFromPlayer(*player, 30, 50, point)) agent->SetDestination(point);
}

// Aims minDistance beyond the pedestrian, directly away from the player, and scatters tries
// horizontally around that spot. With 30 and 50 the spread is 20, so on level ground candidates
// lie 10 to 50 m from the pedestrian, and each must have mesh within 2 m. If both stand on the
// same spot the direction is zero and the scatter centres on the pedestrian.
bool NPC::GetPointAwayFromPlayer(engine::Transform& player, float minDistance, float maxDistance,
                                 engine::Vec3& result) {
    engine::Vec3 here = GetTransform().Position();
    engine::Vec3 dir = here - player.Position();
    dir = glm::length(dir) > 0.00001f ? glm::normalize(dir) : engine::Vec3{0, 0, 0};
    engine::Vec3 base = here + dir * minDistance;
    float spread = maxDistance - minDistance;
    engine::NavigationWorld& nav = engine::Navigation::Of(GetGameObject().GetWorld());
    for (int i = 0; i < 10; ++i) {
        engine::Vec3 u = engine::Random::InsideUnitSphere();
        engine::Vec3 candidate{base.x + u.x * spread, base.y, base.z + u.z * spread};
        if (auto p = nav.SamplePosition(candidate, 2)) {
            result = *p;
            return true;
        }
    }
    result = {0, 0, 0};
    return false;
}

// Needs the agent that OnStart fetches; the scream plays on attaching only.
void NPC::GoatAttachment(bool b) {
    goatAttached = b;
    if (b) {
        agent->speed = 7;
        screamAudio->Play();
    } else {
        agent->speed = 1.8f;
    }
}

namespace {

// The object and its descendants whose own flags are on, parents first. At creation the
// children's hierarchy flags are not set yet, so the own flags decide.
void Collect(engine::GameObject& g, std::vector<engine::GameObject*>& out) {
    out.push_back(&g);
    for (engine::Transform* child : g.GetTransform().Children())
        if (child->GetGameObject().ActiveSelf()) Collect(child->GetGameObject(), out);
}

} // namespace

// The lists must be filled before DisableRagdoll, which walks them. Children inactive at this
// moment, with everything below them, stay out for good.
void Ragdoller::OnCreate() {
    std::vector<engine::GameObject*> objects;
    Collect(GetGameObject(), objects);
    for (engine::GameObject* g : objects) {
        for (auto* body : g->GetComponents<engine::Rigidbody>())
            rigidbodies.emplace_back(body);
        for (auto* collider : g->GetComponents<engine::Collider>())
            colliders.emplace_back(collider);
    }
    animator = GetGameObject().GetComponent<engine::Animator>();
    DisableRagdoll();
}

void Ragdoller::DisableRagdoll() {
    if (engine::Animator* a = animator.Get()) a->SetEnabled(true);
    for (const auto& h : rigidbodies) {
        h->SetKinematic(true);
        h->SetVelocity({0, 0, 0});
        h->SetAngularVelocity({0, 0, 0});
    }
    // The root's own colliders stay enabled, so the animated character can still be hit or found
    // by queries.
    for (const auto& h : colliders)
        if (&h->GetGameObject() != &GetGameObject()) h->SetEnabled(false);
}

void Ragdoller::EnableRagdoll(engine::Vec3 force) {
    if (engine::Animator* a = animator.Get()) a->SetEnabled(false);
    for (const auto& h : rigidbodies) {
        // Has to come before the impulse, because a kinematic body ignores forces. Each body
        // receives the full force, not a share of it.
        h->SetKinematic(false);
        h->AddForce(force, engine::ForceMode::Impulse);
    }
    for (const auto& h : colliders)
        h->SetEnabled(true);
    auto* agent = GetGameObject().GetComponent<engine::NavMeshAgent>();
    // The path and velocity are cleared while the agent is still enabled; once disabled, it no
    // longer steers the root against the physics.
    agent->ResetPath();
    agent->SetVelocity({0, 0, 0});
    agent->SetEnabled(false);
}

void RegisterPedestrians() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddComponent<NPC, engine::Behaviour>("NPC")
        .Field("manager", &NPC::manager)
        .Field("goatAttached", &NPC::goatAttached)
        .Field("screamAudio", &NPC::screamAudio)
        .Field("decal", &NPC::decal)
        .Method("RunAway", &NPC::RunAway)
        .Method("GoatAttachment", &NPC::GoatAttachment);
    r.AddComponent<Ragdoller, engine::Behaviour>("Ragdoller");
    r.AddComponent<Gender, engine::Behaviour>("Gender").Field("male", &Gender::male);
}

} // namespace game
