#pragma once
// The second analytics SDK: initialised once, then takes custom events with a dictionary of
// text fields. Every event is kept in memory and appended as one JSON line to the events file.
// Main thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace packages::event_analytics {

/// The SDK's own settings, read from data/analytics/EventAnalyticsSettings.json.
class EventAnalyticsSettings : public engine::Asset {
public:
    std::string gameKey = "delivery";
    std::string buildName = "1.0";
    /// Events file, inside the game's data folder. The settings file may name no file outside it
    /// (absolute, or climbing out with ".."); an absolute path set in code is used as it is.
    std::string eventsFile = "event_analytics_events.jsonl";
};

/// A custom event as the SDK received it.
struct CustomEventRecord {
    std::string name;
    std::map<std::string, std::string> fields;
    /// Real time of the engine when it arrived (s).
    double time = 0;
};

class EventAnalytics {
public:
    /// Reads the settings and starts the session; later calls do nothing.
    static void Initialize();
    static bool IsInitialized();
    /// Calls of Initialize so far, the ignored ones included.
    static int InitializeCalls();

    /// Records a custom event and appends it to the events file. Before Initialize the event is
    /// dropped with a warning.
    static void CustomEvent(std::string name, std::map<std::string, std::string> fields);
    /// Events received so far, oldest first.
    static std::vector<CustomEventRecord> Events();

    static const EventAnalyticsSettings& Settings();
    static void UseSettings(std::shared_ptr<const EventAnalyticsSettings> settings);
    /// Where events go: the file set here, else the settings' file in the game's data folder
    /// (none while no game runs).
    static void SetEventsFile(std::filesystem::path file);
    static std::filesystem::path EventsFile();

    /// Forgets the session, settings, events and file (between tests).
    static void Reset();
};

void RegisterEventAnalyticsTypes();

} // namespace packages::event_analytics
