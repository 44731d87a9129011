// The HUD marker system: which markers it reports, distances from its player controller and what
// its player camera sees.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/GameTypes.h"
#include "packages/hud_markers/HudMarkers.h"

using namespace engine;
using packages::hud_markers::HudMarker;
using packages::hud_markers::MarkerSystem;

namespace {

// Sets up a MarkerSystem with a player and a camera, both at the origin, and asks it which markers
// it reports, how far away they are and whether they are shown. Distance is measured from
// playerController and visibility is judged through playerCamera, so a test can change one without
// the other. Markers come from a helper that adds them to the same world.
struct Markers : ::testing::Test {
    Markers() {
        game::RegisterGameTypes();
        system = &world.CreateObject("Markers").AddComponent<MarkerSystem>();
        auto& player = world.CreateObject("Player");
        auto& eye = world.CreateObject("Eye").AddComponent<Camera>(); // at the origin facing +z
        system->playerController = &player.GetTransform();
        system->playerCamera = &eye;
    }
    // A maxDistance of 0 means no limit: a marker 5 m ahead with 0 is still shown.
    HudMarker& Marker(const char* name, Vec3 at, float maxDistance = 0) {
        auto& m = world.CreateObject(name).AddComponent<HudMarker>();
        m.GetTransform().SetPosition(at);
        m.maxDistance = maxDistance;
        return m;
    }
    World world;
    MarkerSystem* system = nullptr;
};

TEST_F(Markers, OnlyActiveEnabledMarkersAreReportedInCreationOrder) {
    HudMarker& shop = Marker("Shop", {0, 0, 10});
    HudMarker& off = Marker("Off", {0, 0, 20});
    HudMarker& hidden = Marker("Hidden", {0, 0, 30});
    HudMarker& zone = Marker("Zone", {0, 0, 40});
    // Two separate ways to drop out are covered: this one disables the component, the next
    // deactivates its whole object.
    off.SetEnabled(false);
    hidden.GetGameObject().SetActive(false);
    // Compares pointers in order, so a right set in the wrong order fails too.
    EXPECT_EQ(system->Markers(), (std::vector<HudMarker*>{&shop, &zone}));
}

TEST_F(Markers, DistanceAndVisibilityFollowThePlayerAndItsCamera) {
    struct Case {
        const char* name;
        Vec3 at;
        float maxDistance;
        float distance;
        bool shown;
    };
    // The point (3, 0, 4) is √(9 + 16) = 5 m away, so a limit of 4 hides it and 6 shows it. The
    // marker behind the camera also reads 5, as distance has no sign.
    const Case cases[] = {
        {"a marker 5 m ahead is shown", {0, 0, 5}, 0, 5, true},
        {"a marker behind the camera is not", {0, 0, -5}, 0, 5, false},
        {"a marker past its distance is not", {3, 0, 4}, 4, 5, false},
        {"a marker within its distance is", {3, 0, 4}, 6, 5, true},
    };
    for (const Case& c : cases) {
        HudMarker& m = Marker(c.name, c.at, c.maxDistance);
        EXPECT_FLOAT_EQ(system->DistanceTo(m), c.distance) << c.name;
        EXPECT_EQ(system->IsShown(m), c.shown) << c.name;
    }
}

TEST_F(Markers, RepointingThePlayerChangesTheDistances) {
    HudMarker& m = Marker("Shop", {0, 0, 10});
    auto& car = world.CreateObject("Car");
    car.GetTransform().SetPosition({0, 0, 4});
    // The new player stands at z = 4, so the marker at z = 10 is 6 m away instead of 10; the
    // system must read the reference afresh and not keep the old position.
    system->playerController = &car.GetTransform();
    EXPECT_FLOAT_EQ(system->DistanceTo(m), 6);
}

} // namespace
