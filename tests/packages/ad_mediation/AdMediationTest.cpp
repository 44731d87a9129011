// The ad-mediation SDK stand-in: initialisation, full-screen ads, the interval and trial rules,
// views, ad types and where reports are delivered. Time is the engine's: the world is stepped
// at 1/60 s, so 0.5 s is frame 30.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "game/GameTypes.h"
#include "packages/ad_mediation/AdMediation.h"

using namespace packages::ad_mediation;
using engine::World;
using Journal = std::vector<std::string>;

namespace {

// Drives the ad SDK by stepping a world and compares what its listeners heard with an expected
// journal. The fixture resets the SDK's static state and installs quick settings; Build() creates
// the manager and hooks its events, and each report passes through Hear(), which stores the text
// and the delivering thread under a lock. RunUntil() and Run() advance the SDK clock, and Take()
// empties the journal, so a test usually runs, takes and compares. Table tests repeat this for
// each case with a fresh Reset, which puts the clock back to 0. The last two tests work without
// the fixture and load the settings through the asset database.
constexpr double kFrame = 1.0 / 60.0;

class AdSdk : public ::testing::Test {
protected:
    // The settings member is initialised before this body runs, so it can be handed over here. The
    // SDK is given the shared object, and several tests change it through `settings` before they
    // call Build().
    AdSdk() {
        AdMediation::Reset();
        AdMediation::UseSettings(settings);
    }

    /// Quick timings: initialisation at 0.5 s, loads of 0.25 s, ads of 1 s.
    static std::shared_ptr<AdMediationSettings> BaseSettings() {
        // Returns a new object on every call, so a table case can change its copy without
        // affecting the next one. With these delays, a test that runs to 1.0 s is past
        // initialisation.
        auto s = std::make_shared<AdMediationSettings>();
        s->managerIds = {"test"};
        s->initDelaySeconds = 0.5f;
        s->loadDelaySeconds = 0.25f;
        s->adDurationSeconds = 1.0f;
        s->countryCode = "NL";
        return s;
    }
    ~AdSdk() override {
        // Dropped here while the mutex and the journal still exist, because the listeners write to
        // both. Members are destroyed in reverse order, so the manager would otherwise outlive
        // them.
        manager.reset();
        AdMediation::Reset();
    }

    /// Builds the manager and records every report it delivers.
    MediationManager& Build(std::string id = "test") {
        // The fixture keeps the manager alive; the returned reference is valid only until
        // `manager` is reset or replaced by another Build().
        manager = AdMediation::CreateBuilder()
                      .WithManagerId(std::move(id))
                      .WithInitListener([this](const InitResult& r) {
                          // A success reads "init NL" or "init NL consent", a failure "init error:
                          // timeout", so one string covers the outcome, the country and the
                          // consent flag.
                          Hear(r.error ? "init error: " + *r.error
                                       : "init " + r.countryCode + (r.consentRequired ? " consent" : ""));
                      })
                      .Build();
        MediationManager& m = *manager;
        // Hooked after the manager is built. No report is missed by this, since reports are
        // delivered during a later world step and not inside a call.
        Listen(m.interstitialLoaded, "interstitial loaded");
        Listen(m.interstitialFailedToLoad, "interstitial failed to load");
        Listen(m.interstitialShown, "interstitial shown");
        Listen(m.interstitialFailedToShow, "interstitial failed to show");
        Listen(m.interstitialClicked, "interstitial clicked");
        Listen(m.interstitialClosed, "interstitial closed");
        Listen(m.rewardedCompleted, "rewarded completed");
        Listen(m.rewardedLoaded, "rewarded loaded");
        Listen(m.rewardedFailedToLoad, "rewarded failed to load");
        Listen(m.rewardedShown, "rewarded shown");
        Listen(m.rewardedFailedToShow, "rewarded failed to show");
        Listen(m.rewardedClicked, "rewarded clicked");
        Listen(m.rewardedClosed, "rewarded closed");
        return m;
    }

