// Phone calls typed one 16-bit text unit at a time with a voice clip per sentence, and voice
// lines without text.

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/dialogue/CallTranscript.h"
#include "tests/testkit/Probe.h"

using namespace engine;
using game::AudioDialogueOnly;
using game::CallTranscript;
using game::CallTrigger;

namespace {

// Equal to the default typing speed, so one step types one text unit. Time checks allow one such
// step of error, plus a little for rounding.
constexpr double kDt = 0.05;

// The path serves as the clip's identity in the checks. The length of 2 s is longer than the 1 s
// pause after a sentence, so the expected times also show that a call does not wait for its clip
// to end.
AssetRef<AudioClip> MakeClip(const std::string& name) {
    auto c = std::make_shared<AudioClip>();
    c->path = name;
    c->length = 2;
    return c;
}

// Sets up one phone whose transcript, voice, ringing button and label are shared by every call a
// test creates. A test rings a call, taps the button and steps time, then reads the label, the
// current clip and the completions recorded by the probe. Only the probe tells calls apart, as
// each call reports its end under its own name.
class Calls : public ::testing::Test {
protected:
    Calls() {
        testkit::RegisterProbeTypes();
        game::RegisterGameTypes();
        {
            World::LoadScope scope(world);
            auto& phone = world.CreateObject("Phone");
            transcript = &phone.AddComponent<CallTranscript>();
            voice = &phone.AddComponent<AudioSource>();
            transcript->dialogueAudio = voice;
            auto& ring = world.CreateObject("Ringing");
            ringing = &ring.AddComponent<Button>();
            transcript->phoneRinging = ringing;
            // Hidden until RingCall shows it, which is the first thing a test can observe.
            ring.SetActive(false);
            label = &world.CreateObject("CallText").AddComponent<Label>();
            probe = &world.CreateObject("Probe").AddComponent<testkit::Probe>();
        }
        world.Step(kDt);
    }
    CallTrigger& Call(const std::string& name, std::vector<std::string> sentences, int clips,
                      float speed = 0.05f) {
        auto& t = world.CreateObject(name).AddComponent<CallTrigger>();
        t.DManager = transcript;
        t.typingSpeed = speed;
        t.dialogue.sentences = std::move(sentences);
        // `clips` is independent of the number of sentences, so a test can supply too few or too
        // many. They are named by index, such as Boss0 and Boss1.
        for (int i = 0; i < clips; ++i)
            t.dialogue.dialogueClip.push_back(MakeClip(name + std::to_string(i)));
        t.diologueText = label;
        // The probe logs this as "Name Boss done", the exact text Completions looks for.
        t.onDialogueComplete.AddSceneListener(*probe, "Name", Argument::String(name + " done"));
        return t;
    }
    /// Steps frames until `done` holds (at most `limit` seconds); returns the seconds stepped.
    double Until(const std::function<bool()>& done, double limit = 10) {
        // The condition is tested before each step, so 0 comes back if it already holds. Reaching
        // the limit is not a failure in itself, so callers check the outcome afterwards; a
        // condition that is always false simply waits for that long.
        double t = 0;
        while (!done() && t < limit) {
            world.Step(kDt);
            t += kDt;
        }
        return t;
    }
    // An empty string means that no clip has been set yet.
    std::string Clip() const { return voice->clip ? voice->clip->path : ""; }
    int Completions(const std::string& name) const {
        return static_cast<int>(
            std::count(probe->calls.begin(), probe->calls.end(), "Name " + name + " done"));
    }

