/*
 * Builds and tears down the world in which the service tests run, together with the process-wide
 * state of the ad and analytics SDKs. Fresh replaces both in one go, so that no case sees
 * managers, events or log lines of the case before it. Tests then create services through
 * MakeFacade or a scene and advance them with Frame or Run. Frame also waits for the ad SDK's
 * deliveries, which ties work done on another thread to a fixed frame.
 */
#include "tests/game/services/ServicesFixture.h"

#include "engine/device/Device.h"
#include "game/GameTypes.h"
#include "game/services/AdManager.h"
#include "game/services/ServicesTypes.h"
#include "packages/app_analytics/AppAnalytics.h"
#include "packages/event_analytics/EventAnalytics.h"

using namespace packages;

namespace servicestest {

ServicesTest::ServicesTest() {
    game::RegisterGameTypes();
    game::RegisterServicesTypes();
    engine::Log::SetStandardError(false);
    Fresh();
}

void ServicesTest::Fresh() {
    world_.reset(); // the old services go first, with their SDK threads
    engine::Device::Reset();
    engine::Device::SetReachabilityOverride(engine::Reachability::LocalNetwork);

    // Settings go in before the new world exists, so a service finds them as soon as it is
    // created.
    ad_mediation::AdMediation::Reset();
    adSettings = std::make_shared<ad_mediation::AdMediationSettings>();
    adSettings->managerIds = {"test-manager"};
    adSettings->initDelaySeconds = 0.5f;
    adSettings->loadDelaySeconds = 0.25f;
    adSettings->adDurationSeconds = 1.0f;
    adSettings->countryCode = "US";
    ad_mediation::AdMediation::UseSettings(adSettings);

    app_analytics::AppAnalytics::Reset();
    std::filesystem::remove(temp.File("app.jsonl"));
    std::filesystem::remove(temp.File("events.jsonl"));
    auto app = std::make_shared<app_analytics::AppAnalyticsSettings>();
    app->appId = "test-app";
    app_analytics::AppAnalytics::UseSettings(app);
    app_analytics::AppAnalytics::SetEventsFile(temp.File("app.jsonl"));

    event_analytics::EventAnalytics::Reset();
    auto events = std::make_shared<event_analytics::EventAnalyticsSettings>();
    events->gameKey = "test-game";
    events->buildName = "t1";
    event_analytics::EventAnalytics::UseSettings(events);
    event_analytics::EventAnalytics::SetEventsFile(temp.File("events.jsonl"));

    // Clearing after the teardown and the resets leaves out whatever they logged, so Lines starts
    // with the new world.
    log.Clear();
    world_ = std::make_unique<engine::World>();
}

// The world goes before the SDK resets, as in Fresh, so the services are destroyed while the SDKs
// they use are still set up.
ServicesTest::~ServicesTest() {
    world_.reset();
    ad_mediation::AdMediation::Reset();
    app_analytics::AppAnalytics::Reset();
    event_analytics::EventAnalytics::Reset();
    engine::Device::Reset();
    engine::Log::SetStandardError(true);
}

void ServicesTest::Frame() {
    world_->Step(kFrame);
    for (const auto& m : ad_mediation::AdMediation::Managers())
        ASSERT_TRUE(m->WaitForDeliveries());
}

void ServicesTest::Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame instead of cutting off: 0.5 s gives 30.5 and so 30
    // frames, 1 s gives 60.
    int frames = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i)
        Frame();
}

game::AdManager& ServicesTest::MakeFacade(const std::function<void(game::AdManager&)>& configure) {
    game::AdManager* ads = nullptr;
    {
        // The inner block ends the scope before the return, so the hooks held back by it have run
        // by the time the caller gets the facade.
        engine::World::LoadScope scope(*world_);
        ads = &world_->CreateObject("Ads").AddComponent<game::AdManager>();
        if (configure) configure(*ads);
    }
    return *ads;
}

ad_mediation::MediationManager& ServicesTest::Manager() {
    auto managers = ad_mediation::AdMediation::Managers();
    // Calling back on an empty vector is undefined, so a test that asks too early gets a clear
    // error instead.
    if (managers.empty()) throw std::logic_error("no mediation manager was built");
    return *managers.back();
}

std::vector<std::shared_ptr<ad_mediation::AdView>> ServicesTest::Views() { return Manager().Views(); }

Journal ServicesTest::Lines() const {
    Journal lines;
    for (const auto& l : log.Lines()) {
        const char* level = l.level == engine::LogLevel::Info      ? "I "
                            : l.level == engine::LogLevel::Warning ? "W "
                                                                   : "E ";
        lines.push_back(level + l.text);
    }
    return lines;
}

} // namespace servicestest
