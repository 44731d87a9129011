/*
 * Brings up two analytics SDKs from one surviving object and fans each progression event out to
 * both. Creation settles first which object registers, then starts the sessions and an
 * asynchronous dependency check whose continuation runs on a worker thread. That continuation
 * captures the object, so destruction has to wait for the check.
 */
#include "game/services/Analytics.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "packages/app_analytics/AppAnalytics.h"
#include "packages/event_analytics/EventAnalytics.h"

namespace game {

using packages::app_analytics::AppAnalytics;
using packages::app_analytics::DependencyResult;
using packages::app_analytics::DependencyStatus;
using packages::event_analytics::EventAnalytics;

// A duplicate returned from OnCreate before starting a check, so its pointer is empty and there is
// nothing to wait for.
Analytics::~Analytics() {
    if (dependencyCheck_) dependencyCheck_->Wait();
}

void Analytics::OnCreate() {
    engine::World& world = GetGameObject().GetWorld();
    // Returning here keeps a second copy from initialising the SDKs again; its whole object goes,
    // not just this component.
    if (instance) {
        world.Destroy(GetGameObject());
        return;
    }
    instance = this;
    world.KeepAcrossLoads(GetGameObject());
    engine::Device::SetTargetFrameRate(120);
    engine::Device::SetSleepTimeout(engine::Device::kNeverSleep);
    EventAnalytics::Initialize();
    dependencyCheck_ = AppAnalytics::CheckDependencies();
    // Runs on the check's worker thread: it only stores `app` or writes its error line.
    dependencyCheck_->ContinueWith([this](const DependencyResult& result) {
        // The status is optional: an empty one equals no value, so it falls through to the last
        // branch.
        if (result.status == DependencyStatus::Available) {
            app = packages::app_analytics::App::DefaultInstance();
        } else if (result.status) {
            engine::Log::Error("Could not resolve all Quillet dependencies: " +
                               std::string(packages::app_analytics::DependencyStatusName(*result.status)));
        } else {
            // A task that fails without a status: the same line, with the failure's text.
            engine::Log::Error("Could not resolve all Quillet dependencies: " + result.fault);
        }
    });
}

// The level travels under a different key in each SDK, the library's own constant in one and
// "level_number" in the other.
void Analytics::ProgressionEvent(std::string eventName, std::string levelNumber) {
    AppAnalytics::LogEvent(eventName, {{packages::app_analytics::kParameterLevel, levelNumber}});
    EventAnalytics::CustomEvent(eventName, {{"level_number", levelNumber}});
    engine::Log::Info("[Analytics] Event: '" + eventName + "' | Level: '" + levelNumber + "'");
}

} // namespace game
