/*
 * Keeps one process-wide state with the settings, the default app, the logged events and the
 * latest dependency check. Settings are loaded on first use and then kept, and a check copies its
 * outcome from them. The check's worker thread publishes that outcome under the task's own lock
 * and then runs the waiting continuations. In the shared state the mutex protects only the
 * settings and the default app, so the rest belongs to the main thread.
 */
#include "packages/app_analytics/AppAnalytics.h"

#include <exception>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/io/Json.h"
#include "engine/io/SceneFile.h"
#include "engine/runtime/Runtime.h"

namespace packages::app_analytics {

namespace {

constexpr const char* kSettingsAsset = "data/analytics/AppAnalyticsSettings.json";

struct SdkState {
    // Guards what the worker threads read: the settings (for the default app) and the app.
    std::mutex mutex;
    std::shared_ptr<const AppAnalyticsSettings> settings;
    std::shared_ptr<App> defaultApp;

    std::vector<LoggedEvent> events;
    std::optional<std::filesystem::path> eventsFile;
    bool fileWarned = false;
    int checksStarted = 0;
    std::shared_ptr<DependencyTask> latestCheck;
};

SdkState& Sdk() {
    // Never destroyed: it holds engine objects, which must not outlive the engine's object table
    // at exit.
    static SdkState* state = new SdkState;
    return *state;
}

engine::Value ParameterValue(const Parameter& p) {
    if (const auto* s = std::get_if<std::string>(&p.value)) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&p.value)) return engine::Value::Integer(*i);
    // Only double is left of the variant's three types; a new alternative needs its own branch
    // above, or this get throws.
    return std::get<double>(p.value);
}

// Opens and closes the file for each line. A folder that cannot be created is not reported by
// itself: opening the file then fails and the stream test catches it. One warning is given until
// SetEventsFile or Reset clears the flag.
void AppendLine(const std::filesystem::path& file, const std::string& line, bool& warned) {
    if (file.empty()) return;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::app);
    if (out << line << '\n') return;
    if (!warned) engine::Log::Warning("app analytics: cannot write the events file " + file.string());
    warned = true;
}

// The settings file may name only a file inside the data folder: an absolute name, or one that
// climbs out with "..", is refused with one error and the default name is used instead.
void KeepEventsFileInside(AppAnalyticsSettings& settings) {
    // Normalizing first makes a look at the first part enough: "logs/../../a.jsonl" becomes
    // "../a.jsonl" and is refused, while "logs/../a.jsonl" becomes "a.jsonl" and passes. An empty
    // name passes too and later means that no file is written.
    const std::filesystem::path name = std::filesystem::path(settings.eventsFile).lexically_normal();
    if (!name.has_root_path() && (name.empty() || *name.begin() != "..")) return;
    const std::string fallback = AppAnalyticsSettings{}.eventsFile;
    const auto file = engine::AssetDatabase::Resolve(kSettingsAsset);
    engine::Log::Error((file ? file->string() : std::string(kSettingsAsset)) +
                       ": AppAnalyticsSettings, field 'eventsFile': '" + settings.eventsFile +
                       "' is outside the game's data folder; writing '" + fallback + "' in it instead");
    settings.eventsFile = fallback;
}

} // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::Missing:
        return "Missing";
    case DependencyStatus::Disabled:
        return "Disabled";
    case DependencyStatus::UpdateRequired:
        return "UpdateRequired";
    case DependencyStatus::Updating:
        return "Updating";
    case DependencyStatus::PermissionDenied:
        return "PermissionDenied";
    case DependencyStatus::Invalid:
        return "Invalid";
    case DependencyStatus::Other:
        return "Other";
    }
    return "Other";
}

// ---- the task ----

DependencyTask::DependencyTask(DependencyResult outcome) {
    // The worker may start before the constructor returns; workers_ is the last member declared,
    // so the others it uses exist by now.
    workers_.emplace_back([this, outcome = std::move(outcome)] { Complete(outcome); });
}

