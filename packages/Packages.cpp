/*
 * Runs the register functions of the packages one after another, so that a caller needs a single
 * call. It should come before the first use of `AdMediation::Settings()`: while the settings type
 * is unregistered, that function logs a warning and keeps default settings instead of loading the
 * asset.
 */
#include "packages/Packages.h"

#include "packages/ad_mediation/AdMediation.h"
#include "packages/app_analytics/AppAnalytics.h"
#include "packages/car_physics/CarPhysics.h"
#include "packages/event_analytics/EventAnalytics.h"
#include "packages/hud_markers/HudMarkers.h"
#include "packages/minimap/Minimap.h"
#include "packages/outline/Outline.h"
#include "packages/splines/SplineFollower.h"
#include "packages/virtual_camera/ConversationCamera.h"
#include "packages/virtual_camera/OrbitalFollow.h"

namespace packages {

void RegisterPackageTypes() {
    minimap::RegisterMinimapTypes();
    outline::RegisterOutlineTypes();
    ad_mediation::RegisterAdMediationTypes();
    app_analytics::RegisterAppAnalyticsTypes();
    event_analytics::RegisterEventAnalyticsTypes();
    car_physics::RegisterCarPhysicsTypes();
    hud_markers::RegisterHudMarkerTypes();
    virtual_camera::RegisterVirtualCameraOrbitTypes();
    virtual_camera::RegisterConversationCameraTypes();
    splines::RegisterSplineTypes();
}

} // namespace packages
