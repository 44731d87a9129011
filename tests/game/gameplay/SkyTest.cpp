// Day and night: the cross-fade of the sky copies' exposure and of the ambient light over the
// smooth-step curve, interruptions before and after the swap, time scale 0, and the hub's verbs.

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSettings.h"
#include "game/GameTypes.h"
#include "game/gameplay/SkyboxTransition.h"
#include "tests/testkit/Game.h"
#include "tests/testkit/game/HubScene.h"

using namespace engine;
using game::SkyboxTransition;

namespace {

/// Frames of a quarter second. A request made between frames runs its first pass at once with
/// the last frame's time, so n frames after it the fade is (n + 1) quarters in.
constexpr double kQuarter = 0.25;

struct SkyRig {
    explicit SkyRig(float duration = 3) {
        hubtest::Options o = hubtest::BareLevels(4);
        o.firstFrame = kQuarter;
        hub = std::make_unique<hubtest::HubScene>(world, o);
        day = std::make_shared<Material>();
        day->color = {0.5f, 0.7f, 1, 1};
        day->SetFloat("_Exposure", 1.3f);
        night = std::make_shared<Material>();
        night->color = {0.1f, 0.1f, 0.3f, 1};
        night->SetFloat("_Exposure", 0.5f);
        auto& scene = world.CreateObject("Environment").AddComponent<RenderSettings>();
        scene.skybox = std::make_shared<Material>(); // the scene's own sky, replaced at creation
        scene.ambientLight = {0.3f, 0.3f, 0.3f, 1};
        auto& g = world.CreateObject("Sky");
        g.SetActive(false);
        sky = &g.AddComponent<SkyboxTransition>();
        sky->morningSky = day;
        sky->nightSky = night;
        sky->transitionDuration = duration;
        g.SetActive(true);
        rain = &world.CreateObject("Rain");
        rain->SetActive(false);
        hub->hub->weatherHandler = sky;
        hub->hub->rainEffect = rain;
        world.Step(kQuarter);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(kQuarter);
    }
    static float Exposure() { return RenderSettings::Skybox()->GetFloat("_Exposure", -1); }
    bool ShowsNight() const { return RenderSettings::Skybox() == sky->_nightInstance; }

