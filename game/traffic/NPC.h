#pragma once
// Pedestrians: NPC wanders on the navigation mesh near the active player, flees for 6 seconds
// at speed 7 (RunAway) and changes speed with a goat attached (GoatAttachment); Ragdoller
// switches between the animated pose and a ragdoll; Gender holds one flag for the scenes.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace engine {
class NavMeshAgent;
class Animator;
class AudioSource;
class Rigidbody;
class Collider;
} // namespace engine

namespace game {

class InspectorTools;

class NPC : public engine::Behaviour {
public:
    /// Designer data: the traffic manager that supplies the wander targets.
    engine::Handle<InspectorTools> manager;
    /// Run time: the agent and the animator on the pedestrian's own object.
    engine::Handle<engine::NavMeshAgent> agent;
    engine::Handle<engine::Animator> anim;
    /// Seconds since the last wander target (advances only while not fleeing).
    float recheck = 0;
    /// True while fleeing; the traffic manager's recycling leaves a fleeing pedestrian alone.
    bool flee = false;
    /// The last value given to GoatAttachment.
    bool goatAttached = false;
    /// Played when a goat is attached.
    engine::Handle<engine::AudioSource> screamAudio;
    /// Seconds since the current flight began.
    float fleeTimer = 0;
    /// Held for the scenes.
    engine::Handle<engine::GameObject> decal;

    /// Flees from `player` for 6 seconds at speed 7, toward a walkable point 30 to 50 m away
    /// on the far side; ignored while already fleeing or before the pedestrian has its agent.
    void RunAway(engine::Handle<engine::Transform> player);
    /// Speed 7 and a scream with a goat attached, speed 1.8 without.
    void GoatAttachment(bool b);

protected:
    void OnStart() override;
    void OnFrame() override;
    /// A walkable point near the spot `minDistance` m beyond the pedestrian, away from `player`,
    /// scattered by up to maxDistance - minDistance in x and z; false after 10 misses.
    bool GetPointAwayFromPlayer(engine::Transform& player, float minDistance, float maxDistance,
                                engine::Vec3& result);
};

class Ragdoller : public engine::Behaviour {
public:
    /// Run time, collected at creation from the object and its active descendants.
    std::vector<engine::Handle<engine::Rigidbody>> rigidbodies;
    std::vector<engine::Handle<engine::Collider>> colliders;
    engine::Handle<engine::Animator> animator;

    /// The animated pose: animator on, bodies kinematic and still, part colliders off.
    void DisableRagdoll();
    /// A ragdoll: animator off, bodies under physics with the impulse `force` (N·s) each, all
    /// colliders on, the navigation agent stopped and disabled.
    void EnableRagdoll(engine::Vec3 force);

protected:
    void OnCreate() override;
};

class Gender : public engine::Behaviour {
public:
    bool male = false;
};

void RegisterPedestrians();

} // namespace game
