/*
 * Puts one persistent facade in front of the ad mediation SDK. Initialize builds the manager, and
 * a successful init report subscribes the handlers, preloads the ads and unlocks the show calls.
 * SDK reports pass through OnMain and Relay, so handlers run on the main thread whichever thread
 * reported. Banner and MREC views are made on demand and kept until destroyed, while full-screen
 * ads hold the caller's callbacks until a report uses or drops them. Teardown runs in the opposite
 * direction: handlers, views, relay, then manager.
 */
#include "game/services/AdManager.h"

#include <mutex>
#include <thread>
#include <tuple>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "packages/ad_mediation/AdMediation.h"
#include "packages/ad_mediation/AdView.h"
#include "packages/ad_mediation/MediationManager.h"

namespace game {

using engine::Log;
using packages::ad_mediation::AdError;
using packages::ad_mediation::AdMediation;
using packages::ad_mediation::InitResult;

namespace {

// How a report's argument travels from the SDK's thread to the main thread: by value, and a
// view by shared ownership so that it outlives the hand-over.
template <class T>
struct Carry {
    using Stored = std::decay_t<T>;
    // Copies the argument, because a reference such as const AdError& may be dead by the time
    // queued work runs. A handler taking any other non-const reference than AdView& would change
    // only this copy.
    static Stored Keep(T value) { return Stored(value); }
    static T Use(Stored& value) { return value; }
};

template <>
struct Carry<AdManager::AdView&> {
    using Stored = std::shared_ptr<AdManager::AdView>;
    // Works only for views already owned by a shared_ptr; otherwise shared_from_this throws
    // std::bad_weak_ptr.
    static Stored Keep(AdManager::AdView& view) { return view.shared_from_this(); }
    static AdManager::AdView& Use(Stored& view) { return *view; }
};

} // namespace

/// Hands reports to the main thread: at once when they arrive there, else through the world's
/// queue. Closed when the facade goes, so no report reaches a world that may be gone.
struct AdManager::Relay {
    Relay(engine::World& w, std::thread::id main) : world(&w), mainThread(main) {}

    void Run(std::function<void()> work) {
        // No lock is needed to read world here, since it is written only on this thread. Running
        // the work unlocked also lets a handler destroy the facade: Close can then take the mutex,
        // which is not recursive.
        if (std::this_thread::get_id() == mainThread) {
            if (world) work();
            return;
        }
        // Held across both the test and the post, so Close cannot clear world between them. Once
        // Close has returned, no other thread is still posting.
        std::lock_guard lock(mutex);
        if (world) world->Post(std::move(work));
    }
    void Close() {
        std::lock_guard lock(mutex);
        world = nullptr;
    }

