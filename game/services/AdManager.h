#pragma once
// The game's one gateway to the ad-mediation SDK: hands it the designers' settings, builds its
// mediation manager, and once the SDK reports a successful initialisation shows and hides ads on
// request. Lives for the whole run.
//
// Threads: the SDK may report on a thread of its own. Every report is handed to the engine's
// main thread (World::Post) before a handler runs, so the fields below are only ever touched
// on the main thread and stored callbacks run there.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "packages/ad_mediation/AdTypes.h"
#include "packages/ad_mediation/SdkEvent.h"

namespace packages::ad_mediation {
class AdView;
class MediationManager;
} // namespace packages::ad_mediation

namespace game {

class AdManager : public engine::Behaviour {
public:
    using AdType = packages::ad_mediation::AdType;
    using AdView = packages::ad_mediation::AdView;
    using BannerSize = packages::ad_mediation::BannerSize;
    using ScreenPosition = packages::ad_mediation::ScreenPosition;

    /// The registered facade, or nullptr (also once its object is destroyed).
    static AdManager* Instance();

    // ---- designer settings (the scene fills them) ----
    // The SDK's settings.
    /// Minimum time between interstitial impressions (s), handed to the SDK.
    int interstitialInterval = 30;
    /// Ad-free trial from the first install (s); handed to the SDK only when above 0.
    int trialAdFreeSeconds = 0;
    /// Mutes interstitial and rewarded ads.
    bool muteAdSounds = false;
    // Banner settings.
    bool showBannerOnInit = false;
    /// Medium rectangle is not a banner size here: replaced by adaptive banner.
    BannerSize bannerSize = BannerSize::AdaptiveBanner;
    ScreenPosition bannerPosition = ScreenPosition::BottomCenter;
    // MREC settings.
    bool showMrecOnInit = false;
    ScreenPosition mrecPosition = ScreenPosition::BottomCenter;

    // ---- queries ----
    bool IsInitialized() const { return _isInitialized; }
    /// False while not initialised; otherwise the SDK's readiness of the type.
    bool IsInterstitialReady() const;
    bool IsRewardedReady() const;
    /// False while the view does not exist; otherwise its ready flag.
    bool IsBannerReady() const;
    bool IsMrecReady() const;
    /// The version of the SDK's engine layer.
    std::string GetPluginVersion() const;
    /// The version the SDK reports.
    std::string GetSDKVersion() const;

    // ---- requests ----
    /// Asks the SDK to show an interstitial; refused with a warning until initialised.
    /// `onClosed` (may be empty) runs once, on the request's close or show failure.
    void ShowInterstitial(std::function<void()> onClosed);
    /// Asks for a rewarded ad; `onRewardGranted` runs only when the completion comes before the
    /// close or show failure, `onClosed` at the first of those two.
    void ShowRewarded(std::function<void()> onRewardGranted, std::function<void()> onClosed);
    /// Shows the banner view, making it first when needed.
    void ShowBanner();
    /// Hides the banner view if it exists.
    void HideBanner();
    /// Releases the banner view; the next ShowBanner makes a new one.
    void DestroyBanner();
    /// Stores the position and moves the banner view there if it exists.
    void SetBannerPosition(ScreenPosition position);
    /// Shows the medium-rectangle view (writes "MREC VIEW CALLED" first).
    void ShowMrec();
    /// Hides the medium-rectangle view if it exists.
    void HideMrec();
    void DestroyMrec();
    void SetMrecPosition(ScreenPosition position);
    /// The SDK's interstitial interval counts again from now.
    void RestartInterstitialInterval();
    /// Nothing while not initialised.
    void EnableAdType(AdType adType);
    void DisableAdType(AdType adType);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    struct Relay;

    void Initialize();
    void OnSdkInitialized(const packages::ad_mediation::InitResult& config);
    void SubscribeInterstitialEvents();
    void SubscribeRewardedEvents();
    void UnsubscribeInterstitialEvents();
    void UnsubscribeRewardedEvents();
    void PreloadAds();
    void MakeBannerView();
    void MakeMrecView();

    // The handlers; each writes one log line.
    void OnBannerLoaded(AdView& view);
    void OnBannerClicked(AdView& view);
    void OnBannerFailed(AdView& view, const packages::ad_mediation::AdError& error);
    void OnMrecLoaded(AdView& view);
    void OnMrecClicked(AdView& view);
    void OnMrecFailed(AdView& view, const packages::ad_mediation::AdError& error);
    void OnInterstitialLoaded();
    void OnInterstitialFailedToLoad(const packages::ad_mediation::AdError& error);
    void OnInterstitialShown();
    void OnInterstitialClicked();
    void OnInterstitialFailedToShow(const std::string& error);
    void OnInterstitialClosed();
    void OnRewardedCompleted();
    void OnRewardedLoaded();
    void OnRewardedFailedToLoad(const packages::ad_mediation::AdError& error);
    void OnRewardedShown();
    void OnRewardedClicked();
    void OnRewardedFailedToShow(const std::string& error);
    void OnRewardedClosed();

    /// A handler for the SDK that runs `handler` on this facade, on the main thread.
    template <class... A>
    std::function<void(A...)> OnMain(void (AdManager::*handler)(A...));
    /// Adds a handler to an SDK event and remembers how to remove it again.
    template <class Event, class... A>
    void Subscribe(std::vector<std::function<void()>>& removals, Event& event,
                   void (AdManager::*handler)(A...));
    /// Reads the field, clears it, then calls what was read.
    static void Take(std::function<void()>& callback);

    // ---- run-time state ----
    static inline engine::Handle<AdManager> instance_;
    std::shared_ptr<packages::ad_mediation::MediationManager> _manager;
    std::shared_ptr<AdView> _bannerView;
    std::shared_ptr<AdView> _mrecView;
    bool _isInitialized = false;
    std::function<void()> _onRewardGranted;
    std::function<void()> _onRewardedClosed;
    std::function<void()> _onInterstitialClosed;

    // Bookkeeping for removing handlers (in the order they were added) and for handing
    // reports to the main thread.
    std::vector<std::function<void()>> interstitialRemovals_;
    std::vector<std::function<void()>> rewardedRemovals_;
    struct ViewHandlers {
        packages::ad_mediation::HandlerId loaded = 0, failed = 0, clicked = 0;
    };
    ViewHandlers bannerHandlers_;
    ViewHandlers mrecHandlers_;
    std::shared_ptr<Relay> relay_;
};

} // namespace game