    World world;
    CallTranscript* transcript = nullptr;
    AudioSource* voice = nullptr;
    Button* ringing = nullptr;
    Label* label = nullptr;
    testkit::Probe* probe = nullptr;
};

// Each unit is followed by 0.05 s and each sentence by a further 1 s. "Hey!" takes 4 × 0.05 + 1 =
// 1.2 s, then "Go" takes 2 × 0.05 + 1 = 1.1 s, so the call completes at 2.3 s.
TEST_F(Calls, ACallTypesEachSentenceWithItsClipAndCompletesAfterTheLastPause) {
    CallTrigger& call = Call("Boss", {"Hey!", "Go"}, 2);
    call.RingCall();
    EXPECT_TRUE(ringing->GetGameObject().ActiveSelf());
    ASSERT_TRUE(ringing->Click());
    EXPECT_EQ(label->text, "H") << "the first character shows at once";
    EXPECT_EQ(Clip(), "Boss0");
    double t = Until([&] { return label->text == "Hey!"; });
    EXPECT_NEAR(t, 0.15, kDt + 1e-6) << "four characters at 0.05 s";
    t += Until([&] { return label->text == "G"; });
    EXPECT_NEAR(t, 1.2, kDt + 1e-6) << "the label clears and the second sentence starts";
    EXPECT_EQ(Clip(), "Boss1");
    EXPECT_EQ(transcript->currentDialogue, 1);
    t += Until([&] { return label->text == "Go"; });
    EXPECT_NEAR(t, 1.25, kDt + 1e-6);
    EXPECT_EQ(Completions("Boss"), 0);
    t += Until([&] { return Completions("Boss") > 0; });
    EXPECT_NEAR(t, 2.3, kDt + 1e-6);
    // Waits well past the end, so that a second completion would be noticed.
    Until([] { return false; }, 3);
    EXPECT_EQ(Completions("Boss"), 1);
    EXPECT_EQ(label->text, "Go") << "the last sentence stays";
    EXPECT_EQ(transcript->currentDialogue, 0);
    EXPECT_EQ(voice->PlayCount(), 2);
}

// No time is stepped after the tap, so the completion has to come from within the click. The spare
// clip must stay unused.
TEST_F(Calls, ACallWithoutSentencesCompletesAtOnceWithoutAClip) {
    CallTrigger& call = Call("Empty", {}, 1);
    call.RingCall();
    ringing->Click();
    EXPECT_EQ(Completions("Empty"), 1);
    EXPECT_EQ(voice->PlayCount(), 0);
}

TEST_F(Calls, TappingAgainDuringACallRestartsItAndItCompletesOnce) {
    CallTrigger& call = Call("Boss", {"Hello", "Bye"}, 2);
    call.RingCall();
    ringing->Click();
    // "Hello" takes 5 × 0.05 + 1 = 1.25 s, so at 1.5 s the second sentence is running.
    Until([] { return false; }, 1.5);
    EXPECT_EQ(Clip(), "Boss1") << "in the second sentence";
    ringing->Click();
    EXPECT_EQ(label->text, "H");
    EXPECT_EQ(Clip(), "Boss0") << "restarted from the first sentence";
    Until([&] { return Completions("Boss") > 0; });
    // If the first run were still alive, it would complete as well, and the count would be 2.
    Until([] { return false; }, 3);
    EXPECT_EQ(Completions("Boss"), 1);
}

// Both calls share one button, so ringing the second has to replace the first one's listener
// instead of adding to it.
TEST_F(Calls, TheCallThatRangLastIsTheOneATapPlays) {
    CallTrigger& first = Call("First", {"One"}, 1);
    CallTrigger& second = Call("Second", {"Two"}, 1);
    first.RingCall();
    second.RingCall();
    EXPECT_EQ(ringing->onClick.RuntimeListenerCount(), 1u);
    ringing->Click();
    EXPECT_EQ(Clip(), "Second0");
    Until([] { return false; }, 3);
    EXPECT_EQ(Completions("Second"), 1);
    EXPECT_EQ(Completions("First"), 0);
}

TEST_F(Calls, CallingTheNextSentenceFromOutsideSkipsOrEndsTheCallOnce) {
    CallTrigger& call = Call("Boss", {"A long first sentence", "Next", "Last one"}, 3);
    call.RingCall();
    ringing->Click();
    Until([] { return false; }, 0.2);
    // Comes in the middle of typing. The old sentence must stop, or its remaining characters would
    // overwrite the new text.
    transcript->DisplayNextSentence();
    EXPECT_EQ(label->text, "N") << "the next sentence starts at once";
    EXPECT_EQ(Clip(), "Boss1") << "with its own clip";
    transcript->DisplayNextSentence();
    EXPECT_EQ(Clip(), "Boss2");
    world.Step(kDt);
    transcript->DisplayNextSentence(); // during the last sentence
    // With no sentence left, the call ends at once instead of waiting for the last one to finish.
    EXPECT_EQ(Completions("Boss"), 1);
    // "Last one" would need 8 × 0.05 + 1 = 1.4 s, so 3 s is enough to expose a leftover ending.
    Until([] { return false; }, 3);
    EXPECT_EQ(Completions("Boss"), 1) << "the cut-off sentence never ends the call a second time";
}

// Two sentences share a single clip. The missing one must neither stop the typing nor play the
// first clip again.
TEST_F(Calls, SentencesWithoutTheirClipPlaySilently) {
    CallTrigger& call = Call("Boss", {"Hi", "Silent"}, 1);
    call.RingCall();
    ringing->Click();
    Until([&] { return label->text == "S"; });
    EXPECT_EQ(voice->PlayCount(), 1) << "no clip for the second sentence";
    Until([&] { return Completions("Boss") > 0; });
    EXPECT_EQ(Completions("Boss"), 1);
}

TEST_F(Calls, TypingGoesOneTextUnitAtATimeAndNeverShowsHalfACharacter) {
    // "ü" is one unit, the face two: three waits of 0.05 s before the 1 s pause.
    CallTrigger& call = Call("Boss", {"\xC3\xBC\xF0\x9F\x98\x80!", "Next"}, 2);
    call.RingCall();
    ringing->Click();
    EXPECT_EQ(label->text, "\xC3\xBC");
    world.Step(kDt);
    EXPECT_EQ(label->text, "\xC3\xBC") << "the high half of the face is held back";
    // The second half arrives here, and the whole character appears in one go.
    world.Step(kDt);
    EXPECT_EQ(label->text, "\xC3\xBC\xF0\x9F\x98\x80");
    world.Step(kDt);
    EXPECT_EQ(label->text, "\xC3\xBC\xF0\x9F\x98\x80!");
    double t = Until([&] { return label->text == "N"; });
    EXPECT_NEAR(t, 0.05 + 1.0, kDt + 1e-6) << "time runs per unit, four units in all";
}

// The same fixture under another name, so that these tests are reported as their own group.
class VoiceLines : public Calls {};

// No frame is stepped between the calls, so the end event has to fire inside the StartDialogue
// that starts the last clip. With a single clip that is already the first call.
TEST_F(VoiceLines, EachCallPlaysTheNextClipAndTheLastOneFiresTheEndAsItStarts) {
    struct Case {
        const char* name;
        int clips;
    };
    const Case cases[] = {{"three clips", 3}, {"one clip", 1}};
    for (const auto& c : cases) {
        auto& lines = world.CreateObject("Lines").AddComponent<AudioDialogueOnly>();
        lines.Audio = voice;
        for (int i = 0; i < c.clips; ++i)
            lines.Clips.push_back(MakeClip("Line" + std::to_string(i)));
        int ends = 0;
        lines.OnEnd.AddListener([&] { ++ends; });
        for (int i = 0; i < c.clips; ++i) {
            lines.StartDialogue();
            EXPECT_EQ(Clip(), "Line" + std::to_string(i)) << c.name;
            EXPECT_EQ(ends, i == c.clips - 1 ? 1 : 0) << c.name << ", call " << i;
        }
        // The voice is shared by both cases, so plays are compared with this count and not with a
        // fixed number.
        int plays = voice->PlayCount();
        lines.StartDialogue();
        EXPECT_EQ(voice->PlayCount(), plays) << c.name << ": after the last clip nothing plays";
        EXPECT_EQ(ends, 1) << c.name;
        world.Destroy(lines.GetGameObject());
        // Destruction takes effect at the end of a frame. This step removes the object before
        // `ends`, which its listener holds by reference, goes out of scope.
        world.Step(kDt);
    }
}

} // namespace
