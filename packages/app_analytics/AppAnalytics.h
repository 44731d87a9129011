#pragma once
// The app analytics SDK: a dependency check that completes on a worker thread, the default app
// handle, and events with named parameters. Every event is kept in memory and appended as one
// JSON line to the events file. Main thread only, except where a member says otherwise.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "engine/core/Asset.h"

namespace packages::app_analytics {

/// Whether the SDK's dependencies are usable; any value but Available names a problem.
enum class DependencyStatus {
    Available = 0,
    Missing = 1,
    Disabled = 2,
    UpdateRequired = 3,
    Updating = 4,
    PermissionDenied = 5,
    Invalid = 6,
    Other = 7,
};

/// "Available", "Missing", ... (any thread).
std::string_view DependencyStatusName(DependencyStatus status);

/// The SDK's own settings, read from data/analytics/AppAnalyticsSettings.json.
class AppAnalyticsSettings : public engine::Asset {
public:
    std::string appId = "delivery";
    /// Events file, inside the game's data folder. The settings file may name no file outside it
    /// (absolute, or climbing out with ".."); an absolute path set in code is used as it is.
    std::string eventsFile = "app_analytics_events.jsonl";
    /// What the dependency check reports.
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    /// Non-empty: the check's task fails with this text and reports no status.
    std::string dependencyCheckFault;
};

/// What a dependency check's task ends with: a status, or a fault without one.
struct DependencyResult {
    std::optional<DependencyStatus> status;
    std::string fault;
};

/// An asynchronous dependency check. It completes on a worker thread; continuations run on a
/// worker thread too, never on the thread that attached them.
class DependencyTask {
public:
    explicit DependencyTask(DependencyResult outcome);
    /// Waits for the task and its continuations.
    ~DependencyTask();
    DependencyTask(const DependencyTask&) = delete;
    DependencyTask& operator=(const DependencyTask&) = delete;

    /// Runs `continuation` with the result once the task completes (main thread).
    void ContinueWith(std::function<void(const DependencyResult&)> continuation);
    /// Any thread.
    bool IsCompleted() const;
    /// Blocks until the task and every continuation attached so far have finished (main thread).
    void Wait();

private:
    void Complete(DependencyResult outcome);
    static void RunGuarded(const std::function<void(const DependencyResult&)>& continuation,
                           const DependencyResult& result);

    mutable std::mutex mutex_;
    bool completed_ = false;
    DependencyResult result_;
    std::vector<std::function<void(const DependencyResult&)>> continuations_;
    std::vector<std::thread> workers_; // touched on the main thread only
};

/// The app handle that the SDK's services hang off.
class App {
public:
    /// The default app (any thread).
    static std::shared_ptr<App> DefaultInstance();
    const std::string& Name() const { return name_; }
    const std::string& AppId() const { return appId_; }

private:
    App(std::string name, std::string appId) : name_(std::move(name)), appId_(std::move(appId)) {}
    std::string name_;
    std::string appId_;
};

/// One named parameter of an event.
struct Parameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;
};

/// The standard level parameter's name.
inline constexpr const char* kParameterLevel = "level";

/// An event as the SDK received it.
struct LoggedEvent {
    std::string name;
    std::vector<Parameter> parameters;
    /// Real time of the engine when it arrived (s).
    double time = 0;
};

class AppAnalytics {
public:
    /// Starts a dependency check; its task completes on a worker thread.
    static std::shared_ptr<DependencyTask> CheckDependencies();
    /// Checks started so far.
    static int DependencyChecksStarted();
    /// The task of the latest check (tools and tests wait on it).
    static std::shared_ptr<DependencyTask> LatestDependencyCheck();

    /// Records an event and appends it to the events file.
    static void LogEvent(std::string name, std::vector<Parameter> parameters);
    /// Events received so far, oldest first.
    static std::vector<LoggedEvent> Events();

    /// The settings: those given to UseSettings, else the settings asset, else the defaults.
    static const AppAnalyticsSettings& Settings();
    static void UseSettings(std::shared_ptr<const AppAnalyticsSettings> settings);
    /// Where events go: the file set here, else the settings' file in the game's data folder
    /// (none while no game runs).
    static void SetEventsFile(std::filesystem::path file);
    static std::filesystem::path EventsFile();

    /// Waits for the latest check, then forgets settings, events, the file and the default app.
    static void Reset();
};

void RegisterAppAnalyticsTypes();

} // namespace packages::app_analytics
