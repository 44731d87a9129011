#pragma once
// The one network clock: asks the world-time service for the time once per run (and again for
// each scene-bound GetTime), and when the reply is good has the main menu check the daily
// reward. Lives for the whole run.

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/text/DateTimeText.h"

namespace game {

class MainMenuManager;

class NetDateTime : public engine::Behaviour {
public:
    // ---- designer data ----
    /// The main menu whose daily reward the reply drives.
    engine::Handle<MainMenuManager> MainManager;

    // ---- from the latest good reply ----
    /// The reply's "datetime", without its fractions and zone.
    engine::DateTime LocalTime;
    /// The reply's "utc_datetime", without its fractions and zone: the daily reward's clock.
    engine::DateTime UTCtime;

    /// The registered clock; empty when none.
    static inline engine::Handle<NetDateTime> Instance;

    /// The path asked on the time service's host.
    static constexpr const char* kPath = "/api/ip";

    /// Starts another time request.
    void GetTime();

    /// The date and time of day last cut from a reply value (for tests and tools).
    const std::string& Date() const { return date; }
    const std::string& TimeOfDay() const { return time; }

protected:
    void OnCreate() override;

private:
    engine::Task RequestTime();
    /// The first "yyyy-MM-dd" at the start of `value` and the first "HH:mm:ss" in it, read in
    /// that fixed shape; nothing when either is missing or they make no real date and time.
    std::optional<engine::DateTime> parseToDateTime(std::string value);

    std::string date;
    std::string time;
};

void RegisterNetDateTime();

} // namespace game
