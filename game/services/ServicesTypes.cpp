/*
 * Publishes the service components to the engine's type registry, so that scene data can fill
 * their fields and call their methods by name. The strings are the link to the scenes: renaming
 * one without updating the scene data breaks that link.
 */
#include "game/services/ServicesTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"
#include "game/services/AdManager.h"
#include "game/services/Analytics.h"
#include "game/services/connectionChecker.h"
#include "packages/ad_mediation/AdMediation.h"

namespace game {

void RegisterServicesTypes() {
    // The banner size and the two ad positions below are fields of these enumeration types.
    packages::ad_mediation::RegisterAdMediationEnums();
    auto& r = engine::TypeRegistry::Instance();
    // The methods listed take no arguments; the requests that take callbacks, such as
    // ShowRewarded, are reached from code only.
    r.AddComponent<AdManager, engine::Behaviour>("AdManager")
        .Field("interstitialInterval", &AdManager::interstitialInterval)
        .Field("trialAdFreeSeconds", &AdManager::trialAdFreeSeconds)
        .Field("muteAdSounds", &AdManager::muteAdSounds)
        .Field("showBannerOnInit", &AdManager::showBannerOnInit)
        .Field("bannerSize", &AdManager::bannerSize)
        .Field("bannerPosition", &AdManager::bannerPosition)
        .Field("showMrecOnInit", &AdManager::showMrecOnInit)
        .Field("mrecPosition", &AdManager::mrecPosition)
        .Method("ShowBanner", &AdManager::ShowBanner)
        .Method("HideBanner", &AdManager::HideBanner)
        .Method("DestroyBanner", &AdManager::DestroyBanner)
        .Method("ShowMrec", &AdManager::ShowMrec)
        .Method("HideMrec", &AdManager::HideMrec)
        .Method("DestroyMrec", &AdManager::DestroyMrec)
        .Method("RestartInterstitialInterval", &AdManager::RestartInterstitialInterval);
    // Registered without fields, since its public members are filled at run time.
    r.AddComponent<Analytics, engine::Behaviour>("Analytics");
    // ShowWatchPanelButton takes the reward text as its argument.
    r.AddComponent<connectionChecker, engine::Behaviour>("connectionChecker")
        .Field("NoInternetCanvas", &connectionChecker::NoInternetCanvas)
        .Field("WatchAdPanel", &connectionChecker::WatchAdPanel)
        .Field("rewardAdText", &connectionChecker::rewardAdText)
        .Field("watchButton", &connectionChecker::watchButton)
        .Method("ShowWatchPanelButton", &connectionChecker::ShowWatchPanelButton);
}

} // namespace game