    // Must be called right after the view is created, before the world steps past its load delay,
    // or the first loaded or failed report goes unheard.
    void ListenToView(AdView& view, const std::string& name) {
        view.loaded.Add([this, name](AdView&) { Hear(name + " loaded"); });
        view.failed.Add([this, name](AdView&, const AdError& e) { Hear(name + " failed: " + e.message); });
        view.clicked.Add([this, name](AdView&) { Hear(name + " clicked"); });
    }

    /// Steps frames until the SDK clock reaches `seconds`, waiting for the delivery thread after each.
    void RunUntil(double seconds) {
        // Sums of 1/60 carry rounding errors; the tolerance keeps a clock that is a hair short of
        // the target from costing an extra frame. The loop ends only because a step moves the SDK
        // clock, so the tests build a manager first.
        while (AdMediation::Now() < seconds - 1e-6) {
            world.Step(kFrame);
            if (manager) {
                // A failed assertion leaves only this function, and the calling test carries on
                // with its next line.
                ASSERT_TRUE(manager->WaitForDeliveries());
            }
        }
    }
    // Relative to the current clock and rounded up to whole frames: Run(0.1) steps 6 frames and
    // Run(0.25) steps 15.
    void Run(double seconds) { RunUntil(AdMediation::Now() + seconds); }

    /// What was heard since the last Take.
    Journal Take() {
        // Swaps the journal out under the lock, so a report arriving at that moment lands either
        // in this result or in the next. The thread list is not emptied.
        std::lock_guard lock(mutex);
        Journal taken;
        taken.swap(heard);
        return taken;
    }