    std::mutex mutex;
    engine::World* world; // written on the main thread, under the lock
    const std::thread::id mainThread;
};

// Wraps a member handler as a callback the SDK may call from any thread. The callback shares
// ownership of the relay, so calling it late is still valid after the facade has gone. relay_ must
// exist before this is called, because its current value is what gets captured.
template <class... A>
std::function<void(A...)> AdManager::OnMain(void (AdManager::*handler)(A...)) {
    return [relay = relay_, self = engine::Handle<AdManager>(this), handler](A... args) {
        relay->Run(
            [self, handler, kept = std::make_tuple(Carry<A>::Keep(std::forward<A>(args))...)]() mutable {
                // Resolved on the main thread: a facade destroyed meanwhile gets nothing.
                if (AdManager* facade = self.Get())
                    std::apply([&](auto&... a) { (facade->*handler)(Carry<A>::Use(a)...); }, kept);
            });
    };
}

// Adds the handler and records how to remove it. The removal refers to the event itself, so it
// must run while the event's owner is alive.
template <class Event, class... A>
void AdManager::Subscribe(std::vector<std::function<void()>>& removals, Event& event,
                          void (AdManager::*handler)(A...)) {
    packages::ad_mediation::HandlerId id = event.Add(OnMain(handler));
    removals.push_back([&event, id] { event.Remove(id); });
}

// Empties the slot before calling, so a callback runs at most once. It may also start another ad
// from inside: the new callback it stores is not wiped afterwards.
void AdManager::Take(std::function<void()>& callback) {
    std::function<void()> taken = std::move(callback);
    callback = nullptr;
    if (taken) taken();
}

AdManager* AdManager::Instance() { return instance_.Get(); }

// ---- lifecycle ----

void AdManager::OnCreate() {
    engine::World& world = GetGameObject().GetWorld();
    // The first live instance wins; a later one destroys its whole object, not just this
    // component, and never replaces instance_.
    if (AdManager* registered = instance_.Get(); registered && registered != this) {
        world.Destroy(GetGameObject());
        return;
    }
    instance_ = this;
    world.KeepAcrossLoads(GetGameObject());
}

void AdManager::OnStart() { Initialize(); }

void AdManager::Initialize() {
    // Must run on the main thread, whose id is stored here. The relay also has to come before the
    // builder, because OnMain captures it for the init listener.
    relay_ = std::make_shared<Relay>(GetGameObject().GetWorld(), std::this_thread::get_id());
    auto& global = AdMediation::Global();
    // Zero or a negative value leaves the SDK's own trial interval untouched.
    if (trialAdFreeSeconds > 0) global.SetTrialAdFreeInterval(trialAdFreeSeconds);
    global.SetInterstitialInterval(interstitialInterval);
    global.SetMutedAdSounds(muteAdSounds);
    // Only the first configured id is used; an empty list passes an empty id on.
    const auto& ids = AdMediation::Settings().managerIds;
    _manager = AdMediation::CreateBuilder()
                   .WithManagerId(ids.empty() ? std::string() : ids[0])
                   .WithInitListener(OnMain(&AdManager::OnSdkInitialized))
                   .Build();
}

void AdManager::OnSdkInitialized(const InitResult& config) {
    // On an error the flag stays false, so the show calls keep returning early until a report
    // without an error arrives.
    if (config.error) {
        Log::Warning("[AdManager] Vemora init error (will retry): " + *config.error);
        return;
    }
    // Set before the show calls below, which refuse to work while it is false.
    _isInitialized = true;
    Log::Info("[AdManager] Vemora initialized. Country: " + config.countryCode +
              " | Consent required: " + (config.consentRequired ? "True" : "False"));
    // Handlers go in before PreloadAds, so reports from the first loads are not missed.
    SubscribeInterstitialEvents();
    SubscribeRewardedEvents();
    PreloadAds();
    if (showBannerOnInit) ShowBanner();
    if (showMrecOnInit) ShowMrec();
}

// Handlers and views go while the manager they came from still exists. An instance that was never
// initialized passes through unharmed, since each step tests for null first.
void AdManager::OnDestroy() {
    UnsubscribeInterstitialEvents();
    UnsubscribeRewardedEvents();
    DestroyBanner();
    DestroyMrec();
    // Closed before the manager is reset, so reports arriving from another thread during its
    // shutdown are dropped.
    if (relay_) relay_->Close();
    // Stops the SDK's delivery thread, if it has one, before the facade's memory goes.
    _manager.reset();
}

// ---- subscriptions ----

void AdManager::SubscribeInterstitialEvents() {
    auto& m = *_manager;
    Subscribe(interstitialRemovals_, m.interstitialLoaded, &AdManager::OnInterstitialLoaded);
    Subscribe(interstitialRemovals_, m.interstitialFailedToLoad, &AdManager::OnInterstitialFailedToLoad);
    Subscribe(interstitialRemovals_, m.interstitialShown, &AdManager::OnInterstitialShown);
    Subscribe(interstitialRemovals_, m.interstitialFailedToShow, &AdManager::OnInterstitialFailedToShow);
    Subscribe(interstitialRemovals_, m.interstitialClicked, &AdManager::OnInterstitialClicked);
    Subscribe(interstitialRemovals_, m.interstitialClosed, &AdManager::OnInterstitialClosed);
}

void AdManager::SubscribeRewardedEvents() {
    auto& m = *_manager;
    Subscribe(rewardedRemovals_, m.rewardedCompleted, &AdManager::OnRewardedCompleted);
    Subscribe(rewardedRemovals_, m.rewardedLoaded, &AdManager::OnRewardedLoaded);
    Subscribe(rewardedRemovals_, m.rewardedFailedToLoad, &AdManager::OnRewardedFailedToLoad);
    Subscribe(rewardedRemovals_, m.rewardedShown, &AdManager::OnRewardedShown);
    Subscribe(rewardedRemovals_, m.rewardedFailedToShow, &AdManager::OnRewardedFailedToShow);
    Subscribe(rewardedRemovals_, m.rewardedClicked, &AdManager::OnRewardedClicked);
    Subscribe(rewardedRemovals_, m.rewardedClosed, &AdManager::OnRewardedClosed);
}

void AdManager::UnsubscribeInterstitialEvents() {
    // The stored removals point into the manager's events and cannot run without it.
    if (!_manager) return;
    for (const auto& remove : interstitialRemovals_)
        remove();
    // Cleared so that a second call removes nothing twice.
    interstitialRemovals_.clear();
}

void AdManager::UnsubscribeRewardedEvents() {
    if (!_manager) return;
    for (const auto& remove : rewardedRemovals_)
        remove();
    rewardedRemovals_.clear();
}

// ---- views ----

void AdManager::MakeBannerView() {
    // Expects bannerSize to have been changed from MediumRectangle already; both callers see to
    // that.
    _bannerView = _manager->CreateAdView(bannerSize);
    _bannerView->SetPosition(bannerPosition);
    // The ids are kept because DestroyBanner needs them to remove exactly these handlers.
    bannerHandlers_.loaded = _bannerView->loaded.Add(OnMain(&AdManager::OnBannerLoaded));
    bannerHandlers_.failed = _bannerView->failed.Add(OnMain(&AdManager::OnBannerFailed));
    bannerHandlers_.clicked = _bannerView->clicked.Add(OnMain(&AdManager::OnBannerClicked));
}

void AdManager::MakeMrecView() {
    _mrecView = _manager->CreateAdView(BannerSize::MediumRectangle);
    _mrecView->SetPosition(mrecPosition);
    mrecHandlers_.loaded = _mrecView->loaded.Add(OnMain(&AdManager::OnMrecLoaded));
    mrecHandlers_.failed = _mrecView->failed.Add(OnMain(&AdManager::OnMrecFailed));
    mrecHandlers_.clicked = _mrecView->clicked.Add(OnMain(&AdManager::OnMrecClicked));
}

void AdManager::PreloadAds() {
    if (!_bannerView) {
        // The replacement is written back to the field, so later views use the adaptive size too.
        if (bannerSize == BannerSize::MediumRectangle) bannerSize = BannerSize::AdaptiveBanner;
        MakeBannerView();
        // Made but kept inactive, so a later ShowBanner only has to activate it.
        _bannerView->SetActive(false);
        Log::Info("[AdManager] Banner pre-warming...");
    }
    if (!_mrecView) {
        MakeMrecView();
        _mrecView->SetActive(false);
        Log::Info("[AdManager] MREC pre-warming...");
    }
    // Full-screen ads have no view here; the manager loads them by type.
    _manager->LoadAd(AdType::Interstitial);
    _manager->LoadAd(AdType::Rewarded);
    Log::Info("[AdManager] Interstitial & Rewarded pre-warming...");
}

void AdManager::ShowBanner() {
    if (!_isInitialized) {
        Log::Warning("[AdManager] Not initialized yet.");
        return;
    }
    // Reached without a view after DestroyBanner, in which case a new one is built from the
    // current size and position.
    if (!_bannerView) {
        if (bannerSize == BannerSize::MediumRectangle) {
            Log::Warning("[AdManager] Use ShowMrec() for MediumRectangle. Falling back to AdaptiveBanner.");
            bannerSize = BannerSize::AdaptiveBanner;
        }
        MakeBannerView();
    }
    _bannerView->SetActive(true);
}

void AdManager::HideBanner() {
    // The view stays alive, so showing it again needs no new one; DestroyBanner is what releases
    // it.
    if (_bannerView) _bannerView->SetActive(false);
}

void AdManager::DestroyBanner() {
    if (!_bannerView) return;
    _bannerView->loaded.Remove(bannerHandlers_.loaded);
    _bannerView->failed.Remove(bannerHandlers_.failed);
    _bannerView->clicked.Remove(bannerHandlers_.clicked);
    _bannerView->Dispose();
    // Drops the facade's share only. A report still queued on the main thread holds its own share
    // through Carry, so its handler still gets a valid object.
    _bannerView.reset();
    bannerHandlers_ = {};
}

void AdManager::SetBannerPosition(ScreenPosition position) {
    // Stored even without a view, so one made later starts at this position.
    bannerPosition = position;
    if (_bannerView) _bannerView->SetPosition(position);
}

void AdManager::ShowMrec() {
    Log::Info("MREC VIEW CALLED");
    if (!_isInitialized) {
        Log::Warning("[AdManager] Not initialized yet.");
        return;
    }
    // Normally made by PreloadAds already; this covers a call after DestroyMrec.
    if (!_mrecView) MakeMrecView();
    _mrecView->SetActive(true);
}

void AdManager::HideMrec() {
    if (_mrecView) _mrecView->SetActive(false);
}

void AdManager::DestroyMrec() {
    if (!_mrecView) return;
    _mrecView->loaded.Remove(mrecHandlers_.loaded);
    _mrecView->failed.Remove(mrecHandlers_.failed);
    _mrecView->clicked.Remove(mrecHandlers_.clicked);
    _mrecView->Dispose();
    _mrecView.reset();
    mrecHandlers_ = {};
}

void AdManager::SetMrecPosition(ScreenPosition position) {
    mrecPosition = position;
    if (_mrecView) _mrecView->SetPosition(position);
}

// ---- full-screen ads ----

void AdManager::ShowInterstitial(std::function<void()> onClosed) {
    if (!_isInitialized) {
        Log::Warning("[AdManager] Not initialized yet.");
        return;
    }
    // Stored before ShowAd, because a report made on the main thread runs its handler at once,
    // possibly inside that call. An earlier callback still waiting is replaced without being
    // called.
    _onInterstitialClosed = std::move(onClosed);
    _manager->ShowAd(AdType::Interstitial);
}

void AdManager::ShowRewarded(std::function<void()> onRewardGranted, std::function<void()> onClosed) {
    if (!_isInitialized) {
        Log::Warning("[AdManager] Not initialized yet.");
        return;
    }
    // Both slots are overwritten on each call, so an empty argument also clears what the previous
    // call left behind.
    _onRewardGranted = std::move(onRewardGranted);
    _onRewardedClosed = std::move(onClosed);
    _manager->ShowAd(AdType::Rewarded);
}

void AdManager::RestartInterstitialInterval() { AdMediation::Global().RestartInterstitialInterval(); }

void AdManager::EnableAdType(AdType adType) {
    // Before initialization the request is ignored without a log line and is not remembered.
    if (!_isInitialized) return;
    _manager->EnableAdType(adType);
    Log::Info("[AdManager] " + std::string(packages::ad_mediation::AdTypeName(adType)) + " ads enabled.");
}

void AdManager::DisableAdType(AdType adType) {
    if (!_isInitialized) return;
    _manager->DisableAdType(adType);
    Log::Info("[AdManager] " + std::string(packages::ad_mediation::AdTypeName(adType)) + " ads disabled.");
}

// ---- queries ----

bool AdManager::IsInterstitialReady() const {
    // The flag is tested first, so the manager is not touched before initialization has succeeded.
    return _isInitialized && _manager->IsAdReady(AdType::Interstitial);
}
bool AdManager::IsRewardedReady() const { return _isInitialized && _manager->IsAdReady(AdType::Rewarded); }
// Depends on the view alone: false until one is made and again after DestroyBanner.
bool AdManager::IsBannerReady() const { return _bannerView && _bannerView->IsReady(); }
bool AdManager::IsMrecReady() const { return _mrecView && _mrecView->IsReady(); }
std::string AdManager::GetPluginVersion() const { return "4.6.6"; }
std::string AdManager::GetSDKVersion() const { return std::string(AdMediation::Version()); }

// ---- handlers ----

void AdManager::OnBannerLoaded(AdView&) { Log::Info("[AdManager] Banner loaded."); }
void AdManager::OnBannerClicked(AdView&) { Log::Info("[AdManager] Banner clicked."); }
void AdManager::OnBannerFailed(AdView&, const AdError& error) {
    Log::Warning("[AdManager] Banner failed: " + error.message);
}
void AdManager::OnMrecLoaded(AdView&) { Log::Info("[AdManager] MREC loaded."); }
void AdManager::OnMrecClicked(AdView&) { Log::Info("[AdManager] MREC clicked."); }
void AdManager::OnMrecFailed(AdView&, const AdError& error) {
    Log::Warning("[AdManager] MREC failed: " + error.message);
}

void AdManager::OnInterstitialLoaded() { Log::Info("[AdManager] Interstitial loaded."); }
void AdManager::OnInterstitialFailedToLoad(const AdError& error) {
    Log::Warning("[AdManager] Interstitial failed to load: " + error.message);
}
void AdManager::OnInterstitialShown() { Log::Info("[AdManager] Interstitial shown."); }
void AdManager::OnInterstitialClicked() { Log::Info("[AdManager] Interstitial clicked."); }
void AdManager::OnInterstitialFailedToShow(const std::string& error) {
    Log::Error("[AdManager] Interstitial failed to show: " + error);
    // A failed show also runs the closing callback, so a caller waiting to resume the game goes on
    // either way.
    Take(_onInterstitialClosed);
}
void AdManager::OnInterstitialClosed() {
    Log::Info("[AdManager] Interstitial closed.");
    Take(_onInterstitialClosed);
}

void AdManager::OnRewardedCompleted() {
    Log::Info("[AdManager] Rewarded completed - granting reward.");
    // Paid on completion rather than on closing, and once only, since Take empties the slot.
    Take(_onRewardGranted);
}
void AdManager::OnRewardedLoaded() { Log::Info("[AdManager] Rewarded loaded."); }
void AdManager::OnRewardedFailedToLoad(const AdError& error) {
    Log::Warning("[AdManager] Rewarded failed to load: " + error.message);
}
void AdManager::OnRewardedShown() { Log::Info("[AdManager] Rewarded shown."); }
void AdManager::OnRewardedClicked() { Log::Info("[AdManager] Rewarded clicked."); }
void AdManager::OnRewardedFailedToShow(const std::string& error) {
    Log::Error("[AdManager] Rewarded failed to show: " + error);
    // The reward is dropped before the closing callback runs, because that callback may call
    // ShowRewarded and store a new one.
    _onRewardGranted = nullptr;
    Take(_onRewardedClosed);
}
void AdManager::OnRewardedClosed() {
    Log::Info("[AdManager] Rewarded closed.");
    // An ad closed without completion pays nothing: the grant is discarded and only the closing
    // callback runs. Completion therefore has to be handled before this report for the reward to
    // be paid.
    _onRewardGranted = nullptr;
    Take(_onRewardedClosed);
}

} // namespace game
