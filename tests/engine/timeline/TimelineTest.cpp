// Timelines: clip weights, the director's playback and its states, custom tracks registered
// through the type registry, the activation and animation tracks, and timeline files.

#include <fstream>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/timeline/Director.h"
#include "engine/timeline/Tracks.h"
#include "tests/testkit/TempDir.h"

using namespace engine;

namespace {

// Plays timelines through a Director in a stepped World and checks the times, weights and bindings
// that its tracks receive. The fixture registers the test classes and builds timelines from clips,
// and the mixer of a MarkTrack appends what it sees to a static log that the tests read. The first
// step after Play evaluates time 0, so n steps leave the time at (n - 1) × 0.25. A quarter is
// exact in binary, so repeated steps add no rounding error.
constexpr double kDt = 0.25;

// A custom track that records, per frame, the time and each input's weight.
class MarkClip : public TimelineClip {
public:
    std::string mark;
};

// Copies what it sees into a log outside the playable graph, so the tests can still read a frame
// after playback has stopped or restarted.
class RecordingMixer : public PlayableBehaviour {
public:
    struct Frame {
        double time;
        std::vector<float> weights;
        bool bound;
    };
    explicit RecordingMixer(std::vector<Frame>* log) : log_(log) {}
    void MixFrame(Playable& node, Object* bound) override {
        Frame f{node.Time(), {}, bound != nullptr};
        for (int i = 0; i < node.InputCount(); ++i)
            f.weights.push_back(node.InputWeight(i));
        log_->push_back(f);
    }

private:
    // Not owned. It points at MarkTrack::frames, which is static and so outlives the mixers that
    // write to it.
    std::vector<Frame>* log_;
};

class MarkTrack : public TimelineTrack {
public:
    // Static because the mixers are created during playback, where a test has no handle on them.
    // MarkTracks share this one log, so the fixture empties it before a test starts.
    static inline std::vector<RecordingMixer::Frame> frames;
    // The cast gives null for any other kind of clip, which turns into false; classes derived from
    // MarkClip are accepted too.
    bool Accepts(const TimelineClip& clip) const override { return dynamic_cast<const MarkClip*>(&clip); }
    Playable& CreateMixer(PlayableGraph& graph, GameObject&, int inputCount) const override {
        return graph.CreateNode(std::make_unique<RecordingMixer>(&frames), inputCount);
    }
};

// A track whose mixer restarts the director's playback once, from inside the evaluation.
class RestartTrack : public TimelineTrack {
public:
    // Static so that the count outlives a single mixer, since a restart may bring a new one. It
    // also outlives a test, so the test that uses it sets it back to 0 first.
    static inline int restarts = 0;
    class Mixer : public PlayableBehaviour {
    public:
        explicit Mixer(Director* d) : director_(d) {}
        // Does nothing until the node's time reaches 0.5. The count goes up before Stop and Play,
        // so the restarted playback finds it above 0 and does not restart again.
        void MixFrame(Playable& node, Object*) override {
            if (node.Time() < 0.5 || restarts > 0) return;
            ++restarts;
            director_->Stop();
            director_->Play();
        }

