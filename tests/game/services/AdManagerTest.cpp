// The ads facade over the ad-mediation SDK stand-in. The SDK initialises at 0.5 s and loads in
// 0.25 s; ads stay on screen 1 s (see ServicesFixture). Expected log lines are the facade's.

#include <gtest/gtest.h>

#include "game/services/AdManager.h"
#include "packages/ad_mediation/AdMediation.h"
#include "tests/game/services/ServicesFixture.h"

using game::AdManager;
using namespace packages::ad_mediation;
using servicestest::Journal;
using servicestest::ServicesTest;

namespace {

// What a success report of the fixture's SDK writes, up to the four loads.
const Journal kInitLines = {
    "I [AdManager] Vemora initialized. Country: US | Consent required: False",
    "I [AdManager] Banner pre-warming...",
    "I [AdManager] MREC pre-warming...",
    "I [AdManager] Interstitial & Rewarded pre-warming...",
    "I [AdManager] Banner loaded.",
    "I [AdManager] MREC loaded.",
    "I [AdManager] Interstitial loaded.",
    "I [AdManager] Rewarded loaded.",
};

// The first journal is taken by value and extended, so a shared constant such as kInitLines can be
// passed without being changed.
Journal Concat(Journal a, const Journal& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Searching backwards from position 0 can match only at the start, which makes this a begins-with
// test: "ShowAd" finds a recorded call whatever ad type follows the name.
bool Called(const MediationManager& m, const std::string& prefix) {
    for (const auto& c : m.Calls())
        if (c.rfind(prefix, 0) == 0) return true;
    return false;
}

// Adds to the services fixture a shortcut to a facade that is ready for use. The tests drive the
// facade, let time pass with Run or Frame, and then compare the log lines, the SDK's call list and
// the state of the views.
class Ads : public ServicesTest {
public:
    /// A facade that has initialised and loaded everything, with the log cleared.
    AdManager& Initialised(const std::function<void(AdManager&)>& configure = {}) {
        // The configure function runs before the first frame, so its values are in place when the
        // facade hands its settings to the SDK at first activation.
        AdManager& ads = MakeFacade(configure);
        // Initialisation at 0.5 s and loading for another 0.25 s are over by 0.75 s, so one second
        // covers both.
        Run(1.0);
        // An EXPECT, because GoogleTest's ASSERT macros cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(ads.IsInitialized());
        // Clears the written lines but not the SDK's call list, which still begins with the calls
        // made during initialisation.
        log.Clear();
        return ads;
    }
};

// ---- while waiting for the SDK ----

TEST_F(Ads, RequestsWhileWaitingAreRefusedAndForgotten) {
    struct Case {
        const char* name;
        std::function<void(AdManager&, Journal&)> request;
        Journal lines; // written by the request
    };
    // Makes a callback that appends a word to the journal. The word is copied in, but the journal
    // is held by reference and must still exist whenever the callback runs.
    auto note = [](Journal& j, std::string what) { return [&j, what] { j.push_back(what); }; };
    const Journal refused = {"W [AdManager] Not initialized yet."};
    const Case cases[] = {
        {"an interstitial with a callback is refused, and the callback never runs, not even after a later "
         "success",
         [&](AdManager& a, Journal& j) { a.ShowInterstitial(note(j, "closed")); }, refused},
        {"a rewarded ad is refused and neither callback ever runs",
         [&](AdManager& a, Journal& j) { a.ShowRewarded(note(j, "reward"), note(j, "closed")); }, refused},
        {"a banner is refused", [](AdManager& a, Journal&) { a.ShowBanner(); }, refused},
        {"an MREC request writes its line first, then is refused",
         [](AdManager& a, Journal&) { a.ShowMrec(); },
         {"I MREC VIEW CALLED", "W [AdManager] Not initialized yet."}},
        {"hiding the MREC before any view exists does nothing and logs nothing",
         [](AdManager& a, Journal&) { a.HideMrec(); },
         {}},
        {"hiding the banner before any view exists does nothing",
         [](AdManager& a, Journal&) { a.HideBanner(); },
         {}},
        {"destroying views that do not exist does nothing",
         [](AdManager& a, Journal&) {
             a.DestroyBanner();
             a.DestroyMrec();
         },
         {}},
        {"enabling an ad type does nothing and logs nothing",
         [](AdManager& a, Journal&) { a.EnableAdType(AdType::Interstitial); },
         {}},
        {"disabling an ad type does nothing and logs nothing",
         [](AdManager& a, Journal&) { a.DisableAdType(AdType::Rewarded); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        AdManager& ads = MakeFacade();
        Frame(); // first activation: the manager exists, initialisation is under way
        Journal journal;
        c.request(ads, journal);
        // Read before any more time passes, so these are the lines of the request itself.
        EXPECT_EQ(Lines(), c.lines);
        // Two seconds go past the success report and the loads. A request that had been queued
        // instead of dropped would show up here.
        Run(2.0);
        EXPECT_EQ(Lines(), Concat(c.lines, kInitLines)) << "the success report adds only its own lines";
        // The callbacks run neither at the refusal nor after the later success, so a caller cannot
        // count on them to continue the game.
        EXPECT_EQ(journal, Journal{});
        EXPECT_TRUE(AdMediation::Impressions().empty());
        // The success report has made both views by now, so a remembered ShowBanner or ShowMrec
        // would leave one of them active.
        for (const auto& view : Views())
            EXPECT_FALSE(view->IsActive()) << "nothing queued a show";
        // The call list shows what reached the SDK, so these checks would catch a late request
        // even if it had left no line in the log.
        EXPECT_FALSE(Called(Manager(), "ShowAd"));
        EXPECT_FALSE(Called(Manager(), "EnableAdType"));
        EXPECT_FALSE(Called(Manager(), "DisableAdType"));
        // Matters for the case that disabled rewarded ads too early: the wish was not kept, and
        // the type is still enabled.
        EXPECT_TRUE(Manager().IsAdTypeEnabled(AdType::Rewarded));
    }
}

TEST_F(Ads, ReadinessIsFalseWhileWaitingWithoutAskingTheSdkAndTheVersionsAnswer) {
    AdManager& ads = MakeFacade();
    Frame();
    EXPECT_FALSE(ads.IsInterstitialReady());
    EXPECT_FALSE(ads.IsRewardedReady());
    EXPECT_FALSE(ads.IsBannerReady()) << "no view exists yet";
    EXPECT_FALSE(ads.IsMrecReady());
    // The facade answers false from its own state while waiting; no IsAdReady call has reached the
    // SDK.
    EXPECT_FALSE(Called(Manager(), "IsAdReady"));
    EXPECT_EQ(ads.GetPluginVersion(), "4.6.6");
    EXPECT_EQ(ads.GetSDKVersion(), "7.3.1");
    // The SDK has reported success, but the loads need another 0.25 s. Being initialised therefore
    // does not mean that an ad is ready, and callers have to ask for both.
    Run(0.5);
    EXPECT_TRUE(ads.IsInitialized());
    EXPECT_FALSE(ads.IsInterstitialReady()) << "initialised, still loading";
    EXPECT_FALSE(ads.IsBannerReady());
    Run(0.5);
    EXPECT_TRUE(ads.IsInterstitialReady());
    EXPECT_TRUE(ads.IsRewardedReady());
    EXPECT_TRUE(ads.IsBannerReady());
    EXPECT_TRUE(ads.IsMrecReady());
}

// ---- initialisation ----

TEST_F(Ads, InitialisationReportsDecideTheFacadesState) {
    struct Case {
        const char* name;
        std::function<void(AdMediationSettings&)> sdk;
        double runFor;
        Journal lines;
        bool initialised;
    };
    const Case cases[] = {
        {"a success report initialises, pre-warms both views and both ad types",
         [](AdMediationSettings& s) {
             s.countryCode = "DE";
             s.consentRequired = true;
         },
         1.0,
         {"I [AdManager] Vemora initialized. Country: DE | Consent required: True",
          "I [AdManager] Banner pre-warming...", "I [AdManager] MREC pre-warming...",
          "I [AdManager] Interstitial & Rewarded pre-warming...", "I [AdManager] Banner loaded.",
          "I [AdManager] MREC loaded.", "I [AdManager] Interstitial loaded.",
          "I [AdManager] Rewarded loaded."},
         true},
        {"no consent needed is written False", [](AdMediationSettings&) {}, 1.0, kInitLines, true},
        {"an error report warns; the success after it initialises as if it were the first",
         [](AdMediationSettings& s) {
             // The attempt at 0.5 s fails and the retry one second later succeeds at 1.5 s. The
             // loads are finished at 1.75 s, within the 2 s run.
             s.initFailures = 1;
             s.initError = "timeout";
             s.initRetrySeconds = 1.0f;
         },
         2.0, Concat({"W [AdManager] Vemora init error (will retry): timeout"}, kInitLines), true},
        {"errors only: a warning per report and the facade keeps waiting",
         [](AdMediationSettings& s) {
             // With -1 no attempt succeeds. Reports come at 0.5, 1.5 and 2.5 s, so a run of 2.7 s
             // holds exactly three warnings and stops before the fourth at 3.5 s.
             s.initFailures = -1;
             s.initError = "offline";
             s.initRetrySeconds = 1.0f;
         },
         2.7,
         {"W [AdManager] Vemora init error (will retry): offline",
          "W [AdManager] Vemora init error (will retry): offline",
          "W [AdManager] Vemora init error (will retry): offline"},
         false},
        {"load failures of the views and both ad types are warnings with the SDK's message, and nothing "
         "reloads",
         [](AdMediationSettings& s) {
             // The four loads fail at 0.75 s. Running on to 3 s leaves more than two seconds in
             // which a reload would have written further lines.
             s.bannerLoadError = "no banner fill";
             s.mrecLoadError = "no mrec fill";
             s.interstitialLoadError = "no interstitial fill";
             s.rewardedLoadError = "no rewarded fill";
         },
         3.0,
         {"I [AdManager] Vemora initialized. Country: US | Consent required: False",
          "I [AdManager] Banner pre-warming...", "I [AdManager] MREC pre-warming...",
          "I [AdManager] Interstitial & Rewarded pre-warming...",
          "W [AdManager] Banner failed: no banner fill", "W [AdManager] MREC failed: no mrec fill",
          "W [AdManager] Interstitial failed to load: no interstitial fill",
          "W [AdManager] Rewarded failed to load: no rewarded fill"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // The SDK settings are changed before the facade exists, so they already hold when
        // initialisation starts.
        c.sdk(*adSettings);
        AdManager& ads = MakeFacade();
        Run(c.runFor);
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(ads.IsInitialized(), c.initialised);
        // Both views are made by the success report, not when the facade is created, so a facade
        // that is still waiting has none.
        EXPECT_EQ(Views().size(), c.initialised ? 2u : 0u);
    }
}

// Counts the handlers after one successful start. A second handler on an event would write its
// line twice, and a missing one would lose the line.
TEST_F(Ads, SuccessAddsOneHandlerToEachSdkEventAndThreeToEachView) {
    Initialised();
    MediationManager& m = Manager();
    // Six interstitial events and seven rewarded ones; the rewarded group has the extra completion
    // event.
    for (std::size_t count :
         {m.interstitialLoaded.Count(), m.interstitialFailedToLoad.Count(), m.interstitialShown.Count(),
          m.interstitialFailedToShow.Count(), m.interstitialClicked.Count(), m.interstitialClosed.Count(),
          m.rewardedCompleted.Count(), m.rewardedLoaded.Count(), m.rewardedFailedToLoad.Count(),
          m.rewardedShown.Count(), m.rewardedFailedToShow.Count(), m.rewardedClicked.Count(),
          m.rewardedClosed.Count()})
        EXPECT_EQ(count, 1u);
    for (const auto& view : Views()) {
        EXPECT_EQ(view->loaded.Count(), 1u);
        EXPECT_EQ(view->failed.Count(), 1u);
        EXPECT_EQ(view->clicked.Count(), 1u);
    }
    // The banner view is made before the MREC view, so Views()[0] is the banner and Views()[1] the
    // MREC. Later tests index the views on the strength of this order.
    EXPECT_EQ(m.Calls(), (Journal{"CreateAdView AdaptiveBanner", "CreateAdView MediumRectangle",
                                  "LoadAd Interstitial", "LoadAd Rewarded"}));
    EXPECT_EQ(m.ManagerId(), "test-manager") << "the first id of the SDK's list";
}

TEST_F(Ads, TheSdkSettingsAreHandedOverAtTheFirstActivation) {
    struct Case {
        const char* name;
        int facadeTrial;
        int interval;
        bool mute;
        int expectedTrial;
    };
    const Case cases[] = {
        {"a trial of 0 leaves the SDK's own trial of 600", 0, 30, false, 600},
        {"a negative trial leaves it too", -5, 30, false, 600},
        {"a trial of 1 is handed over", 1, 30, false, 1},
        {"a trial of 45 is handed over with an interval of 12 and muted sounds", 45, 12, true, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Both start values differ from what the facade hands over, so an overwritten setting can
        // be told from an untouched one.
        adSettings->trialAdFreeSeconds = 600;
        adSettings->interstitialIntervalSeconds = 99;
        MakeFacade([&](AdManager& a) {
            a.trialAdFreeSeconds = c.facadeTrial;
            a.interstitialInterval = c.interval;
            a.muteAdSounds = c.mute;
        });
        EXPECT_EQ(AdMediation::Global().InterstitialInterval(), 99) << "nothing is handed over at creation";
        Frame();
        // The trial is handed over only when it is above zero. A zero or negative trial on the
        // facade leaves the 600 set here, while the interval and the mute flag are passed on in
        // all four cases.
        EXPECT_EQ(AdMediation::Global().TrialAdFreeInterval(), c.expectedTrial);
        EXPECT_EQ(AdMediation::Global().InterstitialInterval(), c.interval);
        EXPECT_EQ(AdMediation::Global().MutedAdSounds(), c.mute);
    }
}

// Reads the fields before any frame has run. Other tests lean on these values: the interval of 30
// s refuses a second interstitial, both views start hidden, and both positions are BottomCenter.
TEST_F(Ads, TheDefaultsOfAFreshFacadeAreTheGameDesignersDefaults) {
    AdManager& ads = MakeFacade();
    EXPECT_EQ(ads.interstitialInterval, 30);
    EXPECT_EQ(ads.trialAdFreeSeconds, 0);
    EXPECT_FALSE(ads.muteAdSounds);
    EXPECT_FALSE(ads.showBannerOnInit);
    EXPECT_EQ(ads.bannerSize, BannerSize::AdaptiveBanner);
    EXPECT_EQ(ads.bannerPosition, ScreenPosition::BottomCenter);
    EXPECT_FALSE(ads.showMrecOnInit);
    EXPECT_EQ(ads.mrecPosition, ScreenPosition::BottomCenter);
}

// ---- banner and MREC ----

TEST_F(Ads, ViewsShownAtInitialisationAreTheOnesTheSettingsAskFor) {
    struct Case {
        const char* name;
        bool banner, mrec;
        int mrecLines;
    };
    const Case cases[] = {
        {"neither: both views are made hidden", false, false, 0},
        {"banner only", true, false, 0},
        {"MREC only, with its line", false, true, 1},
        {"both", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        MakeFacade([&](AdManager& a) {
            a.showBannerOnInit = c.banner;
            a.showMrecOnInit = c.mrec;
        });
        Run(1.0);
        auto views = Views();
        ASSERT_EQ(views.size(), 2u);
        // Both views exist whatever the settings say; the settings decide only whether they are
        // active.
        EXPECT_EQ(views[0]->IsActive(), c.banner);
        EXPECT_EQ(views[1]->IsActive(), c.mrec);
        EXPECT_EQ(log.Count("MREC VIEW CALLED"), c.mrecLines);
        if (c.mrec) {
            Journal lines = Lines();
            EXPECT_EQ(lines[4], "I MREC VIEW CALLED") << "after the three pre-warming lines";
        }
    }
}

// Covers the two places where a banner view is made, the pre-load and ShowBanner. Both swap a
// medium rectangle for an adaptive banner and keep other sizes, but ShowBanner is the one that
// warns.
TEST_F(Ads, AMediumRectangleBannerSizeFallsBackToAnAdaptiveBanner) {
    struct Case {
        const char* name;
        BannerSize size;
        bool madeByShowBanner; // else by the pre-load
        BannerSize expected;
        Journal lines;
    };
    const Journal warning = {
        "W [AdManager] Use ShowMrec() for MediumRectangle. Falling back to AdaptiveBanner."};
    const Case cases[] = {
        {"the pre-load replaces it silently",
         BannerSize::MediumRectangle,
         false,
         BannerSize::AdaptiveBanner,
         {}},
        {"ShowBanner replaces it with a warning", BannerSize::MediumRectangle, true,
         BannerSize::AdaptiveBanner, warning},
        {"the pre-load keeps a leaderboard", BannerSize::Leaderboard, false, BannerSize::Leaderboard, {}},
        {"ShowBanner keeps a thin banner", BannerSize::ThinBanner, true, BannerSize::ThinBanner, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        AdManager& ads = MakeFacade([&](AdManager& a) {
            // The size is set here only for the pre-load cases. The ShowBanner cases start with
            // the default size and change it later, so the pre-load does not correct it first.
            if (!c.madeByShowBanner) a.bannerSize = c.size;
        });
        Run(1.0);
        Journal lines;
        if (c.madeByShowBanner) {
            // The pre-warmed banner has to go, so that ShowBanner must make a new view and look at
            // the size again.
            ads.DestroyBanner();
            ads.bannerSize = c.size;
            log.Clear();
            ads.ShowBanner();
            lines = Lines();
        } else {
            // The first character of a line is its level, so this keeps the warnings and drops the
            // ordinary lines of initialisation.
            for (const auto& l : Lines())
                if (l[0] == 'W') lines.push_back(l);
        }
        EXPECT_EQ(lines, c.lines);
        // The fallback is written back into the field, so a later view is made with the adaptive
        // size too and the caller's medium rectangle is gone.
        EXPECT_EQ(ads.bannerSize, c.expected) << "the setting itself";
        ASSERT_FALSE(Views().empty());
        // A view made by ShowBanner is added behind the remaining MREC view, while the pre-loaded
        // banner is the first in the list.
        auto banner = c.madeByShowBanner ? Views().back() : Views().front();
        EXPECT_EQ(banner->Size(), c.expected);
    }
}

TEST_F(Ads, TwoMrecRequestsWriteTheLineTwiceAndMakeNoSecondView) {
    AdManager& ads = Initialised();
    // The two are the banner and the MREC made by the success report, so both requests below find
    // a view waiting.
    EXPECT_EQ(Manager().ViewsMade(), 2);
    ads.ShowMrec();
    ads.ShowMrec();
    // The line is written at each call, whether or not the view is already showing, so it counts
    // requests and not views.
    EXPECT_EQ(Lines(), (Journal{"I MREC VIEW CALLED", "I MREC VIEW CALLED"}));
    EXPECT_EQ(Manager().ViewsMade(), 2);
    EXPECT_TRUE(Views()[1]->IsActive());
}

TEST_F(Ads, HidingAnExistingViewHidesItAndWritesNothing) {
    struct Case {
        const char* name;
        // Pointers to member functions let one script serve both kinds of view; the index picks
        // the matching entry of Views().
        void (AdManager::*show)();
        void (AdManager::*hide)();
        std::size_t view;
    };
    const Case cases[] = {
        {"the banner", &AdManager::ShowBanner, &AdManager::HideBanner, 0},
        {"the MREC", &AdManager::ShowMrec, &AdManager::HideMrec, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        AdManager& ads = Initialised();
        (ads.*c.show)();
        // Cleared after showing, because ShowMrec writes a line of its own that would hide whether
        // hiding writes one.
        log.Clear();
        (ads.*c.hide)();
        EXPECT_FALSE(Views()[c.view]->IsActive());
        EXPECT_EQ(Lines(), Journal{});
    }
}

TEST_F(Ads, DestroyThenShowMakesANewViewAtTheCurrentPositionWithItsHandlers) {
    struct Case {
        const char* name;
        void (AdManager::*destroy)();
        void (AdManager::*setPosition)(ScreenPosition);
        void (AdManager::*show)();
        BannerSize size;
        Journal showLines, loadLines;
    };
    const Case cases[] = {
        {"the banner",
         &AdManager::DestroyBanner,
         &AdManager::SetBannerPosition,
         &AdManager::ShowBanner,
         BannerSize::AdaptiveBanner,
         {},
         {"I [AdManager] Banner loaded."}},
        {"the MREC",
         &AdManager::DestroyMrec,
         &AdManager::SetMrecPosition,
         &AdManager::ShowMrec,
         BannerSize::MediumRectangle,
         {"I MREC VIEW CALLED"},
         {"I [AdManager] MREC loaded."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        AdManager& ads = Initialised();
        // The shared pointer keeps the old view alive after the facade lets go of it, so its
        // disposal and its handler counts can still be read.
        std::shared_ptr<AdView> old = c.size == BannerSize::MediumRectangle ? Views()[1] : Views()[0];
        (ads.*c.destroy)();
        EXPECT_TRUE(old->IsDisposed());
        // The counts are unsigned, so a sum of zero means that each of the three is zero.
        EXPECT_EQ(old->loaded.Count() + old->failed.Count() + old->clicked.Count(), 0u);
        EXPECT_EQ(Views().size(), 1u);
        (ads.*c.setPosition)(ScreenPosition::MiddleRight); // stored only: no view now
        (ads.*c.show)();
        EXPECT_EQ(Lines(), c.showLines);
        // Two views from initialisation and one made by this show.
        EXPECT_EQ(Manager().ViewsMade(), 3);
        std::shared_ptr<AdView> made = Views().back();
        EXPECT_EQ(made->Size(), c.size);
        EXPECT_EQ(made->Position(), ScreenPosition::MiddleRight);
        EXPECT_TRUE(made->IsActive());
        // The new view has to get its own handlers, because those of the old one went with it.
        EXPECT_EQ(made->loaded.Count(), 1u);
        EXPECT_EQ(made->failed.Count(), 1u);
        EXPECT_EQ(made->clicked.Count(), 1u);
        log.Clear();
        // A view made this way also loads by itself. It takes 0.25 s, so half a second is enough,
        // and the loaded line shows that the new handler works.
        Run(0.5);
        EXPECT_EQ(Lines(), c.loadLines);
    }
}

TEST_F(Ads, PositionsAreStoredAndMoveOnlyAnExistingView) {
    struct Case {
        const char* name;
        bool beforeInitialisation;
        void (AdManager::*set)(ScreenPosition);
        std::size_t view;
        ScreenPosition AdManager::*field;
    };
    const Case cases[] = {
        {"a banner position set while waiting is used when the view is made", true,
         &AdManager::SetBannerPosition, 0, &AdManager::bannerPosition},
        {"an MREC position set while waiting is used when the view is made", true,
         &AdManager::SetMrecPosition, 1, &AdManager::mrecPosition},
        {"a banner position set later moves the view", false, &AdManager::SetBannerPosition, 0,
         &AdManager::bannerPosition},
        {"an MREC position set later moves the view", false, &AdManager::SetMrecPosition, 1,
         &AdManager::mrecPosition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        AdManager& ads = MakeFacade();
        // The waiting cases skip this run and call the setter before the first frame, when there
        // is no view that could move.
        if (!c.beforeInitialisation) Run(1.0);
        (ads.*c.set)(ScreenPosition::TopLeft);
        // The field changes in both situations; it is what a view made later takes its position
        // from.
        EXPECT_EQ(ads.*c.field, ScreenPosition::TopLeft);
        // Gives the waiting cases the time to initialise and make their views from the stored
        // position.
        Run(1.0);
        EXPECT_EQ(Views()[c.view]->Position(), ScreenPosition::TopLeft);
        // With two views, 1 minus the index is the other one. It stays at its default, so each
        // setter touches its own view and not its neighbour.
        EXPECT_EQ(Views()[1 - c.view]->Position(), ScreenPosition::BottomCenter);
    }
}

TEST_F(Ads, AShowRequestDoesNotReapplyThePositionOfAnExistingView) {
    AdManager& ads = Initialised();
    // Moves the view directly and goes past the facade, so the view and the mrecPosition field now
    // disagree. If ShowMrec applied the field again, the view would jump back to BottomCenter.
    Views()[1]->SetPosition(ScreenPosition::TopRight); // moved by someone else
    ads.ShowMrec();
    EXPECT_EQ(Views()[1]->Position(), ScreenPosition::TopRight);
    EXPECT_EQ(ads.mrecPosition, ScreenPosition::BottomCenter);
}

TEST_F(Ads, TappingAShownViewWritesItsClickedLine) {
    struct Case {
        const char* name;
        void (AdManager::*show)();
        std::size_t view;
        Journal lines;
    };
    const Case cases[] = {
        {"the banner", &AdManager::ShowBanner, 0, {"I [AdManager] Banner clicked."}},
        {"the MREC", &AdManager::ShowMrec, 1, {"I MREC VIEW CALLED", "I [AdManager] MREC clicked."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        AdManager& ads = Initialised();
        (ads.*c.show)();
        // The tap comes after the show, since a pre-warmed view is hidden until then.
        Views()[c.view]->Tap();
        // Gives the click report a frame to reach the facade before the log is read.
        Frame();
        EXPECT_EQ(Lines(), c.lines);
    }
}

// ---- ad types ----

TEST_F(Ads, EnablingAndDisablingAnAdTypeTellTheSdkAndLogItsName) {
    struct Case {
        const char* name;
        AdType type;
        bool enable;
        const char* call;
        const char* line;
    };
    const Case cases[] = {
        {"interstitials enabled", AdType::Interstitial, true, "EnableAdType Interstitial",
         "I [AdManager] Interstitial ads enabled."},
        {"rewarded disabled", AdType::Rewarded, false, "DisableAdType Rewarded",
         "I [AdManager] Rewarded ads disabled."},
        {"banners disabled", AdType::Banner, false, "DisableAdType Banner",
         "I [AdManager] Banner ads disabled."},
        {"app-open enabled", AdType::AppOpen, true, "EnableAdType AppOpen",
         "I [AdManager] AppOpen ads enabled."},
        {"native disabled", AdType::Native, false, "DisableAdType Native",
         "I [AdManager] Native ads disabled."},
        {"none enabled", AdType::None, true, "EnableAdType None", "I [AdManager] None ads enabled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        AdManager& ads = Initialised();
        // Both calls return nothing; the conditional merely picks which one runs.
        c.enable ? ads.EnableAdType(c.type) : ads.DisableAdType(c.type);
        EXPECT_EQ(Lines(), Journal{c.line});
        // The list already holds the calls of initialisation, so the newest entry is the one to
        // compare.
        EXPECT_EQ(Manager().Calls().back(), c.call);
    }
    Fresh();
    AdManager& ads = Initialised();
    // The interstitial was loaded and ready. Disabling its type makes it unready at once, with no
    // frame between, and leaves rewarded ads alone.
    ads.DisableAdType(AdType::Interstitial);
    EXPECT_FALSE(ads.IsInterstitialReady());
    EXPECT_TRUE(ads.IsRewardedReady());
}

// ---- interstitial and rewarded requests ----

TEST_F(Ads, EachStoredCallbackRunsAtMostOnceAtTheRightReport) {
    // A case runs in three stages: sdk changes the SDK settings before the facade exists, facade
    // sets fields before first activation, and script plays with everything loaded. The journal
    // holds the callbacks in the order they ran, and lines holds what the log received.
    struct Case {
        const char* name;
        std::function<void(AdMediationSettings&)> sdk;
        std::function<void(AdManager&)> facade;
        std::function<void(ServicesTest&, AdManager&, Journal&)> script;
        Journal journal;
        Journal lines;
    };
    // The script passes in the journal of its own case, so the order of words there is the order
    // in which the facade ran its callbacks.
    auto note = [](Journal& j, std::string what) { return [&j, what] { j.push_back(what); }; };
    auto noSdk = [](AdMediationSettings&) {};
    auto noFacade = [](AdManager&) {};
    const Case cases[] = {
        {"an interstitial's close runs its callback once",
         noSdk,
         noFacade,
         [&](ServicesTest& t, AdManager& a, Journal& j) {
             // The ad stays up for 1 s and the next one loads in 0.25 s, so a run of 2 s sees it
             // shown, closed and loaded again.
             a.ShowInterstitial(note(j, "A"));
             t.Run(2.0);
         },
         {"A"},
         {"I [AdManager] Interstitial shown.", "I [AdManager] Interstitial closed.",
          "I [AdManager] Interstitial loaded."}},
        {"an interstitial request with no callback, as the game makes it, closes quietly",
         noSdk,
         noFacade,
         [&](ServicesTest& t, AdManager& a, Journal&) {
             // A null callback is allowed: the close writes its line and runs nothing.
             a.ShowInterstitial(nullptr);
             t.Run(2.0);
         },
         {},
         {"I [AdManager] Interstitial shown.", "I [AdManager] Interstitial closed.",
          "I [AdManager] Interstitial loaded."}},
        {"a second request before the close replaces the first: B runs once at the next failure, A never",
         noSdk,
         noFacade,
         [&](ServicesTest& t, AdManager& a, Journal& j) {
             a.ShowInterstitial(note(j, "A"));
             // There is one slot for the pending callback, and B takes it from A. The SDK refuses
             // the second show, that failure runs B and empties the slot, and the first ad's close
             // then finds nothing to run.
             a.ShowInterstitial(note(j, "B"));
             t.Run(2.0);
         },
         {"B"},
         {"I [AdManager] Interstitial shown.",
          "E [AdManager] Interstitial failed to show: the interstitial interval has not passed",
          "I [AdManager] Interstitial closed.", "I [AdManager] Interstitial loaded."}},
        {"a show failure then a close of the same request run the callback once",
         [](AdMediationSettings& s) {
             s.interstitialShowError = "renderer lost";
             // Without automatic reloading no loaded line is added, so the log holds just the
             // failure and the injected close.
             s.autoReload = false;
         },
         noFacade,
         [&](ServicesTest& t, AdManager& a, Journal& j) {
             a.ShowInterstitial(note(j, "A"));
             t.Run(0.25);
             // The failure has already used up the callback, so this extra close must not run it
             // again.
             t.Manager().InjectReport(AdReport::InterstitialClosed);
             t.Run(0.25);
         },
         {"A"},
         {"E [AdManager] Interstitial failed to show: renderer lost", "I [AdManager] Interstitial closed."}},
        {"a close with no pending callback writes only its line",
         noSdk,
         noFacade,
         [&](ServicesTest& t, AdManager&, Journal&) {
             t.Manager().InjectReport(AdReport::InterstitialClosed);
             t.Run(0.25);
         },
         {},
         {"I [AdManager] Interstitial closed."}},
        {"a show refused for the interval still runs that request's callback",
         noSdk,
         noFacade,
         [&](ServicesTest& t, AdManager& a, Journal& j) {
             a.ShowInterstitial(note(j, "A"));
             t.Run(2.0);
             // The facade's default interval is 30 s and about 2 s have passed, so the SDK
             // refuses. The refusal arrives as a failure to show and runs B, so a game that waits
             // for its callback is not left hanging.
             a.ShowInterstitial(note(j, "B"));
             t.Run(0.25);
         },
         {"A", "B"},
         {"I [AdManager] Interstitial shown.", "I [AdManager] Interstitial closed.",
          "I [AdManager] Interstitial loaded.",
          "E [AdManager] Interstitial failed to show: the interstitial interval has not passed"}},
        {"a show refused for the trial period still runs its callback",
         noSdk,
         [](AdManager& a) { a.trialAdFreeSeconds = 600; },
         [&](ServicesTest& t, AdManager& a, Journal& j) {
             // The trial lasts 600 s and the world has run for about one, so the show is refused
             // even though an ad is loaded.
             a.ShowInterstitial(note(j, "A"));
             t.Run(0.25);
         },
         {"A"},
         {"E [AdManager] Interstitial failed to show: the ad-free trial period is running"}},
        {"a viewer's click is logged between shown and closed",
         [](AdMediationSettings& s) { s.viewerClicks = true; },
         noFacade,
         [&](ServicesTest& t, AdManager& a, Journal& j) {
             a.ShowInterstitial(note(j, "A"));
             t.Run(2.0);
         },
         {"A"},
         {"I [AdManager] Interstitial shown.", "I [AdManager] Interstitial clicked.",
          "I [AdManager] Interstitial closed.", "I [AdManager] Interstitial loaded."}},
        {"a completion before the close runs the reward, then the closed callback, once each",
         noSdk,
         noFacade,
         [&](ServicesTest& t, AdManager& a, Journal& j) {
             // The order matters to callers: the reward has been granted by the time the closed
             // callback resumes the game.
             a.ShowRewarded(note(j, "reward"), note(j, "closed"));
             t.Run(2.0);
         },
         {"reward", "closed"},
         {"I [AdManager] Rewarded shown.", "I [AdManager] Rewarded completed - granting reward.",
          "I [AdManager] Rewarded closed.", "I [AdManager] Rewarded loaded."}},
        {"a close without completion runs only the closed callback",
         [](AdMediationSettings& s) { s.rewardTiming = RewardTiming::Never; },
         noFacade,
         [&](ServicesTest& t, AdManager& a, Journal& j) {
             // No completion is reported, so the close discards the pending reward together with
             // running the closed callback.
             a.ShowRewarded(note(j, "reward"), note(j, "closed"));
             t.Run(2.0);
         },
         {"closed"},
         {"I [AdManager] Rewarded shown.", "I [AdManager] Rewarded closed.",
          "I [AdManager] Rewarded loaded."}},
        {"a completion reported after the close runs nothing",
         [](AdMediationSettings& s) { s.rewardTiming = RewardTiming::AfterClose; },
         noFacade,
         [&](ServicesTest& t, AdManager& a, Journal& j) {
             // The close has dropped the reward by the time the completion arrives. The completion
             // line is still written, because it reports the SDK's event and does not depend on a
             // pending callback; it is no proof that a reward ran.
             a.ShowRewarded(note(j, "reward"), note(j, "closed"));
             t.Run(2.0);
         },
         {"closed"},
         {"I [AdManager] Rewarded shown.", "I [AdManager] Rewarded closed.",
          "I [AdManager] Rewarded completed - granting reward.", "I [AdManager] Rewarded loaded."}},
        {"a rewarded show failure grants no reward and runs the closed callback",
         [](AdMediationSettings& s) { s.rewardedShowError = "video broken"; },
         noFacade,
         [&](ServicesTest& t, AdManager& a, Journal& j) {
             // A failure to show ends the request just as a close does: the closed callback runs
             // and the reward is dropped. The run of 1 s also covers the reload of 0.25 s.
             a.ShowRewarded(note(j, "reward"), note(j, "closed"));
             t.Run(1.0);
         },
         {"closed"},
         {"E [AdManager] Rewarded failed to show: video broken", "I [AdManager] Rewarded loaded."}},
        {"a second rewarded request replaces both pending callbacks",
         noSdk,
         noFacade,
         [&](ServicesTest& t, AdManager& a, Journal& j) {
             a.ShowRewarded(note(j, "reward 1"), note(j, "closed 1"));
             // The second pair replaces the first while the first ad is on screen. The SDK refuses
             // the second show, which runs "closed 2" and drops "reward 2". The first ad then
             // completes and closes with nothing pending, so the viewer who finished it gets no
             // reward callback.
             a.ShowRewarded(note(j, "reward 2"), note(j, "closed 2"));
             t.Run(2.0);
         },
         {"closed 2"},
         {"I [AdManager] Rewarded shown.", "E [AdManager] Rewarded failed to show: another ad is showing",
          "I [AdManager] Rewarded completed - granting reward.", "I [AdManager] Rewarded closed.",
          "I [AdManager] Rewarded loaded."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.sdk(*adSettings);
        // The log is cleared in here, so the expected lines begin with the script's own.
        AdManager& ads = Initialised(c.facade);
        Journal journal;
        c.script(*this, ads, journal);
        EXPECT_EQ(journal, c.journal);
        EXPECT_EQ(Lines(), c.lines);
    }
}

TEST_F(Ads, EveryFullScreenReportWritesItsLineAtItsLevel) {
    struct Case {
        AdReport report;
        const char* detail;
        const char* line;
    };
    const Case cases[] = {
        {AdReport::InterstitialLoaded, "", "I [AdManager] Interstitial loaded."},
        {AdReport::InterstitialFailedToLoad, "no fill", "W [AdManager] Interstitial failed to load: no fill"},
        {AdReport::InterstitialShown, "", "I [AdManager] Interstitial shown."},
        {AdReport::InterstitialFailedToShow, "boom", "E [AdManager] Interstitial failed to show: boom"},
        {AdReport::InterstitialClicked, "", "I [AdManager] Interstitial clicked."},
        {AdReport::InterstitialClosed, "", "I [AdManager] Interstitial closed."},
        {AdReport::RewardedCompleted, "", "I [AdManager] Rewarded completed - granting reward."},
        {AdReport::RewardedLoaded, "", "I [AdManager] Rewarded loaded."},
        {AdReport::RewardedFailedToLoad, "no fill", "W [AdManager] Rewarded failed to load: no fill"},
        {AdReport::RewardedShown, "", "I [AdManager] Rewarded shown."},
        {AdReport::RewardedFailedToShow, "boom", "E [AdManager] Rewarded failed to show: boom"},
        {AdReport::RewardedClicked, "", "I [AdManager] Rewarded clicked."},
        {AdReport::RewardedClosed, "", "I [AdManager] Rewarded closed."},
    };
    // One facade serves all rows. The reports are injected with no request pending, so the lines
    // checked do not depend on any stored callback.
    Initialised();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        log.Clear();
        // The detail text appears in the four failure lines; the other reports pass an empty one.
        Manager().InjectReport(c.report, c.detail);
        // The report is handed in now and heard during the next frame.
        Frame();
        EXPECT_EQ(Lines(), Journal{c.line});
    }
}

// ---- destruction and threads ----

TEST_F(Ads, DestroyingTheFacadeRemovesItsHandlersAndReleasesItsViews) {
    // Both ways of delivery are tried, since removing handlers has to work whether the reports
    // come inline or from another thread.
    for (bool ownThread : {false, true}) {
        SCOPED_TRACE(ownThread ? "reports on the SDK's thread" : "reports on the main thread");
        Fresh();
        adSettings->deliverOnOwnThread = ownThread;
        AdManager& ads = Initialised();
        // Holding the manager and the views here keeps them readable after the facade has gone.
        std::shared_ptr<MediationManager> manager = AdMediation::Managers().back();
        auto views = Views();
        world().Destroy(ads.GetGameObject());
        // Destruction is completed by the frame, not by the Destroy call, so the checks wait for
        // it.
        Frame();
        EXPECT_EQ(AdManager::Instance(), nullptr);
        EXPECT_EQ(manager->interstitialClosed.Count() + manager->rewardedCompleted.Count() +
                      manager->rewardedClosed.Count() + manager->interstitialLoaded.Count(),
                  0u);
        for (const auto& view : views) {
            EXPECT_TRUE(view->IsDisposed());
            EXPECT_EQ(view->loaded.Count() + view->failed.Count() + view->clicked.Count(), 0u);
        }
        // Whatever was written during destruction is set aside, so the last check sees only what
        // the injected report causes.
        log.Clear();
        manager->InjectReport(AdReport::InterstitialClosed);
        // Two frames, because a report from the SDK's thread needs one to be delivered there and
        // another to come back to the main thread.
        Frame();
        Frame();
        EXPECT_EQ(Lines(), Journal{}) << "no handler is left to hear it";
    }
}

// Compares two listeners on the same report: a handler added straight to the SDK's event, which
// runs on the SDK's thread, and the facade, whose lines and callbacks must come from the main
// thread.
TEST_F(Ads, ReportsFromTheSdksOwnThreadReachTheFacadeOnTheMainThread) {
    adSettings->deliverOnOwnThread = true;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::thread::id> writers; // the threads that wrote the facade's lines
    // The sink captures local variables by reference, so it must be detached before they go out of
    // scope.
    engine::Log::SinkId sink = engine::Log::AttachSink([&](engine::LogLevel, const std::string& text) {
        // A line may be written from either thread, so the list is guarded.
        std::lock_guard lock(mutex);
        // Lines from other parts of the program are left out, as they may rightly come from
        // another thread.
        if (text.rfind("[AdManager]", 0) == 0) writers.push_back(std::this_thread::get_id());
    });
    AdManager& ads = MakeFacade();
    // The manager exists from the first activation on, so one frame must pass before Manager() is
    // used.
    Frame();
    std::thread::id sdkThread = Manager().DeliveryThreadId();
    std::thread::id heardOn;
    Manager().interstitialClosed.Add([&] { heardOn = std::this_thread::get_id(); });
    Run(1.0);
    EXPECT_EQ(Lines(), kInitLines) << "the same lines in the same order as inline delivery";

    std::vector<std::thread::id> callbackThreads;
    ads.ShowInterstitial([&] { callbackThreads.push_back(std::this_thread::get_id()); });
    Run(2.0);
    // Detached before the ASSERT below, which could otherwise return early and leave the sink
    // pointing at dead variables.
    engine::Log::DetachSink(sink);

    EXPECT_NE(sdkThread, mainThread);
    EXPECT_EQ(heardOn, sdkThread) << "the SDK itself delivered on its thread";
    // Compared with a list of one entry, so this checks that the callback ran once as well as
    // where it ran.
    EXPECT_EQ(callbackThreads, std::vector<std::thread::id>{mainThread});
    // The eight lines of initialisation plus shown, closed and loaded make eleven. The count comes
    // first because an empty list would pass the loop below unnoticed.
    ASSERT_EQ(writers.size(), kInitLines.size() + 3);
    for (std::thread::id writer : writers)
        EXPECT_EQ(writer, mainThread);
}

TEST_F(Ads, AReportArrivingFromTheSdksThreadAsTheFacadeGoesIsDropped) {
    adSettings->deliverOnOwnThread = true;
    AdManager& ads = Initialised();
    // Injected before the facade is destroyed, so the report is already on its way when the
    // handlers are removed.
    Manager().InjectReport(AdReport::InterstitialClosed);
    world().Destroy(ads.GetGameObject());
    // This frame's clock step hands the report to the SDK's thread while the facade is freed at
    // the frame's end: the hand-over is either refused or finds no facade in the next frame.
    Frame();
    // The second frame is where a report handed over to the main thread would be heard.
    Frame();
    // The line for a closed interstitial would stand here if the report had still reached the
    // facade.
    EXPECT_EQ(Lines(), Journal{});
}

} // namespace
