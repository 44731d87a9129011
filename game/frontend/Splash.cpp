/*
 * Loads the next scene behind a progress bar and holds it back until the bar is full. LoadTask
 * waits out the delay, starts the load with activation off and then sets asyncOperation. That
 * pointer is the signal for the rest: until it is set, OnFrame leaves the bar alone and
 * LoadComplete only logs an error. From then on OnFrame moves the bar towards the load's progress
 * and allows activation when it arrives.
 */
#include "game/frontend/Splash.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Widgets.h"

namespace game {

namespace {

// For values up to 1 the tolerance is 1e-6; above that it grows with the larger value.
bool Approximately(float a, float b) {
    float tolerance = std::max(1e-6f * std::max(std::max(std::fabs(a), std::fabs(b)), 1.0f),
                               8 * std::numeric_limits<float>::denorm_min());
    return std::fabs(b - a) < tolerance;
}

} // namespace

// Counts only until the delay is over, when LoadTask reads loadLevel.
void splash::ChangeNumber(int x) { loadLevel = x; }

void splash::LoadComplete() {
    if (!asyncOperation) {
        engine::Log::Error("splash: LoadComplete before the load has started");
        return;
    }
    // Lets the scene activate without waiting for the bar.
    asyncOperation->allowActivation = true;
}

void splash::OnEnable() { StartTask(LoadTask()); }

engine::Task splash::LoadTask() {
    co_await engine::WaitSeconds{delay};
    engine::Runtime* runtime = engine::Runtime::Current();
    if (!runtime) {
        engine::Log::Error("splash: no running game to load build index " + std::to_string(loadLevel));
        co_return;
    }
    std::shared_ptr<engine::SceneLoad> load = runtime->LoadSceneAsync(loadLevel);
    // A refused load leaves the screen as it is.
    if (!load->error.empty()) {
        engine::Log::Error("splash: " + load->error);
        co_return;
    }
    // Switched off before the load is handed to OnFrame, so the scene can't take over while the
    // bar is still short.
    load->allowActivation = false;
    asyncOperation = std::move(load);
}

void splash::OnFrame() {
    if (!asyncOperation) return;
    // A progress of 0.9 counts as a full bar, so 0.45 shows as half.
    targetValue = asyncOperation->progress / 0.9f;
    float step = kBarSpeed * engine::Time::DeltaTime();
    // Within one step the bar lands exactly on the target. Otherwise it would swing around it and
    // might miss the test for 1 below.
    if (std::fabs(targetValue - currentValue) <= step)
        currentValue = targetValue;
    else
        currentValue += targetValue > currentValue ? step : -step;
    loadingBar->SetFillAmount(currentValue);
    if (loadingText) loadingText->text = currentValue <= 0.6f ? loadDialogue1 : loadDialogue2;
    // Halves go to the even neighbour.
    std::fesetround(FE_TONEAREST);
    // lrint follows the rounding mode set above: 12.5 becomes 12 and 37.5 becomes 38.
    long percent = std::lrint(currentValue * 100);
    percentText->text = "Loading..." + std::to_string(percent) + " %";
    // Tests the bar as shown, not the load, so a fast load still lets the bar run to its end.
    if (Approximately(currentValue, 1.0f)) asyncOperation->allowActivation = true;
}

void RegisterSplash() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddComponent<splash, engine::Behaviour>("splash")
        .Field("delay", &splash::delay)
        .Field("loadingText", &splash::loadingText)
        .Field("percentText", &splash::percentText)
        .Field("loadingBar", &splash::loadingBar)
        .Field("loadDialogue1", &splash::loadDialogue1)
        .Field("loadDialogue2", &splash::loadDialogue2)
        .Field("loadLevel", &splash::loadLevel)
        .Method("ChangeNumber", &splash::ChangeNumber)
        .Method("LoadComplete", &splash::LoadComplete);
}

} // namespace game