    private:
        // Not owned; it is the Director found on the object that plays the timeline.
        Director* director_;
    };
    Playable& CreateMixer(PlayableGraph& graph, GameObject& owner, int inputCount) const override {
        return graph.CreateNode(std::make_unique<Mixer>(owner.GetComponent<Director>()), inputCount);
    }
};

// Builds a MarkClip but returns it as its base class, ready for a track's clip list. Times are in
// seconds, and an ease of 0 means the clip has no ramp on that side.
std::shared_ptr<TimelineClip> ClipAt(double start, double duration, double easeIn = 0, double easeOut = 0) {
    auto c = std::make_shared<MarkClip>();
    c->start = start;
    c->duration = duration;
    c->easeIn = easeIn;
    c->easeOut = easeOut;
    return c;
}

// Gives each test its own World with one Director on an object called Cutscene. The type registry
// and the frame log are shared by the whole process, so the constructor registers the types again
// for each test and must be able to do so repeatedly.
class Timelines : public ::testing::Test {
protected:
    Timelines() {
        RegisterEngineTypes();
        RegisterTimelineTypes();
        TypeRegistry::Instance().AddAsset<MarkClip, TimelineClip>("MarkClip").Field("mark", &MarkClip::mark);
        TypeRegistry::Instance().AddAsset<MarkTrack, TimelineTrack>("MarkTrack");
        // Without this, frames from an earlier test would be counted, and checks on the log's size
        // would fail.
        MarkTrack::frames.clear();
        Director::Install(world);
        director = &world.CreateObject("Cutscene").AddComponent<Director>();
    }
    /// A timeline with one MarkTrack named "Marks" holding `clips`.
    static AssetRef<TimelineAsset> Timeline(std::vector<std::shared_ptr<TimelineClip>> clips,
                                            double length = 0) {
        auto track = std::make_shared<MarkTrack>();
        track->name = "Marks";
        track->clips = std::move(clips);
        auto t = std::make_shared<TimelineAsset>();
        t->tracks.push_back(track);
        // A length of 0 leaves the duration to the clips: ClipAt(0, 12) alone gives a Duration of
        // 12. A length of 1.0 fixes the end at 1.0.
        t->duration = length;
        return t;
    }
    // Steps the world until the given seconds are covered: Run(0.5) takes steps at t = 0 and t =
    // 0.25, then ends. The small margin keeps a rounding error from adding one step too many.
    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kDt)
            world.Step(kDt);
    }
    World world;
    // Owned by the Cutscene object in the world, so it must not be used after that object is
    // destroyed.
    Director* director = nullptr;
};

TEST_F(Timelines, AClipsWeightRampsThroughItsEasesAndIsZeroOutsideIt) {
    struct Case {
        const char* name;
        double time;
        float weight;
    };
    // The clip runs from 2 to 5 with eases of 0.5, so it is full from 2.5 to 4.5. At 2.25 the
    // weight is 0.25 / 0.5 = 0.5, and at 4.75 the same fraction is left. The end itself is outside
    // the clip, so 5.0 gives 0.
    const Case cases[] = {
        {"before the clip", 1.9, 0},
        {"half-way through the ease-in", 2.25, 0.5},
        {"at the end of the ease-in", 2.5, 1},
        {"in the middle", 3.5, 1},
        {"at the start of the ease-out", 4.5, 1},
        {"half-way through the ease-out", 4.75, 0.5},
        {"at the end", 5.0, 0},
        {"after the clip", 6, 0},
    };
    auto clip = ClipAt(2, 3, 0.5, 0.5);
    for (const auto& c : cases)
        EXPECT_NEAR(clip->WeightAt(c.time), c.weight, 1e-6) << c.name;
    EXPECT_FLOAT_EQ(ClipAt(2, 3)->WeightAt(2.0), 1) << "without eases a clip is full from its start";
}

TEST_F(Timelines, PlaybackAdvancesByTheFrameTimeAndFinishesOnceAtTheEnd) {
    int finished = 0;
    director->finished.AddListener([&] { ++finished; });
    director->SetAsset(Timeline({ClipAt(0.5, 0.5)}, 1.0));
    EXPECT_EQ(director->State(), PlayState::Stopped);
    director->Play();
    EXPECT_EQ(director->State(), PlayState::Playing);
    world.Step(kDt);
    ASSERT_EQ(MarkTrack::frames.size(), 1u);
    EXPECT_DOUBLE_EQ(MarkTrack::frames[0].time, 0) << "the first frame shows time 0";
    // Two steps take the time from 0 through 0.25 to 0.5, the moment the clip starts, and without
    // an ease it has full weight at once.
    Run(0.5);
    EXPECT_DOUBLE_EQ(director->Time(), 0.5);
    EXPECT_FLOAT_EQ(MarkTrack::frames.back().weights[0], 1);
    // The steps reach 0.75 and 1.0. The second one hits the length, so it is evaluated, raises
    // finished and stops the director.
    Run(0.5);
    EXPECT_DOUBLE_EQ(MarkTrack::frames.back().time, 1.0) << "the end is evaluated before stopping";
    EXPECT_EQ(director->State(), PlayState::Stopped);
    EXPECT_EQ(finished, 1);
    std::size_t evaluated = MarkTrack::frames.size();
    Run(1.0);
    EXPECT_EQ(MarkTrack::frames.size(), evaluated) << "nothing is evaluated once stopped";
    EXPECT_EQ(finished, 1);
}

