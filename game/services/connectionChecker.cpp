#include "game/services/connectionChecker.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/ui/Widgets.h"

namespace game {

void connectionChecker::OnCreate() {
    engine::World& world = GetGameObject().GetWorld();
    if (Instance) {
        world.Destroy(GetGameObject());
        return;
    }
    Instance = this;
    world.KeepAcrossLoads(GetGameObject());
}

void connectionChecker::OnFrame() {
    // An overlay missing from the scene is scene data's fault; there is nothing to switch.
    engine::GameObject* overlay = NoInternetCanvas.Get();
    if (!overlay) return;
    bool offline = engine::Device::NetworkReachability() == engine::Reachability::None;
    // Written only on a change, so a state set from elsewhere is corrected in the next frame.
    if (offline != overlay->ActiveSelf()) overlay->SetActive(offline);
}

void connectionChecker::ShowWatchPanelButton(std::string rewardText) {
    rewardAdText->text = std::move(rewardText);
    WatchAdPanel->SetActive(true);
}

} // namespace game
