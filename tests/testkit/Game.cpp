#include "tests/testkit/Game.h"

#include <gtest/gtest.h>

namespace testkit {

Game::Game(std::function<void()> registerTypes) {
    engine::RuntimeSettings settings;
    settings.prefsFile = dir_.File("prefs.db");
    settings.registerTypes = std::move(registerTypes);
    std::string error;
    runtime_ = engine::Runtime::StartEmpty(settings, error);
    // A test cannot go on without its game; say why at once.
    if (!runtime_) ADD_FAILURE() << "the test's game did not start: " << error;
}

Game::~Game() = default;

engine::World& Game::GetWorld() { return runtime_->GetWorld(); }

} // namespace testkit
