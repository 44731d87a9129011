// Character selection: the stored choice at the start, the frame, the texts, the lock rule and
// its two buttons, storing and unlocking, and the stat bars filling one character after another.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/CharacterSel.h"
#include "tests/game/frontend/FrontendFixture.h"

using engine::LogLevel;
using engine::Prefs;
using frontendtest::FrontendTest;
using game::CharacterData;
using game::CharacterSel;

namespace {

/// Scene fill of every bar, so that a bar that has not had its turn is told apart from an empty one.
constexpr float kSceneFill = 0.7f;

// Raw targets of one character's two bars, passed on unclamped, so a value may lie outside 0 to 1.
// A false `bar1` or `bar2` leaves that character's slider unset.
struct Bars {
    float value1, value2;
    bool bar1 = true, bar2 = true;
};

// Plain pointers into the world that `Build` was given, good only while that world lives. `bar1`
// and `bar2` are indexed by character and hold null where a bar is absent.
struct SelectScene {
    CharacterSel* sel = nullptr;
    std::vector<engine::Transform*> slots;
    engine::Transform* frame = nullptr;
    engine::Label* name = nullptr;
    engine::Label* description = nullptr;
    engine::GameObject* proceed = nullptr;
    engine::GameObject* unlock = nullptr;
    std::vector<engine::Image*> bar1, bar2;
};

// Makes the whole screen with one slot per entry of `chars`. The load scope stays open until the
// return, so the component, though added early, has all its fields before the scope closes. A test
// that depends on a stored choice writes it before this call.
SelectScene Build(engine::World& w, const std::vector<Bars>& chars, float fillDuration = 0.1f,
                  float stagger = 0.05f) {
    SelectScene s;
    engine::World::LoadScope scope(w);
    auto& screen = w.CreateObject("CharacterSelect");
    auto image = [&](const std::string& n, engine::Transform& parent, bool present) -> engine::Image* {
        if (!present) return nullptr;
        auto& img = w.CreateObject(n, &parent).AddComponent<engine::Image>();
        img.SetFillAmount(kSceneFill);
        return &img;
    };
    s.sel = &screen.AddComponent<CharacterSel>();
    s.sel->fillDuration = fillDuration;
    s.sel->staggerDelay = stagger;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        auto& slot = w.CreateObject("Slot" + std::to_string(i), &screen.GetTransform());
        // Slot i stands at x = 3i, so the frame's world position tells which slot it sits in: x =
        // 6 is slot 2.
        slot.GetTransform().SetPosition({static_cast<float>(i) * 3, 0, 0});
        // Two children come before the bars, so a frame placed at sibling index 1 lands between
        // them and not at either end of the slot.
        w.CreateObject("Portrait", &slot.GetTransform());
        w.CreateObject("Caption", &slot.GetTransform());
        CharacterData c;
        c.characterName = "Name" + std::to_string(i);
        c.characterDescription = "Line one\nLine two of " + std::to_string(i);
        c.slider1 = image("Speed", slot.GetTransform(), chars[i].bar1);
        c.slider2 = image("Strength", slot.GetTransform(), chars[i].bar2);
        c.slider1Value = chars[i].value1;
        c.slider2Value = chars[i].value2;
        // Absent bars push null as well, which keeps the index equal to the character's id.
        s.bar1.push_back(c.slider1.Get());
        s.bar2.push_back(c.slider2.Get());
        s.sel->characters.push_back(c);
        s.sel->AllCharsT.push_back(&slot.GetTransform());
        s.slots.push_back(&slot.GetTransform());
    }
    auto& frame = w.CreateObject("Frame", &screen.GetTransform());
    frame.GetTransform().SetLocalPosition({5, 5, 5});
    s.frame = &frame.GetTransform();
    s.sel->selectedFrame = s.frame;
    s.name = &w.CreateObject("Name").AddComponent<engine::Label>();
    s.description = &w.CreateObject("Description").AddComponent<engine::Label>();
    s.proceed = &w.CreateObject("Continue");
    s.unlock = &w.CreateObject("Unlock");
    s.sel->nameplate = s.name;
    s.sel->description = s.description;
    s.sel->continueButton = s.proceed;
    s.sel->unlockButton = s.unlock;
    return s;
}

