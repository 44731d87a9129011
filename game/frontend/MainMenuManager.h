#pragma once
// The main menu: asks for an interstitial and hides the medium rectangle when it starts, opens
// the three links, shows the watch-ad panel, and runs the daily reward when the network time
// arrives (NetDateTime calls CheckDailyReward).

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace engine {
class Image;
}

namespace game {

class MainMenuManager : public engine::Behaviour {
public:
    // ---- designer data, in the game's declaration order ----
    std::string privacylink;
    std::string storelink;
    std::string moregameslink;
    /// Shown when a day unlocks.
    engine::Handle<engine::GameObject> DailyRewardPanel;
    /// One image per reward day, in day order; each image's object also carries the day's button,
    /// whose scene listeners grant that day's reward.
    std::vector<engine::Handle<engine::Image>> Buttons;
    /// Colour of the day that is unlocked now.
    engine::Color AvailableColor = engine::Color::White();

    /// Hours that must pass between two unlocks.
    static constexpr double kHoursBetweenDays = 24.0;

    void ShowMREC();
    void Privacy();
    void Store();
    void MoreGames();
    /// Shows the watch-ad panel with `rewardText`.
    void ShowWatchAdPanel(std::string rewardText);
    /// Unlocks the next day button at the first check and whenever 24 hours or more of the time
    /// service's clock have passed since the last unlock; keeps "Day" and "lastdatetime".
    void CheckDailyReward();

protected:
    void OnStart() override;

private:
    /// Every day white and not interactable, then day `day` in AvailableColor and interactable;
    /// stores "Day" = day + 1 and the unlock time, and shows the panel.
    void UnlockDay(int day, const std::string& unlockedAt);
    /// Names the first entry of Buttons that is empty or has no button, or "" when all are fine.
    std::string CheckButtons() const;
};

void RegisterMainMenuManager();

} // namespace game