    testkit::Game running{game::RegisterGameTypes}; // a fresh, empty store
    World& world = running.GetWorld();
    std::unique_ptr<hubtest::HubScene> hub;
    AssetRef<Material> day, night;
    SkyboxTransition* sky = nullptr;
    GameObject* rain = nullptr;
};

TEST(Sky, TheSceneStartsOnItsOwnCopyOfTheDaySkyWithTheDayAmbient) {
    SkyRig rig;
    EXPECT_EQ(RenderSettings::Skybox(), rig.sky->_morningInstance);
    EXPECT_NE(rig.sky->_morningInstance, rig.day);
    EXPECT_FLOAT_EQ(SkyRig::Exposure(), 1.3f) << "the copy keeps the material's exposure";
    EXPECT_EQ(RenderSettings::AmbientLight(), (Color{1, 1, 1, 1}));
    rig.hub->hub->MakeDay();
    rig.Frames(2);
    EXPECT_FALSE(rig.sky->_activeTransition) << "day before any night does nothing";
}

TEST(Sky, NightFallsOverThreeSecondsOnTheSmoothStepCurve) {
    struct Case {
        const char* name;
        int frames; // after the request
        bool night;
        float exposure;  // of the sky in use
        float red, blue; // ambient
    };
    // k = 3t² − 2t³; before the midpoint the day copy shows 1.3 × (1 − 2k), after it the night
    // copy 0.05 × (2k − 1); the ambient runs from 1 to 0.05 (red) and to 0.1 (blue) by k.
    const Case cases[] = {
        {"at 0.75 s (k = 0.15625) the day sky is darkening", 2, false, 0.89375f, 0.8515625f, 0.859375f},
        {"at 1.5 s (k = 0.5) the night sky takes over, black", 5, true, 0.0f, 0.525f, 0.55f},
        {"at 2.25 s (k = 0.84375) the night sky rises", 8, true, 0.034375f, 0.1984375f, 0.240625f},
        {"at 3 s the night targets are reached", 11, true, 0.05f, 0.05f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkyRig rig;
        const auto refreshes = RenderSettings::EnvironmentRefreshCount();
        rig.hub->hub->MakeNight();
        rig.Frames(c.frames);
        EXPECT_EQ(rig.ShowsNight(), c.night);
        EXPECT_NEAR(SkyRig::Exposure(), c.exposure, 1e-5f);
        EXPECT_NEAR(RenderSettings::AmbientLight().r, c.red, 1e-5f);
        EXPECT_NEAR(RenderSettings::AmbientLight().g, c.red, 1e-5f);
        EXPECT_NEAR(RenderSettings::AmbientLight().b, c.blue, 1e-5f);
        EXPECT_EQ(RenderSettings::EnvironmentRefreshCount() - refreshes, static_cast<unsigned>(c.frames + 1))
            << "one refresh per pass";
        EXPECT_FLOAT_EQ(rig.day->GetFloat("_Exposure"), 1.3f) << "the designer's material is untouched";
    }
    SkyRig rig;
    const auto refreshes = RenderSettings::EnvironmentRefreshCount();
    rig.hub->hub->MakeNight();
    rig.Frames(12);
    EXPECT_FALSE(rig.sky->_activeTransition) << "ended the frame after the last pass";
    EXPECT_EQ(RenderSettings::EnvironmentRefreshCount() - refreshes, 13u) << "twelve passes and the end";
    EXPECT_FALSE(rig.sky->_isDay);
}

TEST(Sky, DayAskedForDuringTheFadeStartsAFreshFadeFromWhereTheSkyStands) {
    struct Case {
        const char* name;
        int framesIntoNight;
        bool nightAfterHalfASecond; // the sky in use 0.75 s into the new fade
        float exposureThen;
    };
    // At 1 s (k = 0.259259) the day copy stands at 1.3 × (1 − 0.518519) = 0.625926; at 2 s
    // (k = 0.740741) the night copy at 0.05 × 0.481481 = 0.024074. The new fade takes either down
    // by 1 − 2 × 0.15625 = 0.6875 at its 0.75 s.
    const Case cases[] = {
        {"before the midpoint the day copy keeps fading out, then rises again", 3, false, 0.430324f},
        {"after the midpoint the night copy fades out first", 7, true, 0.016551f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkyRig rig;
        rig.hub->hub->MakeNight();
        rig.Frames(c.framesIntoNight);
        rig.hub->hub->MakeDay();
        EXPECT_TRUE(rig.sky->_isDay);
        rig.Frames(2);
        EXPECT_EQ(rig.ShowsNight(), c.nightAfterHalfASecond);
        EXPECT_NEAR(SkyRig::Exposure(), c.exposureThen, 1e-5f);
        rig.Frames(3); // 1.5 s: the day copy takes over from black
        EXPECT_EQ(RenderSettings::Skybox(), rig.sky->_morningInstance);
        EXPECT_NEAR(SkyRig::Exposure(), 0.0f, 1e-6f);
        rig.Frames(6); // 3 s into the new fade
        EXPECT_NEAR(SkyRig::Exposure(), 1.3f, 1e-6f);
        EXPECT_EQ(RenderSettings::AmbientLight(), (Color{1, 1, 1, 1}));
    }
}

TEST(Sky, ARepeatedRequestAndTimeScaleZeroLeaveTheFadeAsItIs) {
    SkyRig rig;
    rig.hub->hub->MakeNight();
    rig.Frames(1);
    rig.hub->hub->MakeNight();
    rig.Frames(1);
    EXPECT_NEAR(SkyRig::Exposure(), 0.89375f, 1e-5f) << "0.75 s into the first fade, not restarted";
    Time::SetTimeScale(0);
    rig.Frames(8);
    Time::SetTimeScale(1);
    EXPECT_NEAR(SkyRig::Exposure(), 0.89375f, 1e-5f) << "stood still";
    EXPECT_NEAR(RenderSettings::AmbientLight().r, 0.8515625f, 1e-5f);
}

TEST(Sky, ADurationOfZeroIsTakenAsOneSecondWithOneWarning) {
    LogCapture log;
    SkyRig rig(0);
    rig.hub->hub->MakeNight();
    rig.Frames(3); // 1 s
    EXPECT_TRUE(rig.ShowsNight());
    EXPECT_NEAR(SkyRig::Exposure(), 0.05f, 1e-6f);
    rig.hub->hub->MakeDay();
    rig.Frames(3);
    EXPECT_NEAR(SkyRig::Exposure(), 1.3f, 1e-6f);
    const auto warnings = log.Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "Sky, SkyboxTransition: field 'transitionDuration' is 0, not above 0; fading over 1 s");
}

TEST(Sky, RainIsSwitchedOnAndOffAloneAndTheSkiesAreDroppedWithTheComponent) {
    SkyRig rig;
    rig.hub->hub->MakeRain(true);
    EXPECT_TRUE(rig.rain->ActiveSelf());
    EXPECT_TRUE(rig.sky->_isDay) << "the sky is left alone";
    rig.hub->hub->MakeRain(false);
    EXPECT_FALSE(rig.rain->ActiveSelf());
    std::weak_ptr<Material> nightCopy = rig.sky->_nightInstance;
    rig.world.Destroy(rig.sky->GetGameObject());
    rig.Frames(1);
    EXPECT_TRUE(nightCopy.expired());
}

} // namespace
