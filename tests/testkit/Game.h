#pragma once
// A game started through the runtime for a test: its store and data folder live in a temporary
// folder of its own, removed with everything in it at the end.

#include <functional>
#include <memory>

#include "engine/runtime/Runtime.h"
#include "tests/testkit/TempDir.h"

namespace engine {
class World;
}

namespace testkit {

class Game {
public:
    /// An empty world; `registerTypes` registers what the test's scenes name (empty: the engine's).
    explicit Game(std::function<void()> registerTypes = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    engine::World& GetWorld();
    engine::Runtime& GetRuntime() { return *runtime_; }
    /// The game's data folder (the store is `prefs.db` in it).
    const std::filesystem::path& Folder() const { return dir_.Path(); }

private:
    TempDir dir_;
    std::unique_ptr<engine::Runtime> runtime_;
};

} // namespace testkit
