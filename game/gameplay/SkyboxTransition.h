#pragma once
// Day and night: cross-fades the scene's sky between a day and a night material. The sky in use
// fades to exposure 0, the other takes its place at the midpoint and rises to its exposure,
// while the ambient light eases to the day or night colour (smooth step over the fade).

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"

namespace game {

class SkyboxTransition : public engine::Behaviour {
public:
    // ---- designer data ----
    engine::AssetRef<engine::Material> morningSky;
    engine::AssetRef<engine::Material> nightSky;
    /// Seconds of one cross-fade (1..10 in the scenes; 0 or less is taken as 1, with a warning).
    float transitionDuration = 3.0f;
    /// "_Exposure" of the day sky at the end of a fade to day (0..2).
    float dayExposure = 1.3f;
    /// "_Exposure" of the night sky at the end of a fade to night (0..2).
    float nightExposure = 0.05f;
    engine::Color dayAmbientColor{1, 1, 1, 1};
    engine::Color nightAmbientColor{0.05f, 0.05f, 0.1f, 1};

    // ---- run time ----
    /// The running cross-fade, if any.
    engine::TaskHandle _activeTransition;
    /// The sky last asked for is the day sky.
    bool _isDay = true;
    /// This component's own copies of the two skies (made at creation, dropped at destruction).
    engine::AssetRef<engine::Material> _morningInstance;
    engine::AssetRef<engine::Material> _nightInstance;

    /// Fades to the day sky unless day was the last asked for.
    void MakeDay();
    /// Fades to the night sky unless night was the last asked for.
    void MakeNight();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    /// Stops a running fade where it stands and starts one from the current state.
    void StartTransition(engine::AssetRef<engine::Material> target, float targetExposure,
                         engine::Color targetAmbient);
    engine::Task CrossFade(engine::AssetRef<engine::Material> target, float targetExposure,
                           engine::Color targetAmbient);
    /// transitionDuration, or 1 s (warned once) when it is not above 0.
    float Duration();

    bool warnedDuration_ = false;
};

void RegisterSkyboxTransition();

} // namespace game