DependencyTask::~DependencyTask() { Wait(); }

void DependencyTask::Complete(DependencyResult outcome) {
    std::vector<std::function<void(const DependencyResult&)>> waiting;
    {
        std::lock_guard lock(mutex_);
        result_ = std::move(outcome);
        completed_ = true;
        // Taken in the same locked step that sets completed_, so a continuation is either in this
        // batch or finds the task completed and gets its own worker; none is lost or run twice.
        waiting.swap(continuations_);
    }
    // Called without the lock, so a continuation may ask IsCompleted. That is already true while
    // these still run; Wait covers them as well.
    for (const auto& c : waiting)
        RunGuarded(c, result_);
}

void DependencyTask::ContinueWith(std::function<void(const DependencyResult&)> continuation) {
    std::lock_guard lock(mutex_);
    if (!completed_) {
        continuations_.push_back(std::move(continuation));
        return;
    }
    // The result no longer changes once completed; a fresh worker runs the late continuation.
    workers_.emplace_back([this, c = std::move(continuation)] { RunGuarded(c, result_); });
}

bool DependencyTask::IsCompleted() const {
    std::lock_guard lock(mutex_);
    return completed_;
}

void DependencyTask::Wait() {
    // Joined threads are skipped, so a second call, as from the destructor after Reset, returns at
    // once. A continuation must not call this: its thread would try to join itself.
    for (std::thread& w : workers_)
        if (w.joinable()) w.join();
}

void DependencyTask::RunGuarded(const std::function<void(const DependencyResult&)>& continuation,
                                const DependencyResult& result) {
    try {
        continuation(result);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("app analytics: a continuation threw: ") + e.what());
    } catch (...) {
        engine::Log::Error("app analytics: a continuation threw an unknown exception");
    }
}

// ---- the default app ----

std::shared_ptr<App> App::DefaultInstance() {
    SdkState& s = Sdk();
    std::lock_guard lock(s.mutex);
    if (!s.defaultApp) {
        // Does not load the settings asset, since this may run on a worker. An app first asked for
        // before the settings are in place gets the default id and keeps it until Reset.
        std::string appId = s.settings ? s.settings->appId : AppAnalyticsSettings{}.appId;
        s.defaultApp = std::shared_ptr<App>(new App("default", appId));
    }
    return s.defaultApp;
}

// ---- the SDK ----

std::shared_ptr<DependencyTask> AppAnalytics::CheckDependencies() {
    const AppAnalyticsSettings& settings = Settings();
    DependencyResult outcome;
    // A fault leaves the status unset, so a continuation must check for that before reading the
    // status.
    if (settings.dependencyCheckFault.empty())
        outcome.status = settings.dependencyStatus;
    else
        outcome.fault = settings.dependencyCheckFault;
    SdkState& s = Sdk();
    ++s.checksStarted;
    // Replacing the previous task blocks until its workers are done if nobody else holds it,
    // because its destructor waits.
    s.latestCheck = std::make_shared<DependencyTask>(std::move(outcome));
    return s.latestCheck;
}

int AppAnalytics::DependencyChecksStarted() { return Sdk().checksStarted; }

std::shared_ptr<DependencyTask> AppAnalytics::LatestDependencyCheck() { return Sdk().latestCheck; }

void AppAnalytics::LogEvent(std::string name, std::vector<Parameter> parameters) {
    SdkState& s = Sdk();
    engine::World* world = engine::World::CurrentOrNull();
    LoggedEvent event{std::move(name), std::move(parameters), world ? world->GetTime().realTime : 0.0};

    engine::Value params = engine::Value::Members{};
    for (const Parameter& p : event.parameters)
        params.Set(p.name, ParameterValue(p));
    engine::Value line = engine::Value::Members{};
    line.Set("app", Settings().appId);
    line.Set("time", event.time);
    line.Set("event", event.name);
    line.Set("params", std::move(params));
    AppendLine(EventsFile(), engine::json::Write(line, -1), s.fileWarned);

    // Moved last, as the line above is built from the event. It is kept in memory even when the
    // file cannot be written.
    s.events.push_back(std::move(event));
}