// None of the targets equals `kSceneFill`, so a bar that has reached its value is not mistaken for
// one still untouched.
const std::vector<Bars> kThree = {{0.5f, 0.25f}, {0.75f, 1.0f}, {0.2f, 0.4f}};

class CharacterSelect : public FrontendTest {};

TEST_F(CharacterSelect, TheStoredChoiceIsSelectedAtTheStart) {
    Prefs::Current().SetInt("SelectedChar", 2);
    SelectScene s = Build(world(), kThree);
    Frames(1);
    EXPECT_EQ(s.sel->SelectedID(), 2);
    EXPECT_EQ(s.frame->Parent(), s.slots[2]);
    EXPECT_EQ(s.frame->GetSiblingIndex(), 1) << "the slot's second child";
    EXPECT_EQ(s.frame->LocalPosition(), engine::Vec3(0, 0, 0));
    EXPECT_EQ(s.frame->Position(), engine::Vec3(6, 0, 0));
    EXPECT_EQ(s.name->text, "Name2");
    EXPECT_EQ(s.description->text, "Line one\nLine two of 2");
    EXPECT_TRUE(s.unlock->ActiveSelf()) << "character 2 has no unlock key";
    EXPECT_FALSE(s.proceed->ActiveSelf());
}

TEST_F(CharacterSelect, OnlyCharacterZeroAndKeysHoldingExactlyOneCountAsUnlocked) {
    struct Case {
        const char* name;
        int id;
        // Empty means that the key is not written at all, a different case from a stored 0.
        std::optional<int> key;
        bool unlocked;
    };
    const Case cases[] = {
        {"character 0 without any key", 0, std::nullopt, true},
        {"character 0 even with a key of 0", 0, 0, true},
        {"a key of 1", 1, 1, true},
        {"a key of 2 is locked", 1, 2, false},
        {"a key of 0 is locked", 2, 0, false},
        {"no key is locked", 2, std::nullopt, false},
    };
    SelectScene s = Build(world(), kThree);
    Frames(1);
    // Each id comes up twice in a row, so the second selection of a pair picks the character
    // already selected and must still read its key again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the last case would find the 0 that the case before it stored for character
        // 2.
        Prefs::Current().DeleteAll();
        if (c.key) Prefs::Current().SetInt("UnlockedChar_" + std::to_string(c.id), *c.key);
        s.sel->SelectChar(c.id);
        EXPECT_EQ(s.proceed->ActiveSelf(), c.unlocked);
        EXPECT_EQ(s.unlock->ActiveSelf(), !c.unlocked);
    }
}

TEST_F(CharacterSelect, StoringAndUnlockingActOnTheSelectedCharacter) {
    SelectScene s = Build(world(), kThree);
    Frames(1);
    s.sel->SelectChar(1);
    s.sel->SelectPlayer();
    EXPECT_EQ(Prefs::Current().GetInt("SelectedChar", -1), 1) << "a locked character is stored all the same";
    s.sel->UnlockSelectedCharacter();
    EXPECT_EQ(Prefs::Current().GetInt("UnlockedChar_1"), 1);
    EXPECT_TRUE(s.proceed->ActiveSelf());
    EXPECT_FALSE(s.unlock->ActiveSelf());
    // Leaving the character and coming back makes the lock rule run afresh on the stored key.
    s.sel->SelectChar(2);
    s.sel->SelectChar(1);
    EXPECT_TRUE(s.proceed->ActiveSelf()) << "the unlock is stored";
}

TEST_F(CharacterSelect, AStoredChoicePastTheCharactersFallsBackToTheFirst) {
    Prefs::Current().SetInt("SelectedChar", 5);
    SelectScene s = Build(world(), kThree);
    Frames(1);
    EXPECT_EQ(s.sel->SelectedID(), 0);
    EXPECT_EQ(s.frame->Parent(), s.slots[0]);
    EXPECT_EQ(
        Lines(LogLevel::Warning),
        std::vector<std::string>{
            "CharacterSel 'CharacterSelect': the stored \"SelectedChar\" 5 is not a character; selecting 0"});
    // A stored id out of range falls back to 0 with a warning, but a direct call with a bad id is
    // refused with an error and keeps the current selection.
    s.sel->SelectChar(-1);
    EXPECT_EQ(s.sel->SelectedID(), 0) << "a refused selection changes nothing";
    EXPECT_EQ(s.name->text, "Name0");
    EXPECT_EQ(Lines(LogLevel::Error).size(), 1u);
}

