/*
 * Ties one component to one agent of the Detour crowd: it takes a slot there, passes on targets
 * and velocities, and reads the agent's state back. SetDestination and Warp get the slot through
 * Join; Leave gives it back on disable, warp and destruction. A slot index means something only
 * together with the mesh serial it was taken under, so a mismatch counts as having no slot. The
 * object's origin stands baseOffset above the agent's point on the mesh.
 */
#include "engine/nav/NavMeshAgent.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/detail/NavMesh.h"

#include <DetourCommon.h>

namespace engine {

namespace {

dtCrowdAgentParams ParamsOf(const NavMeshAgent& a) {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.05f);
    p.height = std::max(a.height, 0.1f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    // Both ranges follow the clamped radius: at 0.4 m, neighbours are looked for within 4.8 m and
    // path shortcuts within 12 m.
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2.0f;
    p.updateFlags =
        DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    return p;
}

} // namespace

NavMeshAgent::~NavMeshAgent() { Leave(); }

// Registers the agent but takes no crowd slot, as there may be no mesh yet; Join does that on
// demand.
void NavMeshAgent::OnEnable() {
    nav_ = &Navigation::Of(GetGameObject().GetWorld());
    nav_->Internal().members.emplace_back(this);
}

void NavMeshAgent::OnDisable() {
    Leave();
    if (nav_) std::erase(nav_->Internal().members, Handle<NavMeshAgent>(this));
}

bool NavMeshAgent::Join() {
    if (!nav_ || !nav_->HasMesh()) return false;
    nav_detail::Mesh& mesh = nav_->Internal();
    // A slot in the current crowd is kept; one from a replaced crowd is merely forgotten, because
    // that crowd has already been freed.
    if (slot_ >= 0 && crowdSerial_ == mesh.Serial()) return true;
    slot_ = -1;
    Vec3 at = GetTransform().Position() - Vec3{0, baseOffset, 0};
    dtPolyRef ref = 0;
    Vec3 onMesh;
    const float* half = mesh.Crowd()->getQueryHalfExtents();
    if (!mesh.Nearest(at, {half[0], half[1] * 2, half[2]}, ref, onMesh)) return false;
    dtCrowdAgentParams params = ParamsOf(*this);
    float pos[3] = {onMesh.x, onMesh.y, onMesh.z};
    int idx = mesh.Crowd()->addAgent(pos, &params);
    if (idx < 0) return false;
    slot_ = idx;
    crowdSerial_ = mesh.Serial();
    mesh.slots[static_cast<std::size_t>(idx)] = this;
    // A newly added crowd agent has no move target, so an earlier path must not seem to go on.
    hasPath_ = false;
    return true;
}

void NavMeshAgent::Leave() {
    if (slot_ < 0 || !nav_) return;
    nav_detail::Mesh& mesh = nav_->Internal();
    // After a rebuild the same index may belong to another agent, so removal needs a matching
    // serial.
    if (crowdSerial_ == mesh.Serial() && mesh.Crowd()) {
        mesh.Crowd()->removeAgent(slot_);
        mesh.slots[static_cast<std::size_t>(slot_)].Reset();
    }
    slot_ = -1;
}

void NavMeshAgent::PushSettings() {
    if (slot_ < 0 || !nav_ || crowdSerial_ != nav_->Internal().Serial()) return;
    dtCrowdAgentParams params = ParamsOf(*this);
    nav_->Internal().Crowd()->updateAgentParameters(slot_, &params);
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    if (!IsActiveAndEnabled() || !Join()) return false;
    nav_detail::Mesh& mesh = nav_->Internal();
    PushSettings();
    const float* half = mesh.Crowd()->getQueryHalfExtents();
    dtPolyRef ref = 0;
    Vec3 onMesh;
    // The search box is four times the crowd's own in each direction. When nothing is found, the
    // last accepted destination stays.
    if (!mesh.Nearest(target, {half[0] * 4, half[1] * 4, half[2] * 4}, ref, onMesh)) return false;
    float pos[3] = {onMesh.x, onMesh.y, onMesh.z};
    if (!mesh.Crowd()->requestMoveTarget(slot_, ref, pos)) return false;
    destination_ = onMesh;
    hasPath_ = true;
    return true;
}

bool NavMeshAgent::Warp(const Vec3& position) {
    std::optional<Vec3> onMesh = nav_ ? nav_->SamplePosition(position - Vec3{0, baseOffset, 0}, 5.0f)
                                      : Navigation::Of(GetGameObject().GetWorld())
                                            .SamplePosition(position - Vec3{0, baseOffset, 0}, 5.0f);
    if (!onMesh) return false;
    GetTransform().SetPosition(*onMesh + Vec3{0, baseOffset, 0});
    hasPath_ = false;
    if (!IsActiveAndEnabled()) return true; // it starts there when enabled
    // Join reads the transform, so the object has to be moved before this. Leaving and joining
    // again gives a fresh agent without the old corridor. If Join fails, the result is false
    // although the object has moved.
    Leave();
    return Join();
}

void NavMeshAgent::ResetPath() {
    hasPath_ = false;
    if (slot_ < 0 || !nav_ || crowdSerial_ != nav_->Internal().Serial()) return;
    nav_->Internal().Crowd()->resetMoveTarget(slot_);
}

void NavMeshAgent::SetVelocity(const Vec3& velocity) {
    if (slot_ < 0 || !nav_ || crowdSerial_ != nav_->Internal().Serial()) return;
    dtCrowdAgent* a = nav_->Internal().Crowd()->getEditableAgent(slot_);
    if (!a) return;
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    // vel is the current velocity, nvel the one the crowd accelerates toward and dvel the desired
    // one; setting all three keeps them in agreement until the next crowd update.
    dtVcopy(a->vel, v);
    dtVcopy(a->nvel, v);
    dtVcopy(a->dvel, v);
}

Vec3 NavMeshAgent::Velocity() const {
    if (!IsActiveAndEnabled() || slot_ < 0 || !nav_ || crowdSerial_ != nav_->Internal().Serial())
        return {0, 0, 0};
    const dtCrowdAgent* a = nav_->Internal().Crowd()->getAgent(slot_);
    return a ? Vec3{a->vel[0], a->vel[1], a->vel[2]} : Vec3{0, 0, 0};
}

float NavMeshAgent::RemainingDistance() const {
    if (!IsActiveAndEnabled()) return std::numeric_limits<float>::infinity();
    if (!hasPath_ || slot_ < 0 || !nav_ || crowdSerial_ != nav_->Internal().Serial()) return 0;
    const dtCrowdAgent* a = nav_->Internal().Crowd()->getAgent(slot_);
    if (!a) return 0;
    Vec3 pos{a->npos[0], a->npos[1], a->npos[2]};
    if (a->targetState != DT_CROWDAGENT_TARGET_VALID || a->ncorners == 0)
        return glm::length(destination_ - pos); // the path is still being found
    // Along the corners of the straight path, then on to the corridor's end when they stop short.
    float total = 0;
    Vec3 from = pos;
    for (int i = 0; i < a->ncorners; ++i) {
        Vec3 c{a->cornerVerts[i * 3], a->cornerVerts[i * 3 + 1], a->cornerVerts[i * 3 + 2]};
        total += glm::length(c - from);
        from = c;
    }
    // From (0,0,0) through corners (3,0,0) and (3,0,4) the sum is 7. If the corridor ends at
    // (3,0,10), the straight remainder adds 6, giving 13.
    if (!(a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END)) {
        const float* end = a->corridor.getTarget();
        total += glm::length(Vec3{end[0], end[1], end[2]} - from);
    }
    return total;
}

} // namespace engine
