/*
 * Handles the menu's ads and links, and decides whether a reward day unlocks. CheckDailyReward
 * first makes sure that the clock and the scene's references are there, then compares the clock's
 * UTC time with the stored time of the last unlock. UnlockDay carries out the result on the
 * buttons and in the preferences. Two keys hold the state between runs: "Day" counts the days
 * unlocked so far, which is also the index of the next one, and "lastdatetime" holds the moment of
 * the last unlock.
 */
#include "game/frontend/MainMenuManager.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/device/Device.h"
#include "engine/prefs/Prefs.h"
#include "engine/text/DateTimeText.h"
#include "engine/text/NumberText.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/NetDateTime.h"
#include "game/services/AdManager.h"
#include "game/services/connectionChecker.h"

namespace game {

using engine::Log;
using engine::Prefs;
namespace text = engine::text;

void MainMenuManager::OnStart() {
    AdManager* ads = AdManager::Instance();
    if (!ads) {
        Log::Error("MainMenuManager '" + GetGameObject().Path() + "': no ads facade has registered");
        return;
    }
    ads->ShowInterstitial(nullptr);
    ads->HideMrec();
}

void MainMenuManager::ShowMREC() {
    AdManager* ads = AdManager::Instance();
    if (!ads) {
        Log::Error("MainMenuManager '" + GetGameObject().Path() + "': no ads facade has registered");
        return;
    }
    ads->ShowMrec();
}

void MainMenuManager::Privacy() { engine::Device::OpenURL(privacylink); }
void MainMenuManager::Store() { engine::Device::OpenURL(storelink); }
void MainMenuManager::MoreGames() { engine::Device::OpenURL(moregameslink); }

void MainMenuManager::ShowWatchAdPanel(std::string rewardText) {
    // Relies on a connectionChecker having registered itself before the panel is asked for.
    connectionChecker::Instance->ShowWatchPanelButton(std::move(rewardText));
}

// UnlockDay follows the panel, every image and every image's button without testing them, so this
// check has to pass first. Each handle is tested before its object is searched for a button.
std::string MainMenuManager::CheckButtons() const {
    if (!DailyRewardPanel) return "field 'DailyRewardPanel' is not set";
    if (Buttons.empty()) return "field 'Buttons' is empty";
    for (std::size_t i = 0; i < Buttons.size(); ++i) {
        if (!Buttons[i]) return "field 'Buttons[" + std::to_string(i) + "]' is not set";
        if (!Buttons[i]->GetGameObject().GetComponent<engine::Button>())
            return "field 'Buttons[" + std::to_string(i) + "]': its object has no Button";
    }
    return {};
}

void MainMenuManager::CheckDailyReward() {
    const std::string where = "MainMenuManager '" + GetGameObject().Path() + "': ";
    NetDateTime* clock = NetDateTime::Instance.Get();
    if (!clock) {
        Log::Error(where + "no network clock has registered");
        return;
    }
    // Scene faults are found before anything is written, so a check is all or nothing.
    if (std::string fault = CheckButtons(); !fault.empty()) {
        Log::Error(where + fault);
        return;
    }
    Prefs& prefs = Prefs::Current();
    // This is the time from the clock's latest good reply, not the device's time, so a reply has
    // to arrive before the check is made.
    const engine::DateTime now = clock->UTCtime;
    const std::string stored = prefs.GetString("lastdatetime", "");
    if (stored.empty()) {
        // With no unlock time stored, the first day unlocks whatever "Day" holds, and "Day"
        // becomes 1.
        UnlockDay(0, text::IsoDateTime(now));
        return;
    }

    // Stored in the fixed form; older saves hold the culture's general text.
    std::optional<engine::DateTime> last = text::TryParseIsoDateTime(stored);
    if (!last) last = text::TryParseGeneralDateTime(stored);
    if (last) {
        const double hours = text::HoursBetween(*last, now);
        Log::Info(text::GeneralDateTime(now));
        Log::Info(text::GeneralDateTime(*last));
        Log::Info(text::General(hours));
        // At 23.9 hours nothing happens and the buttons stay as they are; at exactly 24.0 the next
        // day unlocks.
        if (hours < kHoursBetweenDays) return;
    } else {
        // An unreadable text doesn't block the reward: the check goes on as if enough time had
        // passed, and an unlock below replaces the text with a readable one. Only its first 64
        // characters are logged, which keeps the line short.
        Log::Warning(where + "the stored \"lastdatetime\" '" + stored.substr(0, 64) +
                     "' is not a date-time; counting it as more than 24 hours ago");
    }

    int day = prefs.GetInt("Day", 0);
    // A negative count would index before the start of Buttons.
    if (day < 0) {
        Log::Warning(where + "the stored \"Day\" " + std::to_string(day) +
                     " is below 0; unlocking the first day");
        day = 0;
    }
    // With 7 buttons, a "Day" of 6 unlocks the last one and stores 7; the next check ends here
    // with nothing written, so the days don't start over.
    if (day >= static_cast<int>(Buttons.size())) {
        Log::Info("Daily reward: every day is unlocked already");
        return;
    }
    UnlockDay(day, text::IsoDateTime(now));
}

// Needs `day` within Buttons and a passed CheckButtons; both callers see to that.
void MainMenuManager::UnlockDay(int day, const std::string& unlockedAt) {
    // Every day is reset before one is opened, so a day left open by an earlier unlock closes and
    // a single button can be pressed.
    for (auto& image : Buttons) {
        image->color = engine::Color::White();
        image->GetGameObject().GetComponent<engine::Button>()->interactable = false;
    }
    engine::Image& today = *Buttons[static_cast<std::size_t>(day)];
    today.color = AvailableColor;
    today.GetGameObject().GetComponent<engine::Button>()->interactable = true;
    Prefs& prefs = Prefs::Current();
    // The count moves on at the unlock, not when the player presses the day's button.
    prefs.SetInt("Day", day + 1);
    DailyRewardPanel->SetActive(true);
    // The next wait runs from this moment, not from midnight: a day unlocked at 18:00 puts the
    // next at 18:00 the following day at the earliest.
    prefs.SetString("lastdatetime", unlockedAt);
}

void RegisterMainMenuManager() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddComponent<MainMenuManager, engine::Behaviour>("MainMenuManager")
        .Field("privacylink", &MainMenuManager::privacylink)
        .Field("storelink", &MainMenuManager::storelink)
        .Field("moregameslink", &MainMenuManager::moregameslink)
        .Field("DailyRewardPanel", &MainMenuManager::DailyRewardPanel)
        .Field("Buttons", &MainMenuManager::Buttons)
        .Field("AvailableColor", &MainMenuManager::AvailableColor)
        .Method("ShowMREC", &MainMenuManager::ShowMREC)
        .Method("Privacy", &MainMenuManager::Privacy)
        .Method("Store", &MainMenuManager::Store)
        .Method("MoreGames", &MainMenuManager::MoreGames)
        .Method("ShowWatchAdPanel", &MainMenuManager::ShowWatchAdPanel)
        .Method("CheckDailyReward", &MainMenuManager::CheckDailyReward);
}

} // namespace game
