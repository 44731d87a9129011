/*
 * Runs a simulated ad network on a timeline of delayed actions. Requests check and change the
 * manager's state at once, then schedule their outcome. As the clock moves, Advance runs each due
 * action, which updates state and hands its report to the delivery object through Emit or
 * EmitView. Ads load and show only after the chain of attempts begun by Start has set
 * initialized_. Interstitial and rewarded ads keep separate load state but share one flag for the
 * ad on screen.
 */
#include "packages/ad_mediation/MediationManager.h"

#include <algorithm>
#include <tuple>

#include "packages/ad_mediation/AdMediation.h"
#include "packages/ad_mediation/ReportDelivery.h"

namespace packages::ad_mediation {

namespace {
constexpr double kDueSlack = 1e-9; // s: frame times are floats summed into a double clock
}

// delivery_ reads settings_, not the parameter, which has been moved from by then. This works
// because settings_ is declared before delivery_ in the class. The settings must not be null.
MediationManager::MediationManager(std::string managerId, std::function<void(const InitResult&)> listener,
                                   std::shared_ptr<const AdMediationSettings> settings)
    : managerId_(std::move(managerId)), listener_(std::move(listener)), settings_(std::move(settings)),
      delivery_(std::make_unique<ReportDelivery>(settings_->deliverOnOwnThread)) {}

// Defined here because the header only forward-declares ReportDelivery, and unique_ptr needs the
// full type to delete it. Actions still in the timeline are dropped without running.
MediationManager::~MediationManager() {
    // The delivery thread goes first: no report runs while the rest is torn down.
    delivery_.reset();
}

// ---- initialisation ----

void MediationManager::Start() {
    // Timeline actions capture a bare this: the timeline is a member, so they go when the manager
    // goes.
    Schedule(settings_->initDelaySeconds, [this] { Attempt(0); });
}

// Attempts count from 0. With initFailures 2, a delay of 1 s and a retry time of 5 s, attempts 0
// and 1 fail at 1 s and 6 s, and attempt 2 succeeds at 11 s.
void MediationManager::Attempt(int attempt) {
    InitResult result;
    const auto& ids = settings_->managerIds;
    if (std::find(ids.begin(), ids.end(), managerId_) == ids.end()) {
        // An unknown id is final: it is reported once, no retry is scheduled and the manager stays
        // uninitialised.
        result.error = "unknown manager id '" + managerId_ + "'";
    } else if (settings_->initFailures < 0 || attempt < settings_->initFailures) {
        result.error = settings_->initError.empty() ? "initialisation failed" : settings_->initError;
        Schedule(settings_->initRetrySeconds, [this, attempt] { Attempt(attempt + 1); });
    } else {
        // Set before the report goes out, so a listener that runs inline can already load ads.
        initialized_ = true;
        result.countryCode = settings_->countryCode;
        result.consentRequired = settings_->consentRequired;
    }
    // The closure owns copies of the listener and the result, so it needs nothing from the manager
    // when it runs on another thread.
    if (listener_) delivery_->Deliver([listener = listener_, result] { listener(result); });
}

// ---- the timeline ----

void MediationManager::Schedule(double delay, std::function<void()> action) {
    // A negative delay counts as 0. The running number in the key keeps actions with equal due
    // times in the order they were scheduled; ShowAd relies on this.
    double due = AdMediation::Now() + std::max(0.0, delay);
    timeline_.emplace(std::make_pair(due, ++scheduled_), std::move(action));
}

void MediationManager::Advance(double now) {
    // One at a time: an action may schedule more, also for now.
    while (!timeline_.empty() && timeline_.begin()->first.first <= now + kDueSlack) {
        // Taken out before the call, because the action may put a new entry at the front. An
        // action due at 1.0 can run at 0.9999999995 through the slack; anything it schedules with
        // delay 0 then sorts ahead of 1.0.
        auto action = std::move(timeline_.begin()->second);
        timeline_.erase(timeline_.begin());
        action();
    }
}

// Handlers and values are captured when the report is made, since delivery may happen later and on
// another thread. Values are held by value, even where the event passes references.
template <class... A, class... V>
void MediationManager::Emit(const SdkEvent<A...>& event, V... values) {
    delivery_->Deliver([handlers = event.Snapshot(), args = std::make_tuple(std::move(values)...)] {
        for (const auto& h : handlers)
            std::apply(h, args);
    });
}

template <class... A, class... V>
void MediationManager::EmitView(const SdkEvent<AdView&, A...>& event, const std::shared_ptr<AdView>& view,
                                V... values) {
    // The closure shares ownership of the view, so the reference given to the handlers stays
    // valid. Disposal is checked at delivery, which drops reports queued before Dispose.
    delivery_->Deliver([handlers = event.Snapshot(), view, args = std::make_tuple(std::move(values)...)] {
        if (view->disposed_) return;
        for (const auto& h : handlers)
            std::apply([&](const auto&... a) { h(*view, a...); }, args);
    });
}

// ---- full-screen ads ----

MediationManager::FullScreen* MediationManager::StateOf(AdType type) {
    // Only these two types have load state. For the others callers get null and do nothing, or
    // report them as enabled.
    if (type == AdType::Interstitial) return &interstitial_;
    if (type == AdType::Rewarded) return &rewarded_;
    return nullptr;
}

const MediationManager::FullScreen* MediationManager::StateOf(AdType type) const {
    return const_cast<MediationManager*>(this)->StateOf(type);
}

void MediationManager::LoadAd(AdType type) {
    Note("LoadAd " + std::string(AdTypeName(type)));
    FullScreen* s = StateOf(type);
    if (!s) return;
    const bool interstitial = type == AdType::Interstitial;
    // Even an immediate failure goes through the timeline, so the caller never hears it inside its
    // own request.
    auto fail = [this, interstitial](AdError error) {
        Schedule(0, [this, interstitial, error] {
            Emit(interstitial ? interstitialFailedToLoad : rewardedFailedToLoad, error);
        });
    };
    if (!initialized_) return fail({kNotInitialized, "the SDK is not initialised"});
    if (!s->enabled) return fail({kAdTypeDisabled, std::string(AdTypeName(type)) + " ads are disabled"});
    // No second report comes for this request; a load in progress reports once for all its
    // callers.
    if (s->loaded || s->loading) return;
    s->loading = true;
    Schedule(settings_->loadDelaySeconds, [this, type] { FinishLoad(type); });
}

void MediationManager::FinishLoad(AdType type) {
    FullScreen* s = StateOf(type);
    // Cleared on failure too, or no later LoadAd could start. A failed load is not retried from
    // here.
    s->loading = false;
    const bool interstitial = type == AdType::Interstitial;
    const std::string& error = interstitial ? settings_->interstitialLoadError : settings_->rewardedLoadError;
    if (!error.empty()) {
        Emit(interstitial ? interstitialFailedToLoad : rewardedFailedToLoad, AdError{kNoFill, error});
        return;
    }
    // Set before the report, so an inline handler can show the ad straight away.
    s->loaded = true;
    Emit(interstitial ? interstitialLoaded : rewardedLoaded);
}

// Leaves out the interstitial interval and the trial period, so ShowAd can still refuse an
// interstitial that is ready here.
bool MediationManager::IsAdReady(AdType type) const {
    Note("IsAdReady " + std::string(AdTypeName(type)));
    const FullScreen* s = StateOf(type);
    return s && initialized_ && s->enabled && s->loaded && !fullScreenShowing_;
}

void MediationManager::Refuse(AdType type, std::string reason) {
    const bool interstitial = type == AdType::Interstitial;
    Schedule(0, [this, interstitial, reason] {
        Emit(interstitial ? interstitialFailedToShow : rewardedFailedToShow, reason);
    });
}

void MediationManager::ShowAd(AdType type) {
    Note("ShowAd " + std::string(AdTypeName(type)));
    FullScreen* s = StateOf(type);
    if (!s) return;
    // The first check that fails gives the reported reason. All of them come before the loaded ad
    // is used up, so a blocked interstitial keeps its ad for a later request.
    if (!initialized_) return Refuse(type, "the SDK is not initialised");
    if (!s->enabled) return Refuse(type, std::string(AdTypeName(type)) + " ads are disabled");
    if (type == AdType::Interstitial)
        if (auto why = AdMediation::Global().InterstitialBlock(AdMediation::Now())) return Refuse(type, *why);
    if (fullScreenShowing_) return Refuse(type, "another ad is showing");
    if (!s->loaded) {
        Refuse(type, "no ad is loaded");
        if (settings_->autoReload) LoadAd(type);
        return;
    }
    s->loaded = false; // an ad is shown once
    const std::string& showError =
        type == AdType::Interstitial ? settings_->interstitialShowError : settings_->rewardedShowError;
    // The ad is already spent here, so a failed show needs a fresh load as well.
    if (!showError.empty()) {
        Refuse(type, showError);
        if (settings_->autoReload) LoadAd(type);
        return;
    }

    // Set now rather than with the shown report, so a second request in the same frame is refused,
    // whichever type it asks for.
    fullScreenShowing_ = true;
    AdMediation::RecordImpression(type);
    const bool interstitial = type == AdType::Interstitial;
    const double duration = settings_->adDurationSeconds;
    // With a duration of 5 s: shown at the next clock step, clicked at 2.5 s if the viewer clicks,
    // closed at 5 s.
    Schedule(0, [this, interstitial] { Emit(interstitial ? interstitialShown : rewardedShown); });
    if (settings_->viewerClicks)
        Schedule(duration / 2,
                 [this, interstitial] { Emit(interstitial ? interstitialClicked : rewardedClicked); });
    auto reward = [this] { Emit(rewardedCompleted); };
    // The reward and the close fall due at the same time, so the order of these calls alone
    // decides which is reported first. With Never, neither reward line applies.
    if (!interstitial && settings_->rewardTiming == RewardTiming::BeforeClose) Schedule(duration, reward);
    Schedule(duration, [this, type] { Close(type); });
    if (!interstitial && settings_->rewardTiming == RewardTiming::AfterClose) Schedule(duration, reward);
}

void MediationManager::Close(AdType type) {
    // Cleared before the report, so an inline closed handler can show another ad.
    fullScreenShowing_ = false;
    Emit(type == AdType::Interstitial ? interstitialClosed : rewardedClosed);
    // Automatic reloads go through the public request and therefore appear in Calls() too.
    if (settings_->autoReload) LoadAd(type);
}

void MediationManager::EnableAdType(AdType type) {
    Note("EnableAdType " + std::string(AdTypeName(type)));
    if (FullScreen* s = StateOf(type)) s->enabled = true;
}

// A loaded ad is kept and a running load still finishes; the ad becomes available again once the
// type is enabled.
void MediationManager::DisableAdType(AdType type) {
    Note("DisableAdType " + std::string(AdTypeName(type)));
    if (FullScreen* s = StateOf(type)) s->enabled = false;
}

bool MediationManager::IsAdTypeEnabled(AdType type) const {
    const FullScreen* s = StateOf(type);
    return !s || s->enabled;
}

// ---- views ----

std::shared_ptr<AdView> MediationManager::CreateAdView(BannerSize size) {
    Note("CreateAdView " + std::string(BannerSizeName(size)));
    // Uses new because the constructor is private and make_shared cannot reach it.
    std::shared_ptr<AdView> view(new AdView(weak_from_this(), size));
    ++viewsMade_;
    // Held weakly: the caller owns the view, and letting go of it ends its loads.
    views_.push_back(view);
    ScheduleViewLoad(view, settings_->loadDelaySeconds);
    return view;
}

std::vector<std::shared_ptr<AdView>> MediationManager::Views() const {
    std::vector<std::shared_ptr<AdView>> live;
    for (const auto& w : views_)
        if (auto v = w.lock(); v && !v->IsDisposed()) live.push_back(std::move(v));
    return live;
}

void MediationManager::ScheduleViewLoad(std::weak_ptr<AdView> weak, double delay) {
    Schedule(delay, [this, weak] {
        std::shared_ptr<AdView> view = weak.lock();
        if (!view || view->disposed_) return;
        const std::string& error = view->Size() == BannerSize::MediumRectangle ? settings_->mrecLoadError
                                                                               : settings_->bannerLoadError;
        // With the default delays, a view made as the manager starts tries at 0.5 s, before
        // initialisation at 1 s, and fails. Without a refresh time it does not try again.
        if (!initialized_) {
            EmitView(view->failed, view, AdError{kNotInitialized, "the SDK is not initialised"});
        } else if (!error.empty()) {
            EmitView(view->failed, view, AdError{kNoFill, error});
        } else {
            // A later failed refresh leaves this set, so the view still counts as ready.
            view->ready_ = true;
            EmitView(view->loaded, view);
        }
        // Scheduled after failures as well. A load delay of 0.5 s and a refresh of 30 s give loads
        // at about 0.5, 30.5 and 60.5 s.
        if (settings_->viewRefreshSeconds > 0) ScheduleViewLoad(weak, settings_->viewRefreshSeconds);
    });
}

void AdView::Dispose() {
    // Set first, so that reports already waiting for delivery are dropped by EmitView.
    disposed_ = true;
    ready_ = false;
    active_ = false;
    loaded.Clear();
    failed.Clear();
    clicked.Clear();
}

void AdView::Tap() {
    auto manager = manager_.lock();
    if (!manager || disposed_ || !active_ || !ready_) return;
    std::weak_ptr<AdView> weak = weak_from_this();
    // The raw manager pointer is held only by that manager's own timeline. The view is held
    // weakly, so a tap does not keep it alive.
    manager->Schedule(0, [m = manager.get(), weak] {
        if (auto view = weak.lock()) m->EmitView(view->clicked, view);
    });
}

// ---- debugging ----

void MediationManager::InjectReport(AdReport report, std::string detail) {
    // The detail text is used only by the four failure reports; injected load failures carry the
    // kNoFill code.
    Schedule(0, [this, report, detail] {
        switch (report) {
        case AdReport::InterstitialLoaded:
            return Emit(interstitialLoaded);
        case AdReport::InterstitialFailedToLoad:
            return Emit(interstitialFailedToLoad, AdError{kNoFill, detail});
        case AdReport::InterstitialShown:
            return Emit(interstitialShown);
        case AdReport::InterstitialFailedToShow:
            return Emit(interstitialFailedToShow, detail);
        case AdReport::InterstitialClicked:
            return Emit(interstitialClicked);
        case AdReport::InterstitialClosed:
            return Emit(interstitialClosed);
        case AdReport::RewardedCompleted:
            return Emit(rewardedCompleted);
        case AdReport::RewardedLoaded:
            return Emit(rewardedLoaded);
        case AdReport::RewardedFailedToLoad:
            return Emit(rewardedFailedToLoad, AdError{kNoFill, detail});
        case AdReport::RewardedShown:
            return Emit(rewardedShown);
        case AdReport::RewardedFailedToShow:
            return Emit(rewardedFailedToShow, detail);
        case AdReport::RewardedClicked:
            return Emit(rewardedClicked);
        case AdReport::RewardedClosed:
            return Emit(rewardedClosed);
        }
    });
}

// Covers only reports already handed to delivery. Actions still in the timeline do not count, so
// advance the clock first.
bool MediationManager::WaitForDeliveries(std::chrono::milliseconds timeout) {
    return delivery_->WaitIdle(timeout);
}

std::thread::id MediationManager::DeliveryThreadId() const { return delivery_->ThreadId(); }

} // namespace packages::ad_mediation