TEST_F(Timelines, PauseHoldsTheTimeAndResumeGoesOnFromIt) {
    director->SetAsset(Timeline({ClipAt(0, 4)}));
    director->Play();
    // Five steps evaluate 0, 0.25, 0.5, 0.75 and 1.0, which is why the paused time below is 1.0
    // and not 1.25.
    Run(1.25);
    director->Pause();
    EXPECT_EQ(director->State(), PlayState::Paused);
    std::size_t evaluated = MarkTrack::frames.size();
    Run(2.0);
    EXPECT_DOUBLE_EQ(director->Time(), 1.0);
    EXPECT_EQ(MarkTrack::frames.size(), evaluated) << "paused, the mixers are not called";
    director->Resume();
    // Unlike the first step after Play, the first step after Resume advances at once, so two steps
    // go from 1.0 through 1.25 to 1.5.
    Run(0.5);
    EXPECT_DOUBLE_EQ(director->Time(), 1.5);
    director->Play();
    EXPECT_DOUBLE_EQ(director->Time(), 1.5) << "playing again while playing changes nothing";
}

TEST_F(Timelines, SettingTheTimeJumpsThereAndPlaybackGoesOn) {
    director->SetAsset(Timeline({ClipAt(0, 12)}));
    director->Play();
    Run(0.5);
    // The time set is used as it is by the next step, with no frame time added. The steps after it
    // give 11.95 and then 12.2, which passes the duration of 12 and stops playback.
    director->SetTime(11.7);
    EXPECT_DOUBLE_EQ(director->Time(), 11.7);
    EXPECT_DOUBLE_EQ(director->Duration(), 12);
    world.Step(kDt);
    EXPECT_DOUBLE_EQ(MarkTrack::frames.back().time, 11.7) << "the next frame shows the time that was set";
    world.Step(kDt);
    EXPECT_DOUBLE_EQ(director->Time(), 11.95) << "playback went on from there";
    world.Step(kDt);
    EXPECT_EQ(director->State(), PlayState::Stopped) << "12.2 is past the end";
}

TEST_F(Timelines, InputsFollowTheClipsStartOrderAndAnUnboundTrackPlaysOn) {
    // The clips are given in the wrong order on purpose. At 1.25 the clip from 1 to 2 is full and
    // the one from 3 to 4 is silent, so weights of 1 and 0 prove that the inputs were sorted by
    // start.
    director->SetAsset(Timeline({ClipAt(3, 1), ClipAt(1, 1)}));
    director->Play();
    Run(1.5);
    ASSERT_FALSE(MarkTrack::frames.empty());
    // This refers into the log's vector, which may move when a frame is added, so it is read only
    // before the next step.
    const auto& f = MarkTrack::frames.back();
    EXPECT_DOUBLE_EQ(f.time, 1.25);
    EXPECT_EQ(f.weights, (std::vector<float>{1, 0})) << "input 0 is the clip that starts first";
    EXPECT_FALSE(f.bound);
    GameObject& target = world.CreateObject("Target");
    // Bindings go by the track's name and may change during playback; the next step already passes
    // the new object to the mixer.
    director->SetBinding("Marks", &target);
    world.Step(kDt);
    EXPECT_TRUE(MarkTrack::frames.back().bound);
    world.Destroy(target);
    // Only the last frame is checked, so the test holds even if the first of these steps still
    // sees the object.
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_FALSE(MarkTrack::frames.back().bound) << "a destroyed binding reads as none";
}

