// Cutscenes: the subtitle track's mixer and the scene-bound control of the director.

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/dialogue/subtitleTrack.h"
#include "game/dialogue/timelineManager.h"

using namespace engine;
using game::subtitleClip;
using game::subtitleTrack;
using game::timelineManager;

namespace {

// A quarter second has an exact binary form, so sums of steps land exactly on the times used
// below, such as 1.75 or 4.5, with no rounding drift.
constexpr double kDt = 0.25;

// The one `ease` value sets both fades, and leaving it at 0 gives a clip that starts and ends at
// full weight.
std::shared_ptr<subtitleClip> Subtitle(const std::string& text, double start, double duration,
                                       double ease = 0) {
    auto c = std::make_shared<subtitleClip>();
    c->subtitleText = text;
    c->start = start;
    c->duration = duration;
    c->easeIn = ease;
    c->easeOut = ease;
    return c;
}

// The track name "Subtitles" must stay equal to the key the fixture passes to SetBinding, since
// that name ties the track to the label's object. Tests that leave `length` at 0 still expect
// playback to run through their clips.
AssetRef<TimelineAsset> Cutscene(std::vector<std::shared_ptr<TimelineClip>> clips, double length = 0) {
    auto track = std::make_shared<subtitleTrack>();
    track->name = "Subtitles";
    track->clips = std::move(clips);
    auto t = std::make_shared<TimelineAsset>();
    t->tracks.push_back(track);
    t->duration = length;
    return t;
}

class Cutscenes : public ::testing::Test {
protected:
    // Types are registered and the director installed before any object is made. The label starts
    // red with the text "before", so a test can tell a written label from an untouched one. The
    // closing step gives the new components one frame before the test body runs.
    Cutscenes() {
        game::RegisterGameTypes();
        Director::Install(world);
        GameObject& d = world.CreateObject("Director");
        director = &d.AddComponent<Director>();
        manager = &d.AddComponent<timelineManager>();
        GameObject& l = world.CreateObject("Subtitle");
        label = &l.AddComponent<Label>();
        label->text = "before";
        label->color = {1, 0, 0, 1};
        director->SetBinding("Subtitles", &l);
        world.Step(kDt);
    }
    /// Plays until the director's time reaches `time` (evaluated at it).
    void PlayTo(double time) {
        // The loop also ends when the director stops, so a time past the cutscene's end can't hang
        // the test. The tolerance prevents an extra step when the time is a rounding error short
        // of the target.
        while (director->State() == PlayState::Playing && director->Time() < time - 1e-9)
            world.Step(kDt);
    }
    World world;
    Director* director = nullptr;
    timelineManager* manager = nullptr;
    Label* label = nullptr;
};

// The clip covers 2 to 5 with fades of 0.5. At 2.25 the weight is (2.25 - 2) / 0.5 = 0.5, and at
// 4.75 it is (5 - 4.75) / 0.5 = 0.5. The cutscene lasts 6, so at 5.25 it is still playing and the
// empty label comes from the mixer, not from a stop.
TEST_F(Cutscenes, TheSubtitleFadesInShowsAndFadesOutWithItsClip) {
    struct Case {
        const char* name;
        double time;
        std::string text;
        float alpha;
    };
    const Case cases[] = {
        {"before the clip the label is empty and transparent", 1.75, "", 0},
        {"half-way through the ease-in, half opacity", 2.25, "Where is my parcel?", 0.5},
        {"after the ease-in, full opacity", 2.5, "Where is my parcel?", 1},
        {"at the start of the ease-out, still full", 4.5, "Where is my parcel?", 1},
        {"half-way through the ease-out", 4.75, "Where is my parcel?", 0.5},
        {"after the clip the label is empty again", 5.25, "", 0},
    };
    manager->playCutscene(Cutscene({Subtitle("Where is my parcel?", 2, 3, 0.5)}, 6));
    // One cutscene plays on through the whole table, so the cases must stay in rising order of
    // time.
    for (const auto& c : cases) {
        PlayTo(c.time);
        EXPECT_EQ(label->text, c.text) << c.name;
        EXPECT_NEAR(label->color.a, c.alpha, 1e-6) << c.name;
        EXPECT_EQ(label->color.r, 1);
        // Green was 0 in the fixture's red, so a 1 here shows that the colour was overwritten; the
        // red check alone could not show it.
        EXPECT_EQ(label->color.g, 1) << "white during playback, whatever the scene set";
    }
}

TEST_F(Cutscenes, OfOverlappingClipsTheLaterInputShowsWhileItsWeightIsAboveZero) {
    // B is listed first although it starts later, so the position in the list can't be what
    // decides. At 2.25 B has weight 0.5 against A's 1 and still shows, so the heavier clip doesn't
    // win either.
    manager->playCutscene(Cutscene({Subtitle("B", 2, 1, 0.5), Subtitle("A", 1, 3)}, 5));
    PlayTo(1.5);
    EXPECT_EQ(label->text, "A");
    PlayTo(2.25);
    EXPECT_EQ(label->text, "B") << "B starts later, so it is the later input";
    EXPECT_NEAR(label->color.a, 0.5, 1e-6) << "at B's own weight";
    PlayTo(3.0);
    EXPECT_EQ(label->text, "A") << "B's weight is 0 again, A's still 1";
    EXPECT_NEAR(label->color.a, 1, 1e-6);
}

// Two bindings are tried during one playback: first none, then an object that carries a WorldText
// but no Label. In both cases the old label must keep its text, and the director must not stop
// because a track has nowhere to write.
TEST_F(Cutscenes, AnUnboundTrackOrABindingOfAnotherKindWritesNothing) {
    director->SetBinding("Subtitles", nullptr);
    manager->playCutscene(Cutscene({Subtitle("Hello", 0, 2)}));
    PlayTo(1.0);
    EXPECT_EQ(label->text, "before");
    EXPECT_EQ(director->State(), PlayState::Playing) << "playback goes on";
    GameObject& sign = world.CreateObject("Sign");
    sign.AddComponent<WorldText>().text = "sign";
    director->SetBinding("Subtitles", &sign);
    world.Step(kDt);
    EXPECT_EQ(sign.GetComponent<WorldText>()->text, "sign") << "world-space text is not a subtitle label";
    EXPECT_EQ(label->text, "before");
}

TEST_F(Cutscenes, SkippingLeavesTheLastPointThreeSecondsToPlay) {
    // The skip goes to 12 - 0.3 = 11.7, inside the last clip. One step gives 11.95, still playing;
    // the next would reach 12.2, past the end, so the director has stopped by the final check.
    manager->playCutscene(Cutscene({Subtitle("Early", 0, 11.5), Subtitle("The end", 11.5, 0.5)}, 12));
    PlayTo(1.0);
    manager->skipScene();
    EXPECT_NEAR(director->Time(), 11.7, 1e-9);
    world.Step(kDt);
    EXPECT_EQ(label->text, "The end");
    EXPECT_EQ(director->State(), PlayState::Playing);
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_EQ(director->State(), PlayState::Stopped);
}

TEST_F(Cutscenes, SkippingACutsceneShorterThanPointThreeSecondsGoesToItsStart) {
    // Here 0.2 - 0.3 would be -0.1, so the skip target has to be held at 0.
    manager->playCutscene(Cutscene({Subtitle("Blink", 0, 0.2)}));
    manager->skipScene();
    EXPECT_DOUBLE_EQ(director->Time(), 0);
}

TEST_F(Cutscenes, PausingKeepsTheSubtitleAndResumingGoesOnFromThePausedTime) {
    manager->playCutscene(Cutscene({Subtitle("One", 0, 1), Subtitle("Two", 1, 1)}));
    PlayTo(0.5);
    manager->PauseTimeline();
    // Eight steps make 2 seconds, as long as both clips together, so a clock that ran on during
    // the pause would have left "One" far behind.
    for (int i = 0; i < 8; ++i)
        world.Step(kDt);
    EXPECT_EQ(label->text, "One");
    EXPECT_DOUBLE_EQ(director->Time(), 0.5);
    manager->ResumeTimeline();
    world.Step(kDt);
    world.Step(kDt);
    // Time 1.0 is both the end of "One" and the start of "Two", and the starting clip owns that
    // instant.
    EXPECT_DOUBLE_EQ(director->Time(), 1.0);
    EXPECT_EQ(label->text, "Two");
}

TEST_F(Cutscenes, PlayingWithALostDirectorLooksItUpAgain) {
    world.Destroy(*director);
    // The step lets the destruction finish; after it the manager's handle reads as null instead of
    // pointing at a dead component.
    world.Step(kDt);
    EXPECT_EQ(manager->_Director.Get(), nullptr);
    manager->skipScene(); // without a director: a warning, nothing else
    auto& fresh = manager->GetGameObject().AddComponent<Director>();
    // Bindings are set on a director, so the replacement has to be given the subtitle label again
    // before it plays.
    fresh.SetBinding("Subtitles", &label->GetGameObject());
    manager->playCutscene(Cutscene({Subtitle("Again", 0, 2)}));
    EXPECT_EQ(manager->_Director.Get(), &fresh);
    EXPECT_EQ(fresh.State(), PlayState::Playing);
    world.Step(kDt);
    EXPECT_EQ(label->text, "Again");
}

// The order of calls matters: removecontroller clears the animator's controller but does not
// remember the animator, so the first addController has nothing to act on. Only after addAnimator
// does the same call take effect, and the animator then enters "Sit", the one state of the new
// controller.
TEST_F(Cutscenes, ControllersAreTakenAwayAndGivenBackAroundACutscene) {
    auto& animator = world.CreateObject("Walker").AddComponent<Animator>();
    auto walking = std::make_shared<AnimatorController>();
    walking->states = {{"Walk", 1, true}};
    auto cutscene = std::make_shared<AnimatorController>();
    cutscene->states = {{"Sit", 1, true}};
    animator.SetController(walking);
    manager->removecontroller(&animator);
    EXPECT_EQ(animator.controller, nullptr);
    manager->addController(cutscene);
    EXPECT_EQ(animator.controller, nullptr) << "no animator remembered yet";
    manager->addAnimator(&animator);
    manager->addController(cutscene);
    EXPECT_EQ(animator.controller, cutscene);
    EXPECT_EQ(animator.CurrentState(), "Sit");
}

} // namespace
