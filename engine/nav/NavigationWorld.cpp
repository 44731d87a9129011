/*
 * Gives each World one navigation mesh and crowd, and copies the crowd's positions back to the
 * agents once per frame. Install creates the navigation, lists it in a static registry and adds a
 * frame system that calls Update. RequestBuild only stores settings and marks a build as due;
 * HasMesh, SamplePosition and Update run that build when they need the mesh. Update first joins
 * agents to the current crowd, then steps it, then writes the transforms.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/detail/NavMesh.h"

namespace engine {

namespace {

// Both pointers are non-owning; ~NavigationWorld removes the entry before its `nav` can dangle.
struct Installed {
    World* world;
    NavigationWorld* nav;
};

std::vector<Installed>& Registry() {
    static std::vector<Installed> registry;
    return registry;
}

// Longest sampling reach (m): beyond it a query would scan the whole mesh.
constexpr float kMaxSampleDistance = 10000.0f;

} // namespace

// Installs the navigation if the world has none yet. With several surfaces, the one created last
// decides the settings.
void NavMeshSurface::OnCreate() { Navigation::Of(GetGameObject().GetWorld()).RequestBuild(settings); }

NavigationWorld::NavigationWorld() : mesh_(std::make_unique<nav_detail::Mesh>()) {}

NavigationWorld::~NavigationWorld() {
    std::erase_if(Registry(), [this](const Installed& i) { return i.nav == this; });
}

// Looks the world up by address, so a second call returns the first navigation and adds no second
// Update to the frame.
NavigationWorld& Navigation::Install(World& world) {
    for (const Installed& i : Registry())
        if (i.world == &world) return *i.nav;
    // The world's systems own the navigation, so it lives exactly as long as the frame loop.
    auto nav = std::make_shared<NavigationWorld>();
    // EnsureBuilt does nothing while this is null, so it is set before anyone can reach the
    // navigation.
    nav->world_ = &world;
    Registry().push_back({&world, nav.get()});
    world.AddSystem(SystemPhase::AfterTasks, [nav] { nav->Update(Time::DeltaTime()); });
    return *nav;
}

NavigationWorld& Navigation::Current() { return Install(World::Current()); }

bool NavigationWorld::Build(World& world, const NavMeshBuildSettings& settings) {
    settings_ = settings;
    // Cleared before the attempt, so a failed build is not repeated on every query; only
    // RequestBuild makes it due again.
    buildDue_ = false;
    std::string error;
    nav_detail::Geometry geometry = nav_detail::CollectGeometry(world, settings.layerMask);
    if (!mesh_->Build(geometry, settings, error)) {
        Log::Warning("navigation mesh: " + error);
        return false;
    }
    return true;
}

// Cheap to call repeatedly: requests made before the next use end in one build, with the last
// settings.
void NavigationWorld::RequestBuild(const NavMeshBuildSettings& settings) {
    settings_ = settings;
    buildDue_ = true;
    mesh_->Clear();
}

void NavigationWorld::EnsureBuilt() {
    if (buildDue_ && world_) Build(*world_, settings_);
}

bool NavigationWorld::HasMesh() {
    EnsureBuilt();
    return mesh_->Ready();
}

int NavigationWorld::PolygonCount() const { return mesh_->Polygons(); }

std::optional<Vec3> NavigationWorld::SamplePosition(const Vec3& position, float maxDistance) {
    // The negated comparison also turns away NaN. It comes before HasMesh, so a useless distance
    // never triggers a build.
    if (!(maxDistance > 0) || !HasMesh()) return std::nullopt;
    float reach = std::min(maxDistance, kMaxSampleDistance);
    dtPolyRef ref = 0;
    Vec3 point;
    if (!mesh_->Nearest(position, {reach, reach, reach}, ref, point)) return std::nullopt;
    // Nearest searches a box, whose corners lie beyond the reach: with reach 2, a point offset by
    // (1.5, 1.5, 1.5) is in the box but about 2.6 m away.
    if (glm::length(point - position) > reach) return std::nullopt;
    return point;
}

void NavigationWorld::Update(float deltaTime) {
    auto& members = mesh_->members;
    // Drops agents that no longer exist, so Get in the loop below gives a usable pointer.
    std::erase_if(members, [](const Handle<NavMeshAgent>& h) { return !h; });
    // Without agents the frame stops here, so a world that has none does not pay for a build.
    if (members.empty()) return;
    EnsureBuilt();
    if (!mesh_->Ready()) return;
    for (const auto& h : members) {
        NavMeshAgent* agent = h.Get();
        // A slot number only means something in the crowd that gave it out; after a rebuild the
        // serial differs and the agent has to join again.
        if (agent->slot_ < 0 || agent->crowdSerial_ != mesh_->Serial())
            agent->Join();
        else
            agent->PushSettings(); // speed and size changes take effect this frame
    }
    // Tested after the joining loop, so agents still enter the crowd while scaled time stands
    // still.
    if (!(deltaTime > 0)) return;
    dtCrowd* crowd = mesh_->Crowd();
    crowd->update(deltaTime, nullptr);
    // The same index names an agent in `slots` and in the crowd, so `slots` must hold kMaxAgents
    // entries whenever the mesh is ready.
    for (int i = 0; i < nav_detail::kMaxAgents; ++i) {
        NavMeshAgent* agent = mesh_->slots[static_cast<std::size_t>(i)].Get();
        if (!agent) continue;
        const dtCrowdAgent* a = crowd->getAgent(i);
        if (!a || !a->active) continue;
        Transform& t = agent->GetTransform();
        Vec3 pos{a->npos[0], a->npos[1] + agent->baseOffset, a->npos[2]};
        // The vertical part is dropped so that a slope does not tilt the agent. The test below
        // compares a squared length: 0.01 means 0.1 m/s, and a slower agent keeps its rotation.
        Vec3 flat{a->vel[0], 0, a->vel[2]};
        // Face the way it walks once it moves at more than a stroll's start.
        if (glm::dot(flat, flat) > 0.01f)
            t.SetPositionAndRotation(pos, math::LookRotation(flat));
        else
            t.SetPosition(pos);
    }
}

// The strings are the names used for scene files, so changing one affects saved scenes, while
// renaming a C++ member does not.
void RegisterNavigationTypes() {
    auto& r = TypeRegistry::Instance();
    r.AddRecord<NavMeshBuildSettings>("NavMeshBuildSettings")
        .Field("cellSize", &NavMeshBuildSettings::cellSize)
        .Field("cellHeight", &NavMeshBuildSettings::cellHeight)
        .Field("agentRadius", &NavMeshBuildSettings::agentRadius)
        .Field("agentHeight", &NavMeshBuildSettings::agentHeight)
        .Field("agentMaxClimb", &NavMeshBuildSettings::agentMaxClimb)
        .Field("agentMaxSlope", &NavMeshBuildSettings::agentMaxSlope);
    r.AddComponent<NavMeshSurface, Behaviour>("NavMeshSurface").Field("settings", &NavMeshSurface::settings);
    r.AddComponent<NavMeshAgent, Behaviour>("NavMeshAgent")
        .Field("speed", &NavMeshAgent::speed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("baseOffset", &NavMeshAgent::baseOffset);
}

} // namespace engine
