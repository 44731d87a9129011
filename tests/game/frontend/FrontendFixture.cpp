/*
 * Puts the process-wide settings into a known state for a test and back afterwards, and steps the
 * test's world by hand. The constructor resets the web settings first, then points them at the
 * local server, and builds the world last, so its components meet the finished setup. Worlds are
 * replaced through `NewWorld`, while the preferences stay.
 */
#include "tests/game/frontend/FrontendFixture.h"

#include "engine/audio/Audio.h"
#include "engine/device/Device.h"
#include "engine/net/WebRequest.h"
#include "engine/prefs/Prefs.h"
#include "engine/text/NumberText.h"
#include "game/GameTypes.h"

namespace frontendtest {

FrontendTest::FrontendTest() {
    game::RegisterGameTypes();
    engine::Log::SetStandardError(false);
    engine::Prefs::SetCurrent(nullptr);
    engine::Culture::SetCurrent(engine::Culture::Invariant());
    engine::WebSettings::Reset();
    engine::WebSettings::AllowPlainHttpForTests(true);
    engine::WebSettings::Current().timeServiceHost = server.Host();
    engine::WebSettings::Current().waitForReplies = true;
    engine::Device::Reset();
    engine::Device::SetReachabilityOverride(engine::Reachability::LocalNetwork);
    engine::Device::SetUrlLauncher([this](const std::string& url) {
        openedUrls.push_back(url);
        return true;
    });
    NewWorld();
}

FrontendTest::~FrontendTest() {
    world_.reset();
    engine::Device::Reset();
    engine::WebSettings::Reset();
    engine::Culture::SetCurrent(engine::Culture::Invariant());
    engine::Prefs::SetCurrent(nullptr);
    engine::Log::SetStandardError(true);
}

engine::World& FrontendTest::NewWorld() {
    // Assigning alone would build the new world while the old one still lives; the two must not
    // overlap.
    world_.reset();
    world_ = std::make_unique<engine::World>();
    return *world_;
}

void FrontendTest::Frames(int count) {
    for (int i = 0; i < count; ++i)
        world_->Step(kFrame);
}

engine::DateTime FrontendTest::At(int y, int mo, int d, int h, int mi, int s) {
    return *engine::DateTime::FromParts(y, mo, d, h, mi, s);
}

} // namespace frontendtest