// A pass adds 0.02 / 0.1 = a fifth of the clamped target. Character 0 aims at 1.4, cut to 1, so it
// shows 0.2 after frame 1 and is full by frame 6; its second target of -0.2 becomes 0. Character 1
// gets 0.1 of its 0.5 in frame 4 while character 0 is still at 0.8. The fills overlap, because the
// stagger counts from start to start and not from the end of a fill.
TEST_F(CharacterSelect, BarsFillToTheirClampedValuesOneCharacterAfterAnother) {
    // 0.02 s frames, 0.1 s fills, 0.05 s apart (three frames): character 1 starts in frame 4, the
    // barless character 2 in frame 7 and ends at once, character 3 in frame 10. The first pass of
    // a fill runs in its first frame.
    SelectScene s = Build(world(), {{1.4f, -0.2f}, {0.5f, 1.0f}, {0.3f, 0.3f, false, false}, {0.8f, 0.6f}});
    struct Step {
        int frame;
        float bars[3][2]; // characters 0, 1 and 3
    };
    const float k = kSceneFill;
    const Step steps[] = {
        {1, {{0.2f, 0}, {k, k}, {k, k}}},          {2, {{0.4f, 0}, {k, k}, {k, k}}},
        {3, {{0.6f, 0}, {k, k}, {k, k}}},          {4, {{0.8f, 0}, {0.1f, 0.2f}, {k, k}}},
        {6, {{1, 0}, {0.3f, 0.6f}, {k, k}}},       {7, {{1, 0}, {0.4f, 0.8f}, {k, k}}},
        {10, {{1, 0}, {0.5f, 1}, {0.16f, 0.12f}}}, {20, {{1, 0}, {0.5f, 1}, {0.8f, 0.6f}}},
    };
    int frame = 0;
    for (const Step& st : steps) {
        // Steps only the difference, so the rows must be in rising order of frames.
        Frames(st.frame - frame);
        frame = st.frame;
        SCOPED_TRACE("after frame " + std::to_string(frame));
        // Character 2 is left out because its entries in `s.bar1` and `s.bar2` are null.
        const int chars[] = {0, 1, 3};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(s.bar1[static_cast<std::size_t>(chars[i])]->FillAmount(), st.bars[i][0], 1e-5f)
                << chars[i];
            EXPECT_NEAR(s.bar2[static_cast<std::size_t>(chars[i])]->FillAmount(), st.bars[i][1], 1e-5f)
                << chars[i];
        }
    }
}

// The stagger of 0.05 s still takes three frames, so the turns come in frames 1, 4 and 7, but each
// bar holds its target within the frame of its turn.
TEST_F(CharacterSelect, AFillDurationOfZeroJumpsToTheTargetsStillOneCharacterAtATime) {
    SelectScene s = Build(world(), kThree, 0.0f, 0.05f);
    Frames(1);
    EXPECT_FLOAT_EQ(s.bar1[0]->FillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(s.bar2[0]->FillAmount(), 0.25f);
    EXPECT_FLOAT_EQ(s.bar1[1]->FillAmount(), kSceneFill);
    Frames(3); // frame 4
    EXPECT_FLOAT_EQ(s.bar1[1]->FillAmount(), 0.75f);
    EXPECT_FLOAT_EQ(s.bar2[1]->FillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(s.bar1[2]->FillAmount(), kSceneFill);
    Frames(3); // frame 7
    EXPECT_FLOAT_EQ(s.bar1[2]->FillAmount(), 0.2f);
    EXPECT_FLOAT_EQ(s.bar2[2]->FillAmount(), 0.4f);
}

TEST_F(CharacterSelect, ApplyFillSetsThePresentBarsAtOnce) {
    SelectScene s = Build(world(), {{1.4f, -0.2f}, {0.5f, 0.5f, true, false}});
    // No frame is stepped, so the values come from `ApplyFill` alone. Character 1 has no second
    // bar, and the call has to cope with the null slider.
    s.sel->characters[0].ApplyFill();
    s.sel->characters[1].ApplyFill();
    EXPECT_FLOAT_EQ(s.bar1[0]->FillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(s.bar2[0]->FillAmount(), 0.0f);
    EXPECT_FLOAT_EQ(s.bar1[1]->FillAmount(), 0.5f);
}

} // namespace
