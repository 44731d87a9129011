#pragma once
// The ad-mediation SDK: its settings asset, its global settings, the manager builder and the
// SDK clock. Main thread only, except where a member says otherwise.
//
//   auto manager = AdMediation::CreateBuilder()
//                      .WithManagerId(AdMediation::Settings().managerIds.at(0))
//                      .WithInitListener([](const InitResult& r) { ... })
//                      .Build(); // at once; the listener hears the result later

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "packages/ad_mediation/AdTypes.h"
#include "packages/ad_mediation/MediationManager.h"

namespace packages::ad_mediation {

/// The SDK's own settings, read from data/ads/AdMediationSettings.json.
class AdMediationSettings : public engine::Asset {
public:
    /// Ids of the mediation managers this app may build.
    std::vector<std::string> managerIds{"main"};
    /// Reports run on a thread of the SDK's own instead of the engine's main thread.
    bool deliverOnOwnThread = false;

    /// From building a manager to the first initialisation report (s).
    float initDelaySeconds = 1.0f;
    /// Attempts that fail before one succeeds; below 0: every attempt fails.
    int initFailures = 0;
    /// Error text of a failed attempt.
    std::string initError = "the ad network could not be reached";
    /// From a failed attempt to the next (s).
    float initRetrySeconds = 5.0f;
    /// Reported on success.
    std::string countryCode = "US";
    bool consentRequired = false;

    /// Time to load a full-screen ad or a view's ad (s).
    float loadDelaySeconds = 0.5f;
    /// Non-empty: every load of that kind fails with this message.
    std::string interstitialLoadError;
    std::string rewardedLoadError;
    std::string bannerLoadError;
    std::string mrecLoadError;
    /// Non-empty: every show of that kind fails with this text.
    std::string interstitialShowError;
    std::string rewardedShowError;
    /// How long the viewer keeps a full-screen ad open before closing it (s).
    float adDurationSeconds = 5.0f;
    /// The viewer taps each full-screen ad once, half-way through.
    bool viewerClicks = false;
    RewardTiming rewardTiming = RewardTiming::BeforeClose;
    /// Load the next full-screen ad after a close or a failed show.
    bool autoReload = true;
    /// Views load a new ad this often (s); 0: never.
    float viewRefreshSeconds = 0;

    /// Starting values of the global settings.
    int trialAdFreeSeconds = 0;
    int interstitialIntervalSeconds = 0;
    bool mutedAdSounds = false;
    /// Age of the install when the run starts (s): the trial period counts from the install.
    double secondsSinceInstall = 0;
};

/// Settings shared by every manager; the interval and the trial period apply to every
/// interstitial show request.
class GlobalSettings {
public:
    /// Ad-free period from the first install (s); 0: none.
    void SetTrialAdFreeInterval(int seconds) { trialAdFreeSeconds_ = seconds; }
    int TrialAdFreeInterval() const { return trialAdFreeSeconds_; }
    /// Minimum time between interstitial impressions (s).
    void SetInterstitialInterval(int seconds) { interstitialIntervalSeconds_ = seconds; }
    int InterstitialInterval() const { return interstitialIntervalSeconds_; }
    void SetMutedAdSounds(bool muted) { mutedAdSounds_ = muted; }
    bool MutedAdSounds() const { return mutedAdSounds_; }
    /// The interval counts again from now.
    void RestartInterstitialInterval();

    /// Why an interstitial may not be shown at `now` (SDK clock), or nothing.
    std::optional<std::string> InterstitialBlock(double now) const;

private:
    friend class AdMediation;
    int trialAdFreeSeconds_ = 0;
    int interstitialIntervalSeconds_ = 0;
    bool mutedAdSounds_ = false;
    double secondsSinceInstall_ = 0;
    std::optional<double> intervalStart_; // last impression or restart
};

class ManagerBuilder {
public:
    ManagerBuilder& WithManagerId(std::string managerId);
    /// Called with the result of each initialisation attempt, where the SDK delivers reports.
    ManagerBuilder& WithInitListener(std::function<void(const InitResult&)> listener);
    /// The manager, at once; initialisation goes on in the background. Needs a current world
    /// (the SDK clock runs on its frames).
    std::shared_ptr<MediationManager> Build();

private:
    std::string managerId_;
    std::function<void(const InitResult&)> listener_;
};

/// One full-screen ad that was put on screen.
struct Impression {
    AdType type;
    double time; ///< SDK clock (s)
    bool muted;  ///< the ad's sound was muted
};

class AdMediation {
public:
    /// The SDK's version text.
    static std::string_view Version();

    /// The settings: those given to UseSettings, else data/ads/AdMediationSettings.json, else
    /// the defaults (with a warning).
    static const AdMediationSettings& Settings();
    static void UseSettings(std::shared_ptr<const AdMediationSettings> settings);
    static GlobalSettings& Global();

    static ManagerBuilder CreateBuilder();

    /// The SDK clock: real seconds since the SDK started, advanced by the engine's frames.
    static double Now();
    /// Advances the clock and runs every manager's due work. An object of the SDK's own calls
    /// it each frame with the real frame time; tools may call it directly.
    static void Advance(double seconds);

    /// Full-screen ads shown so far, oldest first.
    static const std::vector<Impression>& Impressions();
    /// The managers built and still alive, oldest first.
    static std::vector<std::shared_ptr<MediationManager>> Managers();

    /// Forgets settings, global settings, clock, impressions and managers (between tests).
    static void Reset();

private:
    friend class MediationManager;
    friend class ManagerBuilder;
    friend class AdMediationClock;
    static std::uint64_t Epoch();
    static void Register(const std::shared_ptr<MediationManager>& manager);
    static void RecordImpression(AdType type);
};

/// The SDK's clock on the engine's frames (a hidden object kept across scene loads).
class AdMediationClock : public engine::Behaviour {
public:
    /// The SDK's Reset count when made; a clock of an earlier epoch removes itself.
    std::uint64_t epoch = 0;

protected:
    void OnFrame() override;
};

/// The SDK's enumerations, for scene and data files.
void RegisterAdMediationEnums();
/// The enumerations, the settings asset and the clock.
void RegisterAdMediationTypes();

} // namespace packages::ad_mediation
