#pragma once
// A small game scene built in code around the road car: the hub with its HUD, the walker with
// a skin that carries boxes, the chase and walking cameras, markers, minimap and route, the car
// on a floor, and a delivery zone tagged "Finish" 30 m ahead of it.

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/character/ActiveCharacter.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/PosRotSet.h"
#include "game/gameplay/level_steps/EventPasser.h"
#include "game/vehicles/Drivable.h"
#include "packages/car_physics/ChaseCamera.h"
#include "packages/hud_markers/HudMarkers.h"
#include "packages/minimap/Minimap.h"
#include "packages/outline/Outline.h"
#include "tests/packages/car_physics/TestCar.h"
#include "tests/testkit/Game.h"

namespace cartest {

/// One physics step per frame (s).
inline constexpr double kStep = 0.02;
/// Frames the scene runs when it is made: a kinematic body reads a false velocity from its first
/// placement during its first step, so the car is not entered before the second.
inline constexpr int kSceneFrames = 2;

struct SceneOptions {
    /// Seconds inside a zone that fill the gauge.
    float parkingDuration = 3;
    /// Box models the walker's skin can show.
    int boxModels = 3;
    /// "HandCapacity" stored before the start; below 0 nothing is stored (capacity 1).
    int storedCapacity = -1;
    /// "CarStarted" stored before the start (a later run).
    bool carStarted = false;
    /// Make an ads facade that never finishes initialising, so each request logs a refusal.
    bool ads = false;
};

/// Builds the scene on the test kit's hub in one load, in a game of its own (a fresh store), and
/// runs kSceneFrames.
struct CarScene {
    explicit CarScene(SceneOptions options = {});
    ~CarScene();

    void Frames(int n);
    /// A box lying in the world, as packing clones it.
    engine::GameObject& MakeBox(const std::string& name = "Box");
    /// A second road car standing at `at`.
    game::Drivable& MakeSecondCar(const engine::Vec3& at);
    /// Another trigger zone (tag, centre, size in m) with an EventPasser counting its fires.
    engine::GameObject& MakeZone(const std::string& name, const std::string& tag, const engine::Vec3& at,
                                 const engine::Vec3& size = {6, 3, 6});
    /// Times the zone's completion events fired.
    int Fired(const engine::GameObject& zone) const;
    /// How many of the log lines so far equal `text`.
    int Said(const std::string& text) const { return log.Count(text); }
    int AdRefusals() const { return log.Count("[AdManager] Not initialized yet."); }

    testkit::Game running{game::RegisterGameTypes};
    engine::World& world = running.GetWorld();
    engine::LogCapture log;
    game::GameManager* hub = nullptr;
    TestCar car;
    game::Drivable* drivable = nullptr;
    packages::outline::Outline* outline = nullptr;
    packages::minimap::MinimapCamera* carMapCamera = nullptr;
    engine::Transform* exitPoint = nullptr;
    engine::GameObject* lights = nullptr;
    engine::GameObject* walker = nullptr;
    packages::minimap::MinimapCamera* walkerMapCamera = nullptr;
    game::ActiveCharacter* skin = nullptr;
    engine::GameObject* shopPanel = nullptr;
    engine::GameObject* parkingIcon = nullptr;
    engine::Image* parkingFill = nullptr;
    engine::GameObject* vehicleCanvas = nullptr;
    engine::GameObject* characterControls = nullptr;
    engine::Label* secretaryText = nullptr;
    packages::car_physics::ChaseCamera* chase = nullptr;
    engine::Camera* vehicleCamera = nullptr;
    engine::Camera* tpsCamera = nullptr;
    packages::hud_markers::MarkerSystem* markers = nullptr;
    packages::minimap::MinimapRenderer* minimap = nullptr;
    packages::minimap::MinimapRoute* route = nullptr;
    engine::Transform* demoPoint = nullptr;
    /// The delivery zone, 30 m ahead of the car (z 27 to 33).
    engine::GameObject* zone = nullptr;
};

} // namespace cartest
