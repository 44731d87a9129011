// A scene file holding the three services, as the main menu's scene would: it loads, and the
// facade writes its initialisation lines.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/TypeRegistry.h"
#include "engine/io/SceneFile.h"
#include "game/services/AdManager.h"
#include "game/services/Analytics.h"
#include "game/services/connectionChecker.h"
#include "packages/app_analytics/AppAnalytics.h"
#include "tests/game/services/ServicesFixture.h"

using servicestest::Journal;
using servicestest::ServicesTest;

namespace {

// The enum settings are given in both forms, names for the banner and the number 6 for the MREC.
// The null watchButton also checks that a reference may be left unset.
constexpr const char* kScene = R"({ "objects": [
  { "id": 1, "name": "Ads", "components": [
      { "type": "AdManager", "interstitialInterval": 20, "bannerSize": "MediumRectangle",
        "bannerPosition": "TopCenter", "showMrecOnInit": true, "mrecPosition": 6 } ] },
  { "id": 2, "name": "Analytics", "components": [ { "type": "Analytics" } ] },
  { "id": 3, "name": "Connectivity", "components": [
      { "type": "connectionChecker", "NoInternetCanvas": {"ref": 4}, "WatchAdPanel": {"ref": 5},
        "rewardAdText": {"ref": 6, "component": "Label"}, "watchButton": null } ],
    "children": [ { "id": 4, "name": "NoInternet", "active": false },
                  { "id": 5, "name": "WatchAd", "active": false,
                    "children": [ { "id": 6, "name": "Reward", "components": [ { "type": "Label" } ] } ] } ] } ] })";

using ServicesScene = ServicesTest;

// Goes through a real file, then checks three things in turn: the loaded fields, the log of the
// start-up, and the views that come out of it.
TEST_F(ServicesScene, ASceneFileWithTheThreeServicesLoadsAndTheFacadeInitialises) {
    std::filesystem::path file = temp.File("services.json");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the load opens the file.
    std::ofstream(file) << kScene;
    engine::LoadResult result = engine::SceneFile::Load(world(), file);
    ASSERT_TRUE(result.ok) << result.error;
    // The dependency check is not driven by frames, so the test waits for it here instead of
    // leaving it running beside the checks below.
    packages::app_analytics::AppAnalytics::LatestDependencyCheck()->Wait();

    game::AdManager* ads = game::AdManager::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->interstitialInterval, 20);
    // The scene's number 6 has to arrive as this enum value.
    EXPECT_EQ(ads->mrecPosition, packages::ad_mediation::ScreenPosition::MiddleCenter);
    EXPECT_NE(game::Analytics::instance.Get(), nullptr);
    EXPECT_NE(game::connectionChecker::Instance.Get(), nullptr);

    // Initialisation at 0.5 s plus loads of 0.25 s end at about 0.75 s, so one second takes in the
    // whole start-up.
    Run(1.0);
    // The whole journal is compared in order, so an extra, missing or moved line fails the test.
    EXPECT_EQ(Lines(), (Journal{"I [AdManager] Vemora initialized. Country: US | Consent required: False",
                                "I [AdManager] Banner pre-warming...", "I [AdManager] MREC pre-warming...",
                                "I [AdManager] Interstitial & Rewarded pre-warming...", "I MREC VIEW CALLED",
                                "I [AdManager] Banner loaded.", "I [AdManager] MREC loaded.",
                                "I [AdManager] Interstitial loaded.", "I [AdManager] Rewarded loaded."}));
    // The scene asked for MediumRectangle, so this shows that the facade replaces the loaded
    // banner size by the time it has initialised.
    EXPECT_EQ(ads->bannerSize, packages::ad_mediation::BannerSize::AdaptiveBanner);
    auto views = Views();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]->Position(), packages::ad_mediation::ScreenPosition::TopCenter);
    EXPECT_EQ(views[1]->Position(), packages::ad_mediation::ScreenPosition::MiddleCenter);
    // The scene sets showMrecOnInit, which is why the MREC is active without a call to ShowMrec.
    EXPECT_TRUE(views[1]->IsActive());
}

// Scene files refer to fields by these names, so renaming one breaks saved scenes even though the
// code still compiles.
TEST_F(ServicesScene, TheFacadesSettingsAndBindableOperationsAreRegistered) {
    const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find("AdManager");
    ASSERT_NE(type, nullptr);
    Journal fields;
    for (const auto& f : type->OwnFields())
        fields.push_back(f.name);
    // Order counts here as well as content. A new setting has to be added to this list at the
    // place where it is registered.
    EXPECT_EQ(fields,
              (Journal{"interstitialInterval", "trialAdFreeSeconds", "muteAdSounds", "showBannerOnInit",
                       "bannerSize", "bannerPosition", "showMrecOnInit", "mrecPosition"}));
    for (const char* method : {"ShowBanner", "HideBanner", "DestroyBanner", "ShowMrec", "HideMrec",
                               "DestroyMrec", "RestartInterstitialInterval"})
        EXPECT_NE(type->FindMethod(method), nullptr) << method;
    // Find is dereferenced without a check, so a missing connectionChecker type would end the test
    // with a crash and not a failed expectation.
    EXPECT_NE(engine::TypeRegistry::Instance().Find("connectionChecker")->FindMethod("ShowWatchPanelButton"),
              nullptr);
}

} // namespace