TEST_F(Timelines, TheActivationTrackSwitchesItsObjectWithItsClipsAndTheAnimationTrackPlaysStates) {
    auto activation = std::make_shared<ActivationTrack>();
    activation->name = "Door";
    auto on = std::make_shared<ActivationClip>();
    on->start = 0.5;
    on->duration = 1;
    activation->clips.push_back(on);
    auto animation = std::make_shared<AnimationTrack>();
    animation->name = "Actor";
    // Two clips back to back, Wave from 0 to 1 and Bow from 1 to 2. Writing std::pair turns both
    // names into const char*, so the list has one element type although the names differ in
    // length.
    for (auto [start, state] : {std::pair{0.0, "Wave"}, std::pair{1.0, "Bow"}}) {
        auto c = std::make_shared<AnimationClip>();
        c->start = start;
        c->duration = 1;
        c->state = state;
        animation->clips.push_back(c);
    }
    auto timeline = std::make_shared<TimelineAsset>();
    timeline->tracks = {activation, animation};
    // An explicit length of 3 keeps the director playing after the clips end at 1.5 and 2, so the
    // door is switched off by its clip ending and not by playback stopping.
    timeline->duration = 3;
    GameObject& door = world.CreateObject("Door");
    door.SetActive(false);
    GameObject& actor = world.CreateObject("Actor");
    auto& animator = actor.AddComponent<Animator>();
    auto controller = std::make_shared<AnimatorController>();
    controller->states = {{"Idle", 1, true}, {"Wave", 1, true}, {"Bow", 1, true}};
    animator.SetController(controller);
    director->SetBinding("Door", &door);
    director->SetBinding("Actor", &actor);
    director->SetAsset(timeline);
    director->Play();
    world.Step(kDt); // 0
    EXPECT_FALSE(door.ActiveSelf());
    EXPECT_EQ(animator.CurrentState(), "Wave");
    Run(0.5); // 0.5
    EXPECT_TRUE(door.ActiveSelf());
    Run(0.5); // 1.0
    EXPECT_EQ(animator.CurrentState(), "Bow");
    // The door's clip runs from 0.5 to 1.5 and its end is exclusive, so at exactly 1.5 the door is
    // already off.
    Run(0.5); // 1.5
    EXPECT_FALSE(door.ActiveSelf());
}

TEST_F(Timelines, AMixerThatRestartsThePlaybackEndsThatFramesEvaluation) {
    RestartTrack::restarts = 0;
    auto timeline = Timeline({ClipAt(0, 2)});
    // Tracks are evaluated in list order. The restarting track must come first, or MarkTrack would
    // have recorded its frame before the restart.
    timeline->tracks.insert(timeline->tracks.begin(), std::make_shared<RestartTrack>());
    director->SetAsset(timeline);
    director->Play();
    // Two steps record 0 and 0.25, so the log holds 2 frames. The step at 0.5 restarts and adds
    // none, and the one after it adds a third with time 0.
    Run(0.5);
    std::size_t before = MarkTrack::frames.size();
    world.Step(kDt); // at 0.5 the first track restarts: the second is not evaluated with the old graph
    EXPECT_EQ(RestartTrack::restarts, 1);
    EXPECT_EQ(MarkTrack::frames.size(), before);
    world.Step(kDt);
    ASSERT_EQ(MarkTrack::frames.size(), before + 1);
    EXPECT_DOUBLE_EQ(MarkTrack::frames.back().time, 0) << "the new playback starts from 0";
}

