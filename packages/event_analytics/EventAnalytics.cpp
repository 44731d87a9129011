/*
 * Keeps one process-wide session behind static calls: the settings, the events so far, their count
 * and an optional file override. Initialize has to come before CustomEvent, which drops events
 * until then; afterwards an event is stamped with the world's real time, written as a JSON line if
 * there is a file, and kept in memory. Settings are loaded on first use and fall back to defaults.
 * The file path is worked out anew for each event, so the target can change in mid-session.
 */
#include "packages/event_analytics/EventAnalytics.h"

#include <fstream>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/io/Json.h"
#include "engine/io/SceneFile.h"
#include "engine/runtime/Runtime.h"

namespace packages::event_analytics {

namespace {

constexpr const char* kSettingsAsset = "data/analytics/EventAnalyticsSettings.json";

struct SdkState {
    std::shared_ptr<const EventAnalyticsSettings> settings;
    bool initialized = false;
    int initializeCalls = 0;
    // Number of the latest event, written as "n"; the first event after a reset gets 1.
    int sessionEvents = 0;
    std::vector<CustomEventRecord> events;
    // Unset lets the settings decide; set to an empty path, it keeps events in memory only.
    std::optional<std::filesystem::path> eventsFile;
    // Limits the write warning to one until SetEventsFile or Reset clears it.
    bool fileWarned = false;
};

SdkState& Sdk() {
    // Never destroyed: it holds engine objects, which must not outlive the engine's object table
    // at exit.
    static SdkState* state = new SdkState;
    return *state;
}

// The settings file may name only a file inside the data folder: an absolute name, or one that
// climbs out with "..", is refused with one error and the default name is used instead.
void KeepEventsFileInside(EventAnalyticsSettings& settings) {
    // Normalising first folds inner steps: "a/../b.jsonl" becomes "b.jsonl" and passes, while
    // "a/../../b.jsonl" becomes "../b.jsonl" and is refused. The root test also catches Windows
    // names such as "C:b.jsonl", which have a root but do not count as absolute. An empty name
    // passes and means no file.
    const std::filesystem::path name = std::filesystem::path(settings.eventsFile).lexically_normal();
    if (!name.has_root_path() && (name.empty() || *name.begin() != "..")) return;
    const std::string fallback = EventAnalyticsSettings{}.eventsFile;
    const auto file = engine::AssetDatabase::Resolve(kSettingsAsset);
    engine::Log::Error((file ? file->string() : std::string(kSettingsAsset)) +
                       ": EventAnalyticsSettings, field 'eventsFile': '" + settings.eventsFile +
                       "' is outside the game's data folder; writing '" + fallback + "' in it instead");
    settings.eventsFile = fallback;
}

} // namespace

void EventAnalytics::Initialize() {
    SdkState& s = Sdk();
    ++s.initializeCalls;
    if (s.initialized) return;
    // Called for its effect: loading, and a warning about it, happen here and not at the first
    // event.
    Settings();
    s.initialized = true;
}

bool EventAnalytics::IsInitialized() { return Sdk().initialized; }
int EventAnalytics::InitializeCalls() { return Sdk().initializeCalls; }

void EventAnalytics::CustomEvent(std::string name, std::map<std::string, std::string> fields) {
    SdkState& s = Sdk();
    if (!s.initialized) {
        engine::Log::Warning("event analytics: not initialised; event '" + name + "' dropped");
        return;
    }
    engine::World* world = engine::World::CurrentOrNull();
    // The arguments are moved from here on, so the code below reads them through the record.
    // Without a world the time is 0.
    CustomEventRecord record{std::move(name), std::move(fields), world ? world->GetTime().realTime : 0.0};

    engine::Value data = engine::Value::Members{};
    for (const auto& [k, v] : record.fields)
        data.Set(k, v);
    engine::Value line = engine::Value::Members{};
    line.Set("game", Settings().gameKey);
    line.Set("build", Settings().buildName);
    // Counts the event even when no file is written, so numbers in a file may start above 1.
    line.Set("n", ++s.sessionEvents);
    line.Set("time", record.time);
    line.Set("category", "custom");
    line.Set("event", record.name);
    line.Set("fields", std::move(data));

    if (std::filesystem::path file = EventsFile(); !file.empty()) {
        std::error_code ec;
        // The error code form does not throw when a folder can't be made; opening the file then
        // fails and the warning below reports it.
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::app);
        // The write stands first in the condition, so it is tried for later events too; just the
        // warning is held back after a failure.
        if (!(out << engine::json::Write(line, -1) << '\n') && !s.fileWarned) {
            engine::Log::Warning("event analytics: cannot write the events file " + file.string());
            s.fileWarned = true;
        }
    }
    s.events.push_back(std::move(record));
}

std::vector<CustomEventRecord> EventAnalytics::Events() { return Sdk().events; }

// The result is cached, defaults included, so a failed load is not tried again until the settings
// are cleared. The reference stays valid only while something holds that record; UseSettings and
// Reset let go of it here.
const EventAnalyticsSettings& EventAnalytics::Settings() {
    SdkState& s = Sdk();
    if (!s.settings) {
        std::string error;
        // RegisterEventAnalyticsTypes must run before the first use, or the defaults are taken and
        // kept.
        const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find(typeid(EventAnalyticsSettings));
        auto asset = type ? engine::AssetDatabase::Load(kSettingsAsset, type, error) : nullptr;
        if (!type) error = "the settings type is not registered";
        // A failed load and an asset of another type both end as null here, and so take the
        // defaults.
        auto loaded = std::dynamic_pointer_cast<EventAnalyticsSettings>(asset);
        if (loaded) KeepEventsFileInside(*loaded); // the loaded record is mended, so it says so once
        s.settings = loaded;
        if (!s.settings) {
            engine::Log::Warning("event analytics: " + error + "; using the default settings");
            s.settings = std::make_shared<EventAnalyticsSettings>();
        }
    }
    return *s.settings;
}

// Null makes the next Settings call load the asset again.
void EventAnalytics::UseSettings(std::shared_ptr<const EventAnalyticsSettings> settings) {
    Sdk().settings = std::move(settings);
}

void EventAnalytics::SetEventsFile(std::filesystem::path file) {
    Sdk().eventsFile = std::move(file);
    Sdk().fileWarned = false;
}

std::filesystem::path EventAnalytics::EventsFile() {
    if (Sdk().eventsFile) return *Sdk().eventsFile;
    std::filesystem::path file = Settings().eventsFile;
    if (file.empty() || file.is_absolute()) return file;
    // Relative files go to the running game's data folder; with no game running, nowhere.
    std::filesystem::path folder = engine::Runtime::DataFolder();
    return folder.empty() ? folder : folder / file;
}

// Assigns a fresh state to the same object; Initialize is needed again before events are taken.
void EventAnalytics::Reset() { Sdk() = SdkState{}; }

void RegisterEventAnalyticsTypes() {
    using S = EventAnalyticsSettings;
    engine::TypeRegistry::Instance()
        .AddAsset<S>("EventAnalyticsSettings")
        .Field("gameKey", &S::gameKey)
        .Field("buildName", &S::buildName)
        .Field("eventsFile", &S::eventsFile);
}

} // namespace packages::event_analytics
