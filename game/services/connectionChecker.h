#pragma once
// The single connectivity overlay: shows the no-internet overlay exactly while the device has no
// network, and hosts the watch-ad panel.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {
class Button;
class Label;
} // namespace engine

namespace game {

class connectionChecker : public engine::Behaviour {
public:
    // ---- designer data; kept across scene loads with the checker ----
    /// The no-internet overlay.
    engine::Handle<engine::GameObject> NoInternetCanvas;
    /// The watch-ad panel.
    engine::Handle<engine::GameObject> WatchAdPanel;
    /// The panel's reward text.
    engine::Handle<engine::Label> rewardAdText;
    /// The panel's watch button (scene wiring only; the checker never reads it).
    engine::Handle<engine::Button> watchButton;

    /// The registered checker; empty when none.
    static inline engine::Handle<connectionChecker> Instance;

    /// Sets the panel's reward text, then shows the watch-ad panel.
    void ShowWatchPanelButton(std::string rewardText);

protected:
    void OnCreate() override;
    void OnFrame() override;
};

} // namespace game
