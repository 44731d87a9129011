#pragma once
// The single analytics reporter: at creation it sets the device's frame-rate target and screen
// sleep, starts both analytics SDKs' sessions, and then sends progression events to both SDKs
// and the log.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace packages::app_analytics {
class App;
class DependencyTask;
} // namespace packages::app_analytics

namespace game {

class Analytics : public engine::Behaviour {
public:
    /// The registered reporter; empty when none (or once its object is destroyed).
    static inline engine::Handle<Analytics> instance;
    /// The app analytics SDK's default app, set by the dependency check on success (written on
    /// the check's worker thread; nothing reads it in the game).
    std::shared_ptr<packages::app_analytics::App> app;

    ~Analytics() override;

    /// One progression event ("level_start", "level_complete") with a level index as text.
    void ProgressionEvent(std::string eventName, std::string levelNumber);

protected:
    void OnCreate() override;

private:
    // Held so that the reporter outlives the check's continuation, which writes `app`.
    std::shared_ptr<packages::app_analytics::DependencyTask> dependencyCheck_;
};

} // namespace game
