#pragma once
// A small game scene built in code: the hub with cash, gear, levels, hints, tutorial pages,
// the computer, the order generator with a card template, packing HUD, box template, route, the
// interaction button and the movement joystick. Tests that need more (a car, a walking character, a store)
// add their objects to it inside the same load.

#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "game/gameplay/CashManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/OrderGenerator.h"
#include "game/gameplay/PC.h"
#include "game/gameplay/PosRotSet.h"
#include "packages/minimap/Minimap.h"

namespace hubtest {

struct Options {
    int levels = 3;
    int demos = 3;
    float startingCash = 250;
    float startingGear = 12;
    /// Add the order generator with a demo order of this many seconds (0: none).
    float demoPackSeconds = 10;
    bool showMapInstant = false;
    /// Each level holds a LevelManager that places the walker at its start point and says its
    /// start hint; false: bare level objects (the start neither moves the walker nor speaks).
    bool levelScripts = true;
    /// false: the hub is disabled, so its start never runs; it still registers as the instance
    /// (tests that use only its fields).
    bool hubEnabled = true;
    /// The length of the frame the one-load constructor runs after the build (s).
    double firstFrame = 1.0 / 60;
};

/// A hub with `levels` bare level objects and no orders: the least that components calling into
/// the hub (doors, the sky, the camera's tutorial) need.
Options BareLevels(int levels);

struct HubScene {
    /// Builds the scene in one load (all creations before any first activation) and runs one frame
    /// of `firstFrame` seconds.
    explicit HubScene(engine::World& world, Options options = {});
    /// Builds into a load the caller holds open and runs no frame: the caller adds its own
    /// objects (and may add components to the walker) before the load ends, then steps.
    HubScene(engine::World& world, const engine::World::LoadScope& open, Options options = {});

    /// Makes an order asset.
    static engine::AssetRef<game::Order> MakeOrder(float packSeconds, game::OrderType type, bool mapInstant,
                                                   float reward = 120);

    /// The cards currently under the orders window.
    std::vector<game::OrderDetails*> Cards() const;
    /// Boxes cloned from the template so far (root objects named "Box").
    int BoxCount() const;

    engine::World& world;
    engine::GameObject* hubObject = nullptr;
    /// The root of the HUD objects ("Canvas").
    engine::GameObject* canvas = nullptr;
    game::GameManager* hub = nullptr;
    game::CashManager* cash = nullptr;
    game::OrderGenerator* orders = nullptr;
    game::PC* pc = nullptr;
    game::PosRotSet* walker = nullptr;
    engine::Label* cashText = nullptr;
    engine::Label* gearText = nullptr;
    engine::Label* cashManagerText = nullptr;
    engine::Label* secretaryText = nullptr;
    engine::Label* packageTimeText = nullptr;
    engine::Label* packagingText = nullptr;
    engine::Slider* packFiller = nullptr;
    engine::AudioSource* notification = nullptr;
    engine::WorldText* garageTitle = nullptr;
    packages::minimap::MinimapRoute* route = nullptr;
    /// The hub's interaction button ("Canvas/Interact").
    engine::Button* interactionButton = nullptr;
    /// The movement joystick ("Canvas/Joystick"), hidden until the tutorial shows it.
    engine::GameObject* joystick = nullptr;
    engine::GameObject* secretaryPanel = nullptr;
    engine::GameObject* demoPanel = nullptr;
    engine::GameObject* pcPanel = nullptr;
    engine::GameObject* pcHud = nullptr;
    engine::GameObject* infoBox = nullptr;
    engine::GameObject* deliveryPoint = nullptr;
    engine::GameObject* secondPoint = nullptr;
    std::vector<engine::GameObject*> levels;
    std::vector<engine::GameObject*> demos;
    /// The levels' start points (only with level scripts).
    std::vector<engine::Transform*> levelStarts;

private:
    void Build(const Options& options);
};

/// The name of the active level objects, e.g. {1} when only level 1 is on.
std::vector<int> ActiveLevels(const HubScene& scene);
/// The index of the one active level object; -1 when none is, or more than one.
int ActiveLevel(const HubScene& scene);

} // namespace hubtest