    // Declared first, so it is destroyed after all the other members.
    World world;
    std::shared_ptr<AdMediationSettings> settings = BaseSettings();
    std::shared_ptr<MediationManager> manager;
    std::mutex mutex; // reports may arrive on the SDK's thread
    Journal heard;
    // One entry per report in order of arrival, kept for the whole test even when Take() empties
    // the journal.
    std::vector<std::thread::id> threads;

private:
    // Runs on whichever thread delivers the report, which is why the id is read here and not in
    // the test.
    void Hear(std::string what) {
        std::lock_guard lock(mutex);
        heard.push_back(std::move(what));
        threads.push_back(std::this_thread::get_id());
    }
    // The lambda holds its own copy of the name, because it is called long after this function has
    // returned.
    void Listen(SdkEvent<>& e, std::string name) {
        e.Add([this, name] { Hear(name); });
    }
    template <class A>
    void Listen(SdkEvent<A>& e, std::string name) {
        // Chosen at compile time, since an AdError cannot be joined to a string as it is. An error
        // adds its message, as in "interstitial failed to load: no fill"; other details are
        // appended directly.
        e.Add([this, name](A detail) {
            if constexpr (std::is_same_v<std::decay_t<A>, AdError>)
                Hear(name + ": " + detail.message);
            else
                Hear(name + ": " + detail);
        });
    }
};

// ---- initialisation ----

TEST_F(AdSdk, InitialisationReportsArriveAfterTheirDelays) {
    struct Case {
        const char* name;
        int failures;
        const char* error;
        const char* managerId;
        bool consent;
        double runFor;
        // (time by which it must have arrived, report); nothing arrives earlier than listed.
        std::vector<std::pair<double, std::string>> expected;
        bool initialised;
    };
    // Retries are counted from the failed report: 0.5 s plus the 2 s retry time gives 2.5 s, then
    // 4.5 s, with no second init delay added. The unknown id runs to 5.0 s, past both of those
    // times, so a retry would be noticed.
    const Case cases[] = {
        {"a first attempt succeeds after the init delay with country and consent",
         0,
         "",
         "test",
         true,
         1.0,
         {{0.5, "init NL consent"}},
         true},
        {"a failed attempt is reported, retried after the retry time and then succeeds",
         1,
         "timeout",
         "test",
         false,
         3.0,
         {{0.5, "init error: timeout"}, {2.5, "init NL"}},
         true},
        {"a negative failure count fails every attempt",
         -1,
         "offline",
         "test",
         false,
         4.6,
         {{0.5, "init error: offline"}, {2.5, "init error: offline"}, {4.5, "init error: offline"}},
         false},
        {"an unknown manager id fails once and is not retried",
         0,
         "",
         "elsewhere",
         false,
         5.0,
         {{0.5, "init error: unknown manager id 'elsewhere'"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the SDK clock back to 0, so the times in the table are absolute for every case.
        AdMediation::Reset();
        auto s = BaseSettings();
        s->initFailures = c.failures;
        s->initError = c.error;
        s->initRetrySeconds = 2.0f;
        s->consentRequired = c.consent;
        AdMediation::UseSettings(s);
        Build(c.managerId);
        // Checks a window of 0.05 s, three frames, on either side of the due time. A report due at
        // 0.5 s must be absent at 0.45 s and present at 0.55 s.
        for (const auto& [time, report] : c.expected) {
            RunUntil(time - 0.05);
            EXPECT_EQ(Take(), Journal{}) << "nothing before " << time << " s";
            RunUntil(time + 0.05);
            EXPECT_EQ(Take(), Journal{report});
        }
        // For the endless failures this stops at 4.6 s, well before the next attempt would be due
        // at 6.5 s.
        RunUntil(c.runFor);
        EXPECT_EQ(Take(), Journal{}) << "no further report";
        EXPECT_EQ(manager->IsInitialized(), c.initialised);
        manager.reset();
    }
}

// ---- full-screen ads ----

TEST_F(AdSdk, FullScreenAdsReportInTheRealOrder) {
    struct Case {
        const char* name;
        std::function<void(AdMediationSettings&)> configure;
        std::function<void(MediationManager&)> requests; // made 1 s in, once initialised
        Journal expected;
    };
    // Times behind the first case: the load is asked for at 1.0 s and done at 1.25 s, the show
    // starts at 1.5 s, the ad closes at 2.5 s and the next load is done at 2.75 s. A click falls
    // at 2.0 s. The run ends at 3.5 s, so an extra report would still be caught.
    const Case cases[] = {
        {"an interstitial loads, shows, closes and loads the next one",
         [](AdMediationSettings&) {},
         [](MediationManager& m) { m.LoadAd(AdType::Interstitial); },
         {"interstitial loaded", "interstitial shown", "interstitial closed", "interstitial loaded"}},
        {"a viewer who clicks adds the click half-way through",
         [](AdMediationSettings& s) { s.viewerClicks = true; },
         [](MediationManager& m) { m.LoadAd(AdType::Interstitial); },
         {"interstitial loaded", "interstitial shown", "interstitial clicked", "interstitial closed",
          "interstitial loaded"}},
        {"a rewarded ad reports the reward before the close",
         [](AdMediationSettings&) {},
         [](MediationManager& m) { m.LoadAd(AdType::Rewarded); },
         {"rewarded loaded", "rewarded shown", "rewarded completed", "rewarded closed", "rewarded loaded"}},
        {"a rewarded ad can report the reward after the close",
         [](AdMediationSettings& s) { s.rewardTiming = RewardTiming::AfterClose; },
         [](MediationManager& m) { m.LoadAd(AdType::Rewarded); },
         {"rewarded loaded", "rewarded shown", "rewarded closed", "rewarded completed", "rewarded loaded"}},
        {"a rewarded ad closed early reports no reward",
         [](AdMediationSettings& s) { s.rewardTiming = RewardTiming::Never; },
         [](MediationManager& m) { m.LoadAd(AdType::Rewarded); },
         {"rewarded loaded", "rewarded shown", "rewarded closed", "rewarded loaded"}},
        {"a load error fails the load, and the show that follows tries to load again",
         [](AdMediationSettings& s) { s.interstitialLoadError = "no fill"; },
         [](MediationManager& m) { m.LoadAd(AdType::Interstitial); },
         {"interstitial failed to load: no fill", "interstitial failed to show: no ad is loaded",
          "interstitial failed to load: no fill"}},
        {"a show error fails the show and loads the next ad",
         [](AdMediationSettings& s) { s.rewardedShowError = "player crashed"; },
         [](MediationManager& m) { m.LoadAd(AdType::Rewarded); },
         {"rewarded loaded", "rewarded failed to show: player crashed", "rewarded loaded"}},
        {"without a reload after the close the next show finds no ad",
         [](AdMediationSettings& s) { s.autoReload = false; },
         [](MediationManager& m) { m.LoadAd(AdType::Interstitial); },
         {"interstitial loaded", "interstitial shown", "interstitial closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdMediation::Reset();
        auto s = BaseSettings();
        c.configure(*s);
        AdMediation::UseSettings(s);
        MediationManager& m = Build();
        RunUntil(1.0);
        // Drops the init report, which is not part of the expected journals.
        Take();
        c.requests(m);
        // Twice the load delay, so the load has succeeded or failed before the show is requested.
        Run(0.5);
        // The type to show is read from the first expected report: "rewarded loaded" starts with
        // "rewarded" and gives Rewarded, while "interstitial failed to load: no fill" gives
        // Interstitial. Every case therefore needs at least one expected report.
        AdType type = c.expected.front().rfind("rewarded", 0) == 0 ? AdType::Rewarded : AdType::Interstitial;
        m.ShowAd(type);
        Run(2.0);
        EXPECT_EQ(Take(), c.expected);
        manager.reset();
    }
}

TEST_F(AdSdk, ShowRequestsThatCannotBeServedAreReportedAsShowFailures) {
    MediationManager& m = Build();
    // The clock is still at 0 and initialisation takes 0.5 s, so both requests are refused. Each
    // is answered with the failure report of its own kind, a show failure and a load failure.
    m.ShowAd(AdType::Interstitial);
    m.LoadAd(AdType::Rewarded);
    Run(0.1);
    EXPECT_EQ(Take(), (Journal{"interstitial failed to show: the SDK is not initialised",
                               "rewarded failed to load: the SDK is not initialised"}));
    RunUntil(1.0);
    Take();
    m.LoadAd(AdType::Interstitial);
    m.LoadAd(AdType::Rewarded);
    Run(0.5);
    // Both ads are loaded and both shows are requested in the same frame, so the first takes the
    // screen and the second is refused.
    m.ShowAd(AdType::Interstitial);
    m.ShowAd(AdType::Rewarded);
    Run(0.1);
    EXPECT_EQ(Take(), (Journal{"interstitial loaded", "rewarded loaded", "interstitial shown",
                               "rewarded failed to show: another ad is showing"}));
    // The clock is at about 1.6 s, and the interstitial stays up from 1.5 s to 2.5 s. The refused
    // rewarded ad is not used up, as it is ready again at 2.6 s.
    EXPECT_FALSE(m.IsAdReady(AdType::Rewarded)) << "nothing is ready while an ad is on screen";
    Run(1.0);
    EXPECT_TRUE(m.IsAdReady(AdType::Rewarded));
    // Only the ad that was really shown counts as an impression; the refused request leaves no
    // entry.
    ASSERT_EQ(AdMediation::Impressions().size(), 1u);
    EXPECT_EQ(AdMediation::Impressions()[0].type, AdType::Interstitial);
}

TEST_F(AdSdk, TheIntervalAndTheTrialPeriodApplyToEveryInterstitialShowRequest) {
    const std::string shown = "interstitial shown";
    const std::string interval = "interstitial failed to show: the interstitial interval has not passed";
    const std::string trial = "interstitial failed to show: the ad-free trial period is running";
    struct Attempt {
        // Absolute, not relative to the previous attempt. Attempts must be listed in rising order,
        // because RunUntil() cannot go back.
        double at; // SDK clock (s)
        AdType type;
        std::string outcome;
    };
    struct Case {
        const char* name;
        int trialSeconds;
        int intervalSeconds;
        double installAge;
        std::optional<double> restartAt;
        std::vector<Attempt> attempts;
    };
    // With a 10 s interval the show at 2 s passes, as nothing was shown before it, yet after a
    // restart at 1.5 s the interval holds until 11.5 s even without an impression. In the trial
    // case the install is 4 s old at clock 0, so 10 s of trial end at 6 s: 2 s is refused and 7 s
    // is shown.
    const Case cases[] = {
        {"with no interval every show goes through",
         0,
         0,
         0,
         {},
         {{2, AdType::Interstitial, shown}, {4, AdType::Interstitial, shown}}},
        {"an interval of 10 s refuses a show 3 s after an impression and allows one 11 s after",
         0,
         10,
         0,
         {},
         {{2, AdType::Interstitial, shown},
          {5, AdType::Interstitial, interval},
          {13, AdType::Interstitial, shown}}},
        {"a restart makes the interval count from the restart",
         0,
         10,
         0,
         1.5,
         {{5, AdType::Interstitial, interval}, {12, AdType::Interstitial, shown}}},
        {"the trial counts from the install: 4 s old at start, 10 s of trial",
         10,
         0,
         4,
         {},
         {{2, AdType::Interstitial, trial}, {7, AdType::Interstitial, shown}}},
        {"rewarded ads are held to neither rule", 100, 100, 0, {}, {{2, AdType::Rewarded, "rewarded shown"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdMediation::Reset();
        auto s = BaseSettings();
        s->trialAdFreeSeconds = c.trialSeconds;
        s->interstitialIntervalSeconds = c.intervalSeconds;
        s->secondsSinceInstall = c.installAge;
        AdMediation::UseSettings(s);
        MediationManager& m = Build();
        RunUntil(1.0);
        // Both types are loaded at 1.25 s, ahead of the restart at 1.5 s and the earliest attempt
        // at 2 s, so a refusal comes from the rules and not from a missing ad.
        m.LoadAd(AdType::Interstitial);
        m.LoadAd(AdType::Rewarded);
        if (c.restartAt) {
            RunUntil(*c.restartAt);
            AdMediation::Global().RestartInterstitialInterval();
        }
        for (const Attempt& a : c.attempts) {
            RunUntil(a.at);
            // Clears the load and close reports gathered since the last attempt, so the first
            // entry heard next is the answer to this request.
            Take();
            m.ShowAd(a.type);
            Run(0.1);
            Journal heardNow = Take();
            // Needed before front(), which must not be called on an empty journal.
            ASSERT_FALSE(heardNow.empty()) << "at " << a.at << " s";
            EXPECT_EQ(heardNow.front(), a.outcome) << "at " << a.at << " s";
        }
        manager.reset();
    }
}

TEST_F(AdSdk, ImpressionsCarryTheMutedFlagOfTheGlobalSettings) {
    MediationManager& m = Build();
    RunUntil(1.0);
    m.LoadAd(AdType::Rewarded);
    Run(0.5);
    // Changed after the ad has loaded, so the test shows that the flag is not fixed at load time.
    AdMediation::Global().SetMutedAdSounds(true);
    m.ShowAd(AdType::Rewarded);
    Run(0.1);
    ASSERT_EQ(AdMediation::Impressions().size(), 1u);
    EXPECT_TRUE(AdMediation::Impressions()[0].muted);
    EXPECT_EQ(AdMediation::Impressions()[0].type, AdType::Rewarded);
}

TEST_F(AdSdk, GlobalSettingsStartFromTheSettingsAsset) {
    settings->trialAdFreeSeconds = 600;
    settings->interstitialIntervalSeconds = 45;
    settings->mutedAdSounds = true;
    // Installed again after the edits, because the fixture had already handed these settings over
    // with their earlier values. No manager is needed to read the global settings.
    AdMediation::UseSettings(settings);
    EXPECT_EQ(AdMediation::Global().TrialAdFreeInterval(), 600);
    EXPECT_EQ(AdMediation::Global().InterstitialInterval(), 45);
    EXPECT_TRUE(AdMediation::Global().MutedAdSounds());
}

// ---- ad types ----

TEST_F(AdSdk, ADisabledTypeNeitherLoadsNorShowsUntilEnabledAgain) {
    MediationManager& m = Build();
    RunUntil(1.0);
    m.LoadAd(AdType::Interstitial);
    Run(0.5);
    Take();
    // Disabling hides the loaded ad without discarding it: readiness turns false here and true
    // again after enabling, with no second load in between.
    m.DisableAdType(AdType::Interstitial);
    EXPECT_FALSE(m.IsAdTypeEnabled(AdType::Interstitial));
    EXPECT_FALSE(m.IsAdReady(AdType::Interstitial));
    m.ShowAd(AdType::Interstitial);
    Run(0.1);
    EXPECT_EQ(Take(), Journal{"interstitial failed to show: Interstitial ads are disabled"});
    m.EnableAdType(AdType::Interstitial);
    EXPECT_TRUE(m.IsAdReady(AdType::Interstitial)) << "the loaded ad was kept";
    m.ShowAd(AdType::Interstitial);
    Run(0.1);
    EXPECT_EQ(Take(), Journal{"interstitial shown"});
    // The call list records requests as they were made, including the refused show. The
    // IsAdTypeEnabled query does not appear in it.
    EXPECT_EQ(m.Calls(),
              (Journal{"LoadAd Interstitial", "DisableAdType Interstitial", "IsAdReady Interstitial",
                       "ShowAd Interstitial", "EnableAdType Interstitial", "IsAdReady Interstitial",
                       "ShowAd Interstitial"}));
}

// ---- views ----

TEST_F(AdSdk, ViewsLoadByThemselvesAndReportTheirOwnEvents) {
    struct Case {
        const char* name;
        BannerSize size;
        const char* bannerError;
        const char* mrecError;
        bool makeBeforeInit;
        std::string expected;
        bool ready;
    };
    // The leaderboard case sets both errors to different texts, so a mix-up of the two would show
    // in the report. The view made before initialisation gets its failure at 0.25 s, before the
    // init report due at 0.5 s can mix with it.
    const Case cases[] = {
        {"a banner loads after the load delay and is ready", BannerSize::AdaptiveBanner, "", "", false,
         "view loaded", true},
        {"a medium rectangle loads after the load delay", BannerSize::MediumRectangle, "", "", false,
         "view loaded", true},
        {"a banner takes the banner error", BannerSize::Leaderboard, "no banner", "no mrec", false,
         "view failed: no banner", false},
        {"a medium rectangle takes the MREC error", BannerSize::MediumRectangle, "", "no mrec", false,
         "view failed: no mrec", false},
        {"a view made before initialisation fails to load", BannerSize::Banner, "", "", true,
         "view failed: the SDK is not initialised", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdMediation::Reset();
        auto s = BaseSettings();
        s->bannerLoadError = c.bannerError;
        s->mrecLoadError = c.mrecError;
        AdMediation::UseSettings(s);
        MediationManager& m = Build();
        if (!c.makeBeforeInit) RunUntil(1.0);
        Take();
        std::shared_ptr<AdView> view = m.CreateAdView(c.size);
        ListenToView(*view, "view");
        EXPECT_EQ(view->Size(), c.size);
        EXPECT_EQ(view->Position(), ScreenPosition::BottomCenter);
        // Active and ready are separate states: a new view counts as shown although it has nothing
        // loaded yet.
        EXPECT_TRUE(view->IsActive()) << "a new view is shown";
        EXPECT_FALSE(view->IsReady());
        // 12 frames pass here and 18 in total after the next run; the load delay of 0.25 s is 15
        // frames, so the report must fall between the two checks.
        Run(0.2);
        EXPECT_EQ(Take(), Journal{}) << "nothing before the load delay of 0.25 s";
        Run(0.1);
        EXPECT_EQ(Take(), Journal{c.expected});
        EXPECT_EQ(view->IsReady(), c.ready);
        manager.reset();
    }
}

TEST_F(AdSdk, AViewReportsTapsOnlyWhileShownAndReady) {
    MediationManager& m = Build();
    RunUntil(1.0);
    Take();
    std::shared_ptr<AdView> view = m.CreateAdView(BannerSize::Banner);
    ListenToView(*view, "banner");
    // Ignored rather than saved for later: the journal taken after the load holds no click.
    view->Tap();
    Run(0.1);
    EXPECT_EQ(Take(), Journal{}) << "not ready yet";
    // Brings the view to 0.3 s of age, past its load delay, so being hidden is the only reason for
    // the next tap to be ignored.
    Run(0.2);
    view->SetActive(false);
    view->Tap();
    Run(0.1);
    EXPECT_EQ(Take(), Journal{"banner loaded"}) << "a hidden view takes no tap";
    view->SetActive(true);
    view->SetPosition(ScreenPosition::TopRight);
    view->Tap();
    Run(0.1);
    EXPECT_EQ(Take(), Journal{"banner clicked"});
    EXPECT_EQ(view->Position(), ScreenPosition::TopRight);
}

TEST_F(AdSdk, AViewRefreshesAtItsRefreshTimeAndAReleasedViewReportsNothing) {
    // Changed in the shared settings object before Build(), without installing it again.
    settings->viewRefreshSeconds = 1.0f;
    MediationManager& m = Build();
    RunUntil(1.0);
    Take();
    std::shared_ptr<AdView> view = m.CreateAdView(BannerSize::Banner);
    ListenToView(*view, "banner");
    Run(0.3);
    EXPECT_EQ(Take(), Journal{"banner loaded"});
    // The view loaded at 0.25 s of its life and refreshes at 1.25 s. This run ends at 1.3 s, so
    // the refresh reports at once, without another load delay.
    Run(1.0);
    EXPECT_EQ(Take(), Journal{"banner loaded"}) << "refreshed 1 s after the load";
    ASSERT_EQ(m.Views().size(), 1u);
    // Disposing also removes the listeners and takes the view out of the manager's list, while
    // ViewsMade() still counts it.
    view->Dispose();
    EXPECT_TRUE(view->IsDisposed());
    EXPECT_FALSE(view->IsActive());
    EXPECT_FALSE(view->IsReady());
    EXPECT_EQ(view->loaded.Count(), 0u);
    EXPECT_TRUE(m.Views().empty());
    // Long enough to pass the next refresh time, at 2.25 s of the view's life, so a refresh that
    // was still running would be heard.
    Run(2.0);
    EXPECT_EQ(Take(), Journal{});
    EXPECT_EQ(m.ViewsMade(), 1);
}

// ---- debugging, delivery ----

TEST_F(AdSdk, AnInjectedReportIsDeliveredAtTheNextStepWithoutChangingState) {
    MediationManager& m = Build();
    RunUntil(1.0);
    Take();
    m.InjectReport(AdReport::RewardedFailedToShow, "injected");
    m.InjectReport(AdReport::InterstitialLoaded);
    EXPECT_EQ(Take(), Journal{}) << "never inside the call";
    // Exactly one frame. Both reports come out in the order they were injected.
    Run(kFrame);
    EXPECT_EQ(Take(), (Journal{"rewarded failed to show: injected", "interstitial loaded"}));
    // The injected "loaded" report reached the listeners, but no ad was loaded by it.
    EXPECT_FALSE(m.IsAdReady(AdType::Interstitial));
}

TEST_F(AdSdk, WithAThreadOfItsOwnTheSdkDeliversEveryReportThereInOrder) {
    settings->deliverOnOwnThread = true;
    MediationManager& m = Build();
    // A default-constructed id stands for no thread, so the two checks together prove that a
    // separate thread exists.
    EXPECT_NE(m.DeliveryThreadId(), std::thread::id());
    EXPECT_NE(m.DeliveryThreadId(), std::this_thread::get_id());
    RunUntil(1.0);
    m.LoadAd(AdType::Interstitial);
    Run(0.5);
    m.ShowAd(AdType::Interstitial);
    Run(2.0);
    EXPECT_EQ(Take(), (Journal{"init NL", "interstitial loaded", "interstitial shown", "interstitial closed",
                               "interstitial loaded"}));
    // Read without the lock, which works because RunUntil() waited for the deliveries after its
    // last step. The list still includes the init report, so that one is checked too.
    for (std::thread::id t : threads)
        EXPECT_EQ(t, m.DeliveryThreadId());
}

TEST_F(AdSdk, InlineDeliveryRunsReportsOnTheMainThreadDuringTheFrame) {
    MediationManager& m = Build();
    // With inline delivery there is no thread to name, and the id is the default one.
    EXPECT_EQ(m.DeliveryThreadId(), std::thread::id());
    RunUntil(1.0);
    EXPECT_EQ(Take(), Journal{"init NL"});
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
}

TEST_F(AdSdk, AResetRetiresTheClockOfTheEarlierEpoch) {
    Build();
    // Stops before initialisation, leaving the first manager's clock object in the world with work
    // still pending.
    RunUntil(0.2);
    manager.reset();
    AdMediation::Reset();
    world.Step(kFrame);
    EXPECT_EQ(AdMediation::Now(), 0.0) << "the old clock no longer advances the SDK";
    // The stale clock object removes itself through the world's steps: after the first it no
    // longer moves the time, and after this second one it can no longer be found.
    world.Step(kFrame);
    EXPECT_EQ(world.FindObject("AdMediationClock"), nullptr);
}

// ---- the settings asset ----

TEST(AdSdkSettings, TheShippedSettingsAssetLoads) {
    game::RegisterGameTypes();
    // ctest names the source folder; run by hand, this file's place does.
    const char* source = std::getenv("DELIVERY_SOURCE_DIR");
    // Going three folders up from the folder of this source leads to the one that holds both tests
    // and assets.
    std::filesystem::path root =
        source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / "../../..";
    engine::AssetDatabase::SetRoot(root / "assets");
    // Comes after the new root is set, so the settings read next are loaded from there and not
    // left over from an earlier test.
    AdMediation::Reset();
    // Starts before Settings() is called, because a warning about the asset would be logged during
    // that call.
    engine::LogCapture log;
    const AdMediationSettings& s = AdMediation::Settings();
    EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty());
    EXPECT_EQ(s.managerIds, Journal{"delivery-main"});
    EXPECT_EQ(s.path, "data/ads/AdMediationSettings.json");
    AdMediation::Reset();
    engine::AssetDatabase::Clear();
}

TEST(AdSdkSettings, MissingSettingsFallBackToTheDefaultsWithAWarning) {
    game::RegisterGameTypes();
    engine::AssetDatabase::SetRoot("/nonexistent-assets");
    // Forgets settings loaded earlier; otherwise the missing folder would not be noticed.
    AdMediation::Reset();
    engine::LogCapture log;
    // The default id "main" differs from the fixture's "test" and the shipped "delivery-main", so
    // the value shows which settings are in use.
    EXPECT_EQ(AdMediation::Settings().managerIds, Journal{"main"});
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 1u);
    AdMediation::Reset();
    // Points the asset database away from the missing folder again, for tests that run later in
    // the same process.
    engine::AssetDatabase::SetRoot("assets");
}

} // namespace
