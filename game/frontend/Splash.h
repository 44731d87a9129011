#pragma once
// The loading screen: when its object is enabled it waits `delay`, starts loading scene
// `loadLevel` in the background with its activation held back, and drives the bar, the percent
// and the status text from the load's progress; the new scene takes over when the bar is full.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Task.h"

namespace engine {
class Label;
class Image;
struct SceneLoad;
} // namespace engine

namespace game {

class splash : public engine::Behaviour {
public:
    float delay = 0.2f;
    /// Optional: when empty no status text is written.
    engine::Handle<engine::Label> loadingText;
    engine::Handle<engine::Label> percentText;
    engine::Handle<engine::Image> loadingBar;
    /// Empty until the load has started.
    std::shared_ptr<engine::SceneLoad> asyncOperation;
    float targetValue = 0;
    float currentValue = 0;
    std::string loadDialogue1;
    std::string loadDialogue2;
    int loadLevel = 0;

    /// The bar's fastest climb, in fill per second.
    static constexpr float kBarSpeed = 3.0f;

    void ChangeNumber(int x);
    /// Lets the loaded scene activate at once; before the load has started it logs an error.
    void LoadComplete();

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    engine::Task LoadTask();
};

void RegisterSplash();

} // namespace game