TEST_F(Timelines, TimelineFilesNameTheirTracksAndClipsAndBadOnesAreRefusedWithTheField) {
    testkit::TempDir dir;
    // The asset database is static, so assets left by other tests are dropped before the root
    // moves to this test's folder.
    AssetDatabase::Clear();
    AssetDatabase::SetRoot(dir.Path());
    auto write = [&](const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the text is in the
        // file before anything loads it.
        std::ofstream(dir.File(name)) << text;
    };
    write("good.json", R"({"class": "TimelineAsset", "tracks": [
        {"class": "MarkTrack", "name": "Marks", "clips": [
          {"class": "MarkClip", "start": 2, "duration": 3, "easeIn": 0.5, "mark": "hello"}]},
        {"class": "ActivationTrack", "name": "Door", "clips": [{"class": "ActivationClip", "start": 6}]}]})");
    std::string error;
    auto good = std::dynamic_pointer_cast<TimelineAsset>(
        AssetDatabase::Load("good.json", TypeRegistry::Instance().Find("TimelineAsset"), error));
    ASSERT_TRUE(good) << error;
    ASSERT_EQ(good->tracks.size(), 2u);
    auto* mark = dynamic_cast<MarkClip*>(good->tracks[0]->clips.at(0).get());
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->mark, "hello");
    EXPECT_DOUBLE_EQ(mark->easeIn, 0.5);
    // The marks end at 2 + 3 = 5. The door's clip starts at 6 and names no duration, so a total of
    // 7 also shows that it defaults to 1.
    EXPECT_DOUBLE_EQ(good->Duration(), 7) << "up to the end of the last clip";

    struct Case {
        const char* name;
        std::string text;
        std::string mustMention;
    };
    std::string many = R"({"class": "TimelineAsset", "tracks": [{"class": "MarkTrack", "clips": [)";
    // Counting up to and including the limit writes one clip too many, 513 against a maximum of
    // 512. The comma goes before every entry except the first.
    for (std::size_t i = 0; i <= kMaxTrackClips; ++i)
        many += std::string(i ? "," : "") + R"({"class": "MarkClip"})";
    many += "]}]}";
    // The expected texts are only parts of the messages. They fix the path to the faulty field,
    // such as tracks[0].clips[0].start, but leave details such as the upper limit of a start open.
    const Case cases[] = {
        {"an unknown track class", R"({"class": "TimelineAsset", "tracks": [{"class": "Nope"}]})",
         "field 'tracks[0]': 'Nope' is not a kind of TimelineTrack"},
        {"a clip of the wrong kind for its track",
         R"({"class": "TimelineAsset", "tracks": [{"class": "ActivationTrack", "clips": [{"class": "MarkClip"}]}]})",
         "field 'tracks[0].clips[0]': a ActivationTrack does not take MarkClip clips"},
        {"a negative start",
         R"({"class": "TimelineAsset", "tracks": [{"class": "MarkTrack", "clips": [{"class": "MarkClip", "start": -1}]}]})",
         "field 'tracks[0].clips[0].start': must be 0 to"},
        {"a clip without its class",
         R"({"class": "TimelineAsset", "tracks": [{"class": "MarkTrack", "clips": [{}]}]})",
         "expected a TimelineClip"},
        {"too many clips on a track", many, "at most 512 entries"},
    };
    for (const auto& c : cases) {
        write("bad.json", c.text);
        // The cases reuse one file name, so the database is emptied to make Load read the new text
        // and not answer from an earlier load.
        AssetDatabase::Clear();
        std::string why;
        // No expected class is passed here, unlike for the good file, so the class named in the
        // file decides what is built.
        auto bad = AssetDatabase::Load("bad.json", nullptr, why);
        EXPECT_FALSE(bad) << c.name;
        EXPECT_NE(why.find(c.mustMention), std::string::npos) << c.name << ": " << why;
    }
    AssetDatabase::Clear();
}

} // namespace
