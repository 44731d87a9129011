/*
 * Runs the change between day and night as one task that dims the current sky, swaps the material
 * and brightens the new one. MakeDay and MakeNight only record the wish and choose the target
 * values; StartTransition ensures that a single fade runs. CrossFade takes its starting values
 * from RenderSettings and not from fixed day or night figures, so a fade can take over from an
 * interrupted one without a jump.
 */
#include "game/gameplay/SkyboxTransition.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/RenderSettings.h"
#include "engine/text/NumberText.h"

namespace game {

using engine::RenderSettings;

namespace {
constexpr const char* kExposure = "_Exposure";
/// The window draws a sky without the property at exposure 1.
constexpr float kDefaultExposure = 1.0f;
/// The shortest fade the scenes may ask for (s).
constexpr float kShortestFade = 1.0f;
} // namespace

void SkyboxTransition::OnCreate() {
    const std::string where = GetGameObject().Path() + ", SkyboxTransition: field '";
    if (!morningSky) throw engine::MissingReferenceError(where + "morningSky' is not set");
    if (!nightSky) throw engine::MissingReferenceError(where + "nightSky' is not set");
    // The fades write "_Exposure" into these materials, so they work on copies to leave the sky
    // assets unchanged.
    _morningInstance = morningSky->Copy();
    _nightInstance = nightSky->Copy();
    RenderSettings::SetSkybox(_morningInstance);
    RenderSettings::SetAmbientLight(dayAmbientColor);
}

void SkyboxTransition::OnDestroy() {
    _morningInstance.reset();
    _nightInstance.reset();
}

void SkyboxTransition::MakeDay() {
    if (_isDay) return;
    // Set at the request and not at the end of the fade, so MakeNight is accepted while the fade
    // to day is still running.
    _isDay = true;
    StartTransition(_morningInstance, dayExposure, dayAmbientColor);
}

void SkyboxTransition::MakeNight() {
    if (!_isDay) return;
    _isDay = false;
    StartTransition(_nightInstance, nightExposure, nightAmbientColor);
}

void SkyboxTransition::StartTransition(engine::AssetRef<engine::Material> target, float targetExposure,
                                       engine::Color targetAmbient) {
    // Two fades at once would both write the exposure and the ambient light in each frame.
    if (_activeTransition) StopTask(_activeTransition);
    _activeTransition = StartTask(CrossFade(std::move(target), targetExposure, targetAmbient));
}

float SkyboxTransition::Duration() {
    // The result is above 0 for any zero or negative setting, so CrossFade's loop runs at least
    // once and makes the swap.
    if (transitionDuration > 0) return transitionDuration;
    if (!warnedDuration_) {
        warnedDuration_ = true;
        engine::Log::Warning(GetGameObject().Path() + ", SkyboxTransition: field 'transitionDuration' is " +
                             engine::text::General(transitionDuration, engine::Culture::Invariant()) +
                             ", not above 0; fading over 1 s");
    }
    return kShortestFade;
}

engine::Task SkyboxTransition::CrossFade(engine::AssetRef<engine::Material> target, float targetExposure,
                                         engine::Color targetAmbient) {
    engine::AssetRef<engine::Material> working = RenderSettings::Skybox();
    if (!working) working = target; // a sky taken away meanwhile: fade the target alone
    // Turning back before the midpoint finds the target itself already in use, partly dimmed; it
    // then fades from that value to 0 and rises again.
    const float startExposure = working->GetFloat(kExposure, kDefaultExposure);
    const engine::Color startAmbient = RenderSettings::AmbientLight();
    const float duration = Duration();
    float elapsed = 0;
    bool swapped = false;
    while (elapsed < duration) {
        elapsed += engine::Time::DeltaTime();
        const float t = engine::math::Clamp01(elapsed / duration);
        // Smooth step, slow at both ends. At t = 0.25, k is about 0.156 and the old sky has 0.69
        // of its starting exposure; at t = 0.75, k is about 0.844 and the new sky has 0.69 of its
        // target.
        const float k = t * t * (3 - 2 * t);
        RenderSettings::SetAmbientLight(engine::math::Lerp(startAmbient, targetAmbient, k));
        if (t < 0.5f) {
            working->SetFloat(kExposure, startExposure * (1 - std::min(1.0f, 2 * k)));
        } else {
            // Swaps once, in the first frame at or past the midpoint. A long frame that jumps
            // straight to t = 1 still comes through here.
            if (!swapped) {
                RenderSettings::SetSkybox(target);
                working = target;
                swapped = true;
            }
            working->SetFloat(kExposure, targetExposure * std::clamp((k - 0.5f) * 2, 0.0f, 1.0f));
        }
        RenderSettings::UpdateEnvironment();
        co_await engine::NextFrame{};
    }
    // By now working is the target sky; the exact end values are written once more, free of
    // rounding.
    working->SetFloat(kExposure, targetExposure);
    RenderSettings::SetAmbientLight(targetAmbient);
    RenderSettings::UpdateEnvironment();
    _activeTransition = {};
}

void RegisterSkyboxTransition() {
    engine::TypeRegistry::Instance()
        .AddComponent<SkyboxTransition, engine::Behaviour>("SkyboxTransition")
        .Field("morningSky", &SkyboxTransition::morningSky)
        .Field("nightSky", &SkyboxTransition::nightSky)
        .Field("transitionDuration", &SkyboxTransition::transitionDuration)
        .Field("dayExposure", &SkyboxTransition::dayExposure)
        .Field("nightExposure", &SkyboxTransition::nightExposure)
        .Field("dayAmbientColor", &SkyboxTransition::dayAmbientColor)
        .Field("nightAmbientColor", &SkyboxTransition::nightAmbientColor)
        .Method("MakeDay", &SkyboxTransition::MakeDay)
        .Method("MakeNight", &SkyboxTransition::MakeNight);
}

} // namespace game
