/*
 * Holds the process-wide state of an ad service that runs on its own clock: settings, time,
 * recorded impressions and a list of managers. `ManagerBuilder::Build` loads the settings, enters
 * the new manager in the list and starts it; entering it also creates a clock object in the world.
 * From then on each frame flows from `AdMediationClock::OnFrame` through `AdMediation::Advance` to
 * every live manager. `Reset` empties the state and raises an epoch number, by which a clock from
 * before the reset knows that it must go.
 */
#include "packages/ad_mediation/AdMediation.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"

namespace packages::ad_mediation {

namespace {

constexpr const char* kSettingsAsset = "data/ads/AdMediationSettings.json";

struct SdkState {
    std::shared_ptr<const AdMediationSettings> settings;
    // Empty until `Global()` first copies the values over from the settings.
    std::optional<GlobalSettings> global;
    // Seconds added up by `Advance`, not wall-clock time; it starts again at 0 after a reset.
    double now = 0;
    std::vector<Impression> impressions;
    // Weak, so the list keeps no manager alive: whoever holds the pointer returned by `Build` owns
    // it.
    std::vector<std::weak_ptr<MediationManager>> managers;
    engine::Handle<AdMediationClock> clock;
};

SdkState& Sdk() {
    // Never destroyed: it holds engine objects, which must not outlive the engine's object table
    // at exit.
    static SdkState* state = new SdkState;
    return *state;
}

// Kept apart from `SdkState` because `Reset` replaces that whole object, while this number must go
// on rising.
std::uint64_t& EpochCounter() {
    static std::uint64_t epoch = 1;
    return epoch;
}

// Creates the clock at most once while the handle is set; a second live clock would advance the
// time twice per frame. It needs a current world.
void EnsureClock() {
    SdkState& s = Sdk();
    if (s.clock) return;
    engine::World& world = engine::World::Current();
    engine::GameObject& object = world.CreateObject("AdMediationClock");
    // Without this a scene load would take the clock away, and time would stand still for the
    // managers.
    world.KeepAcrossLoads(object);
    s.clock = &object.AddComponent<AdMediationClock>();
    s.clock->epoch = EpochCounter();
}

} // namespace

// The names are string literals, so the returned views stay valid. A value outside the enum gives
// "None".
std::string_view AdTypeName(AdType type) {
    switch (type) {
    case AdType::Banner:
        return "Banner";
    case AdType::Interstitial:
        return "Interstitial";
    case AdType::Rewarded:
        return "Rewarded";
    case AdType::AppOpen:
        return "AppOpen";
    case AdType::Native:
        return "Native";
    case AdType::None:
        return "None";
    }
    return "None";
}

std::string_view BannerSizeName(BannerSize size) {
    switch (size) {
    case BannerSize::Banner:
        return "Banner";
    case BannerSize::AdaptiveBanner:
        return "AdaptiveBanner";
    case BannerSize::SmartBanner:
        return "SmartBanner";
    case BannerSize::Leaderboard:
        return "Leaderboard";
    case BannerSize::MediumRectangle:
        return "MediumRectangle";
    case BannerSize::AdaptiveFullWidth:
        return "AdaptiveFullWidth";
    case BannerSize::ThinBanner:
        return "ThinBanner";
    }
    // Unlike the other two name functions, which fall back to "None" and "Undefined", this one
    // falls back to a real size.
    return "Banner";
}

std::string_view ScreenPositionName(ScreenPosition position) {
    switch (position) {
    case ScreenPosition::TopCenter:
        return "TopCenter";
    case ScreenPosition::TopLeft:
        return "TopLeft";
    case ScreenPosition::TopRight:
        return "TopRight";
    case ScreenPosition::BottomCenter:
        return "BottomCenter";
    case ScreenPosition::BottomLeft:
        return "BottomLeft";
    case ScreenPosition::BottomRight:
        return "BottomRight";
    case ScreenPosition::MiddleCenter:
        return "MiddleCenter";
    case ScreenPosition::MiddleLeft:
        return "MiddleLeft";
    case ScreenPosition::MiddleRight:
        return "MiddleRight";
    case ScreenPosition::Undefined:
        return "Undefined";
    }
    return "Undefined";
}

// ---- global settings ----

void GlobalSettings::RestartInterstitialInterval() { intervalStart_ = AdMediation::Now(); }

// Gives the reason an interstitial may not be shown, or nothing when it may.
// `secondsSinceInstall_` is the age at time 0, so `now` is added: with a trial of 60 and an age of
// 50, a time of 5 is blocked (55) and a time of 10 is not (60). The trial is tested first, so its
// reason wins when both apply.
std::optional<std::string> GlobalSettings::InterstitialBlock(double now) const {
    if (secondsSinceInstall_ + now < trialAdFreeSeconds_) return "the ad-free trial period is running";
    // No interval runs until a start has been set. With a start of 100 and an interval of 30, 129
    // is blocked and 130 is free.
    if (intervalStart_ && now - *intervalStart_ < interstitialIntervalSeconds_)
        return "the interstitial interval has not passed";
    return std::nullopt;
}

// ---- builder ----

ManagerBuilder& ManagerBuilder::WithManagerId(std::string managerId) {
    managerId_ = std::move(managerId);
    return *this;
}

ManagerBuilder& ManagerBuilder::WithInitListener(std::function<void(const InitResult&)> listener) {
    listener_ = std::move(listener);
    return *this;
}

std::shared_ptr<MediationManager> ManagerBuilder::Build() {
    // Must precede the next line, which reads `Sdk().settings` directly and would otherwise pass
    // on a null pointer.
    AdMediation::Settings(); // loads them when nobody has yet
    std::shared_ptr<MediationManager> manager(new MediationManager(managerId_, listener_, Sdk().settings));
    // Registered before `Start`, so the manager is already listed and the clock exists when it
    // begins its work.
    AdMediation::Register(manager);
    manager->Start();
    return manager;
}

// ---- the SDK ----

std::string_view AdMediation::Version() { return "7.3.1"; }

// Loads the asset on first use and keeps the result. A failed load is not tried again: the
// defaults stay until `UseSettings` or `Reset`. Both of these drop the held object, so the
// returned reference should not be stored across them.
const AdMediationSettings& AdMediation::Settings() {
    SdkState& s = Sdk();
    if (!s.settings) {
        std::string error;
        const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find(typeid(AdMediationSettings));
        auto asset = type ? engine::AssetDatabase::Load(kSettingsAsset, type, error) : nullptr;
        if (!type) error = "the settings type is not registered";
        // The cast of a null asset is null too, so a missing type, a failed load and an asset of
        // another type all end in the defaults.
        if (auto settings = std::dynamic_pointer_cast<AdMediationSettings>(asset)) {
            s.settings = settings;
        } else {
            engine::Log::Warning("ad mediation: " + error + "; using the default settings");
            s.settings = std::make_shared<AdMediationSettings>();
        }
    }
    return *s.settings;
}

// A null pointer is accepted and makes the next `Settings()` call load the asset again.
void AdMediation::UseSettings(std::shared_ptr<const AdMediationSettings> settings) {
    Sdk().settings = std::move(settings);
    // The global values were copied from the old settings, so they are dropped and rebuilt on next
    // use; changes made to them at run time are lost.
    Sdk().global.reset();
}

GlobalSettings& AdMediation::Global() {
    SdkState& s = Sdk();
    if (!s.global) {
        const AdMediationSettings& settings = Settings();
        GlobalSettings g;
        g.trialAdFreeSeconds_ = settings.trialAdFreeSeconds;
        g.interstitialIntervalSeconds_ = settings.interstitialIntervalSeconds;
        g.mutedAdSounds_ = settings.mutedAdSounds;
        g.secondsSinceInstall_ = settings.secondsSinceInstall;
        s.global = g;
    }
    return *s.global;
}

ManagerBuilder AdMediation::CreateBuilder() { return ManagerBuilder{}; }

double AdMediation::Now() { return Sdk().now; }

void AdMediation::Advance(double seconds) {
    SdkState& s = Sdk();
    s.now += seconds;
    // A copy: reports may build or drop managers.
    std::vector<std::shared_ptr<MediationManager>> live = Managers();
    // The shared pointers keep each manager alive through the loop. One built by a report is not
    // in the copy and gets its first advance on the next call.
    for (const auto& m : live)
        m->Advance(s.now);
}

const std::vector<Impression>& AdMediation::Impressions() { return Sdk().impressions; }

std::vector<std::shared_ptr<MediationManager>> AdMediation::Managers() {
    SdkState& s = Sdk();
    // Dead entries are cleared out here, as nothing tells the list when a manager goes.
    std::erase_if(s.managers, [](const std::weak_ptr<MediationManager>& w) { return w.expired(); });
    std::vector<std::shared_ptr<MediationManager>> live;
    for (const auto& w : s.managers)
        if (auto m = w.lock()) live.push_back(std::move(m));
    return live;
}

void AdMediation::Reset() {
    // Assigned in place, so references from `Sdk()` stay valid. The clock's handle is forgotten,
    // but its object is still in the world.
    Sdk() = SdkState{};
    // A clock made in epoch 1 finds 2 on its next frame and removes itself, so it cannot run
    // beside a newer one.
    ++EpochCounter();
}

std::uint64_t AdMediation::Epoch() { return EpochCounter(); }

void AdMediation::Register(const std::shared_ptr<MediationManager>& manager) {
    Sdk().managers.push_back(manager);
    EnsureClock();
}

void AdMediation::RecordImpression(AdType type) {
    SdkState& s = Sdk();
    // Stores the mute setting as it is at this moment; later changes leave the record as it was.
    s.impressions.push_back({type, s.now, Global().MutedAdSounds()});
    // Each interstitial shown restarts the waiting time that `InterstitialBlock` measures; other
    // ad types leave it alone.
    if (type == AdType::Interstitial) Global().intervalStart_ = s.now;
}

void AdMediationClock::OnFrame() {
    if (epoch != AdMediation::Epoch()) {
        GetGameObject().GetWorld().Destroy(GetGameObject());
        // Leaves before `Advance`, so an outdated clock adds no time to the new state.
        return;
    }
    // Unscaled, so the game's time scale does not stretch ad delays and intervals.
    AdMediation::Advance(engine::Time::UnscaledDeltaTime());
}

// ---- registration ----

void RegisterAdMediationEnums() {
    auto& r = engine::TypeRegistry::Instance();
    // These numbers begin at 1, those of the other enums at 0, so 0 names no banner size.
    r.AddEnum<BannerSize>("BannerSize", {{"Banner", 1},
                                         {"AdaptiveBanner", 2},
                                         {"SmartBanner", 3},
                                         {"Leaderboard", 4},
                                         {"MediumRectangle", 5},
                                         {"AdaptiveFullWidth", 6},
                                         {"ThinBanner", 7}});
    r.AddEnum<ScreenPosition>("ScreenPosition", {{"TopCenter", 0},
                                                 {"TopLeft", 1},
                                                 {"TopRight", 2},
                                                 {"BottomCenter", 3},
                                                 {"BottomLeft", 4},
                                                 {"BottomRight", 5},
                                                 {"MiddleCenter", 6},
                                                 {"MiddleLeft", 7},
                                                 {"MiddleRight", 8},
                                                 {"Undefined", 9}});
    r.AddEnum<AdType>(
        "AdType",
        {{"Banner", 0}, {"Interstitial", 1}, {"Rewarded", 2}, {"AppOpen", 3}, {"Native", 4}, {"None", 5}});
    r.AddEnum<RewardTiming>("RewardTiming", {{"BeforeClose", 0}, {"AfterClose", 1}, {"Never", 2}});
}

void RegisterAdMediationTypes() {
    // The enums go first, so their names are known by the time the settings' fields are added.
    RegisterAdMediationEnums();
    auto& r = engine::TypeRegistry::Instance();
    using S = AdMediationSettings;
    r.AddAsset<S>("AdMediationSettings")
        .Field("managerIds", &S::managerIds)
        .Field("deliverOnOwnThread", &S::deliverOnOwnThread)
        .Field("initDelaySeconds", &S::initDelaySeconds)
        .Field("initFailures", &S::initFailures)
        .Field("initError", &S::initError)
        .Field("initRetrySeconds", &S::initRetrySeconds)
        .Field("countryCode", &S::countryCode)
        .Field("consentRequired", &S::consentRequired)
        .Field("loadDelaySeconds", &S::loadDelaySeconds)
        .Field("interstitialLoadError", &S::interstitialLoadError)
        .Field("rewardedLoadError", &S::rewardedLoadError)
        .Field("bannerLoadError", &S::bannerLoadError)
        .Field("mrecLoadError", &S::mrecLoadError)
        .Field("interstitialShowError", &S::interstitialShowError)
        .Field("rewardedShowError", &S::rewardedShowError)
        .Field("adDurationSeconds", &S::adDurationSeconds)
        .Field("viewerClicks", &S::viewerClicks)
        .Field("rewardTiming", &S::rewardTiming)
        .Field("autoReload", &S::autoReload)
        .Field("viewRefreshSeconds", &S::viewRefreshSeconds)
        .Field("trialAdFreeSeconds", &S::trialAdFreeSeconds)
        .Field("interstitialIntervalSeconds", &S::interstitialIntervalSeconds)
        .Field("mutedAdSounds", &S::mutedAdSounds)
        .Field("secondsSinceInstall", &S::secondsSinceInstall);
    // Registered without fields: `EnsureClock` sets `epoch` in code.
    r.AddComponent<AdMediationClock, engine::Behaviour>("AdMediationClock");
}

} // namespace packages::ad_mediation
