/*
 * Turns a web reply into the time the daily reward goes by. OnCreate keeps a single clock alive
 * and starts the first request; the task then waits for the reply, reads two texts from its JSON,
 * parses both and stores them. Only after that does it call the menu's CheckDailyReward, which
 * reads UTCtime back through Instance. A failure on the way is logged and ends the task with the
 * earlier times untouched.
 */
#include "game/frontend/NetDateTime.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/net/JsonReply.h"
#include "engine/net/WebRequest.h"
#include "engine/text/Pattern.h"
#include "game/frontend/MainMenuManager.h"
#include "game/frontend/ServerTime.h"

namespace game {

namespace {
constexpr const char* kFailed = "Time request failed";
} // namespace

void NetDateTime::OnCreate() {
    engine::World& world = GetGameObject().GetWorld();
    // A second clock, such as one in a scene loaded again, destroys its own object and sends no
    // request, so the first stays registered.
    if (Instance && Instance.Get() != this) {
        world.Destroy(GetGameObject());
        return;
    }
    Instance = this;
    world.KeepAcrossLoads(GetGameObject());
    StartTask(RequestTime());
}

// Doesn't cancel a request under way. Each good reply runs the check; soon after an unlock, that
// check stops at the 24-hour rule.
void NetDateTime::GetTime() { StartTask(RequestTime()); }

engine::Task NetDateTime::RequestTime() {
    engine::WebRequest request =
        engine::WebRequest::Get(engine::WebSettings::Current().TimeServiceUrl(kPath));
    co_await request.Done();
    const engine::WebReply& reply = request.Reply();
    if (reply.result != engine::WebResult::Success) {
        engine::Log::Info(kFailed);
        co_return;
    }
    // A reply that cannot be read ends the same way as a failed request: no reward this run.
    std::map<std::string, std::string> texts;
    std::string error;
    if (!engine::ReadJsonTexts(reply.body, {"datetime", "utc_datetime"}, texts, error, "time reply")) {
        engine::Log::Info(kFailed);
        co_return;
    }
    ServerTime server{texts["datetime"], texts["utc_datetime"]};
    std::optional<engine::DateTime> local = parseToDateTime(server.datetime);
    std::optional<engine::DateTime> utc = parseToDateTime(server.utc_datetime);
    // Both texts must parse before either time is stored, so the two come from the same reply.
    if (!local || !utc) {
        engine::Log::Info(kFailed);
        co_return;
    }
    LocalTime = *local;
    UTCtime = *utc;
    // The reply may come after the menu has gone (this clock outlives it).
    MainMenuManager* menu = MainManager.Get();
    if (!menu || menu->IsDestroyPending()) {
        engine::Log::Info("Daily reward not checked: the main menu has gone");
        co_return;
    }
    menu->CheckDailyReward();
}

std::optional<engine::DateTime> NetDateTime::parseToDateTime(std::string value) {
    // "2024-03-09T19:05:42.513+01:00" gives "2024-03-09" and "19:05:42"; the offset has no
    // seconds, so the time pattern can't match it. Both members are overwritten by each call, and
    // after a reply they hold the UTC parts, which are parsed last.
    date = engine::text::FirstMatch(value, R"(^\d{4}-\d{2}-\d{2})");
    time = engine::text::FirstMatch(value, R"(\d{2}:\d{2}:\d{2})");
    // Read in the shape the two patterns cut, whatever the device culture.
    return engine::text::TryParseDateAndTime(date + " " + time);
}

void RegisterNetDateTime() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddComponent<NetDateTime, engine::Behaviour>("NetDateTime")
        .Field("MainManager", &NetDateTime::MainManager)
        .Method("GetTime", &NetDateTime::GetTime);
}

} // namespace game