std::vector<LoggedEvent> AppAnalytics::Events() { return Sdk().events; }

// The reference points into the shared record: UseSettings or Reset may free it, so do not keep it
// across them.
const AppAnalyticsSettings& AppAnalytics::Settings() {
    SdkState& s = Sdk();
    {
        std::lock_guard lock(s.mutex);
        if (s.settings) return *s.settings;
    }
    std::string error;
    const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find(typeid(AppAnalyticsSettings));
    auto asset = type ? engine::AssetDatabase::Load(kSettingsAsset, type, error) : nullptr;
    if (!type) error = "the settings type is not registered";
    auto loaded = std::dynamic_pointer_cast<AppAnalyticsSettings>(asset);
    if (loaded) KeepEventsFileInside(*loaded); // the loaded record is mended, so it says so once
    std::shared_ptr<const AppAnalyticsSettings> settings = loaded;
    // The fallback is stored like a loaded asset, so a failed load is warned of once and not tried
    // again on each call.
    if (!settings) {
        engine::Log::Warning("app analytics: " + error + "; using the default settings");
        settings = std::make_shared<AppAnalyticsSettings>();
    }
    std::lock_guard lock(s.mutex);
    s.settings = settings;
    return *s.settings;
}

// Null makes the next Settings call load the asset again. A default app that already exists keeps
// its id.
void AppAnalytics::UseSettings(std::shared_ptr<const AppAnalyticsSettings> settings) {
    SdkState& s = Sdk();
    std::lock_guard lock(s.mutex);
    s.settings = std::move(settings);
}

void AppAnalytics::SetEventsFile(std::filesystem::path file) {
    // An empty path still counts as set: it turns file output off and does not bring back the
    // settings' file.
    Sdk().eventsFile = std::move(file);
    Sdk().fileWarned = false;
}

std::filesystem::path AppAnalytics::EventsFile() {
    if (Sdk().eventsFile) return *Sdk().eventsFile;
    std::filesystem::path file = Settings().eventsFile;
    if (file.empty() || file.is_absolute()) return file;
    // Relative files go to the running game's data folder; with no game running, nowhere.
    std::filesystem::path folder = engine::Runtime::DataFolder();
    return folder.empty() ? folder : folder / file;
}

void AppAnalytics::Reset() {
    SdkState& s = Sdk();
    // Waited for before locking: a continuation may call App::DefaultInstance, which needs the
    // same mutex, and would otherwise never finish.
    if (s.latestCheck) s.latestCheck->Wait();
    std::lock_guard lock(s.mutex);
    s.settings.reset();
    s.defaultApp.reset();
    s.events.clear();
    s.eventsFile.reset();
    s.fileWarned = false;
    s.checksStarted = 0;
    s.latestCheck.reset();
}

void RegisterAppAnalyticsTypes() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddEnum<DependencyStatus>("DependencyStatus", {{"Available", 0},
                                                     {"Missing", 1},
                                                     {"Disabled", 2},
                                                     {"UpdateRequired", 3},
                                                     {"Updating", 4},
                                                     {"PermissionDenied", 5},
                                                     {"Invalid", 6},
                                                     {"Other", 7}});
    using S = AppAnalyticsSettings;
    // Has to run before the first Settings call; otherwise the type is not found and the defaults
    // are stored instead.
    r.AddAsset<S>("AppAnalyticsSettings")
        .Field("appId", &S::appId)
        .Field("eventsFile", &S::eventsFile)
        .Field("dependencyStatus", &S::dependencyStatus)
        .Field("dependencyCheckFault", &S::dependencyCheckFault);
}

} // namespace packages::app_analytics
