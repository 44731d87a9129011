#pragma once
// The mediation manager: loads, shows and reports full-screen ads (interstitial, rewarded) and
// makes banner and medium-rectangle views. Requests come from the main thread; reports come
// later, never inside the request, through the events below and on the thread that the SDK's
// settings choose (see ReportDelivery). Time is the SDK clock (AdMediation::Now).

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "packages/ad_mediation/AdTypes.h"
#include "packages/ad_mediation/AdView.h"
#include "packages/ad_mediation/SdkEvent.h"

namespace packages::ad_mediation {

class AdMediationSettings;
class ReportDelivery;

/// The full-screen reports, for InjectReport.
enum class AdReport {
    InterstitialLoaded,
    InterstitialFailedToLoad,
    InterstitialShown,
    InterstitialFailedToShow,
    InterstitialClicked,
    InterstitialClosed,
    RewardedCompleted,
    RewardedLoaded,
    RewardedFailedToLoad,
    RewardedShown,
    RewardedFailedToShow,
    RewardedClicked,
    RewardedClosed,
};

class MediationManager : public std::enable_shared_from_this<MediationManager> {
public:
    ~MediationManager();
    MediationManager(const MediationManager&) = delete;
    MediationManager& operator=(const MediationManager&) = delete;

    // ---- requests ----

    /// Loads an interstitial or rewarded ad (other types load nothing here); reported as loaded
    /// or failed to load after the load delay. A type already loaded or loading is left alone.
    void LoadAd(AdType type);
    /// A loaded, enabled interstitial or rewarded ad is waiting and nothing full-screen shows.
    bool IsAdReady(AdType type) const;
    /// Shows a loaded interstitial or rewarded ad: shown, (clicked), closed, with the reward
    /// before or after the close as the settings say. A request that cannot be served now is
    /// reported as failed to show with the reason; interstitials are also held to the
    /// interstitial interval and the ad-free trial period of the global settings.
    void ShowAd(AdType type);
    void EnableAdType(AdType type);
    void DisableAdType(AdType type);
    bool IsAdTypeEnabled(AdType type) const;
    /// A new view of that size, shown at the bottom centre; it starts loading at once.
    std::shared_ptr<AdView> CreateAdView(BannerSize size);

    // ---- events ----

    SdkEvent<> interstitialLoaded;
    SdkEvent<const AdError&> interstitialFailedToLoad;
    SdkEvent<> interstitialShown;
    SdkEvent<const std::string&> interstitialFailedToShow;
    SdkEvent<> interstitialClicked;
    SdkEvent<> interstitialClosed;
    SdkEvent<> rewardedCompleted;
    SdkEvent<> rewardedLoaded;
    SdkEvent<const AdError&> rewardedFailedToLoad;
    SdkEvent<> rewardedShown;
    SdkEvent<const std::string&> rewardedFailedToShow;
    SdkEvent<> rewardedClicked;
    SdkEvent<> rewardedClosed;

    // ---- inspection and debugging ----

    const std::string& ManagerId() const { return managerId_; }
    bool IsInitialized() const { return initialized_; }
    /// Every request received, oldest first ("LoadAd Interstitial", "CreateAdView Banner", ...).
    const std::vector<std::string>& Calls() const { return calls_; }
    /// Views made so far.
    int ViewsMade() const { return viewsMade_; }
    /// The views made and not released, oldest first.
    std::vector<std::shared_ptr<AdView>> Views() const;
    /// Delivers one full-screen report at the next clock step as if the ad network had sent
    /// it, without changing the manager's state (`detail` is the error text or message).
    void InjectReport(AdReport report, std::string detail = {});
    /// Waits until the delivery thread has run every report handed to it (true), or the
    /// time-out passed. Returns at once when reports are delivered inline.
    bool WaitForDeliveries(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// The thread reports run on when the settings give the SDK a thread of its own.
    std::thread::id DeliveryThreadId() const;

private:
    friend class ManagerBuilder;
    friend class AdMediation;
    friend class AdView;

    struct FullScreen {
        bool enabled = true;
        bool loading = false;
        bool loaded = false;
    };

    MediationManager(std::string managerId, std::function<void(const InitResult&)> listener,
                     std::shared_ptr<const AdMediationSettings> settings);

    void Start();
    void Attempt(int attempt);
    /// Runs the actions whose time has come, in time order, then in the order scheduled.
    void Advance(double now);
    void Schedule(double delay, std::function<void()> action);
    void Note(std::string call) const { calls_.push_back(std::move(call)); }

    FullScreen* StateOf(AdType type);
    const FullScreen* StateOf(AdType type) const;
    void FinishLoad(AdType type);
    void Refuse(AdType type, std::string reason);
    void Close(AdType type);
    void ScheduleViewLoad(std::weak_ptr<AdView> view, double delay);

    template <class... A, class... V>
    void Emit(const SdkEvent<A...>& event, V... values);
    template <class... A, class... V>
    void EmitView(const SdkEvent<AdView&, A...>& event, const std::shared_ptr<AdView>& view, V... values);

    std::string managerId_;
    std::function<void(const InitResult&)> listener_;
    std::shared_ptr<const AdMediationSettings> settings_;
    bool initialized_ = false;
    FullScreen interstitial_;
    FullScreen rewarded_;
    bool fullScreenShowing_ = false;
    mutable std::vector<std::string> calls_;
    int viewsMade_ = 0;
    std::vector<std::weak_ptr<AdView>> views_;
    std::multimap<std::pair<double, std::uint64_t>, std::function<void()>> timeline_;
    std::uint64_t scheduled_ = 0;
    std::unique_ptr<ReportDelivery> delivery_; // last: its thread stops before the rest goes
};

} // namespace packages::ad_mediation
