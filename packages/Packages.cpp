#include "packages/Packages.h"

#include "packages/ad_mediation/AdMediation.h"
#include "packages/app_analytics/AppAnalytics.h"
#include "packages/event_analytics/EventAnalytics.h"
#include "packages/minimap/Minimap.h"
#include "packages/outline/Outline.h"

namespace packages {

void RegisterPackageTypes() {
    minimap::RegisterMinimapTypes();
    outline::RegisterOutlineTypes();
    ad_mediation::RegisterAdMediationTypes();
    app_analytics::RegisterAppAnalyticsTypes();
    event_analytics::RegisterEventAnalyticsTypes();
}

} // namespace packages
