// Skins, hand rigs, item poses and the cutscene animator swap.

#include <gtest/gtest.h>

#include "engine/core/World.h"

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/math/Random.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/character/ActiveCharacter.h"
#include "game/character/CharacterMover.h"

using namespace engine;
using game::ActiveCharacter;
using game::CharacterEffects;

namespace {

// Gives each test its own world with one body that carries the animator and the rig builder.
// MakeSkin hangs inactive skins under that body, and a test switches one on and then reads the
// effect on the shared animator and builder. The later tests use the same world for item poses,
// footsteps and the cutscene swap, which need no skin at all.
class Skins : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        body = &world.CreateObject("Body");
        animator = &body->AddComponent<Animator>();
        builder = &body->AddComponent<RigBuilder>();
        // It has no rig, and it makes the later size checks meaningful: a skin that only appended
        // its layer would leave two instead of one.
        builder->layers.push_back({nullptr, true}); // a stale layer from the scene
    }
    /// An inactive skin under the body with `models` box models and its own hands rig.
    ActiveCharacter& MakeSkin(const std::string& name, int models) {
        World::LoadScope scope(world);
        auto& skin = world.CreateObject(name, &body->GetTransform());
        // Switched off before the component is added, so that the hands rig, avatar and models are
        // all filled in by the time a test activates the skin.
        skin.SetActive(false);
        auto& rig = world.CreateObject(name + "Hands", &skin.GetTransform()).AddComponent<Rig>();
        // Starts at 0, so a weight of 1 later can only come from EnableHandRig.
        rig.SetWeight(0);
        auto& character = skin.AddComponent<ActiveCharacter>();
        character.handsRig = &rig;
        auto avatar = std::make_shared<Avatar>();
        avatar->model = name;
        character.avatar = avatar;
        for (int i = 0; i < models; ++i) {
            auto& m = world.CreateObject(name + "Box" + std::to_string(i), &skin.GetTransform());
            // Hidden at first, so that each `true` in Shown stands for one pick-up.
            m.SetActive(false);
            character.boxInHand.emplace_back(&m);
        }
        return character;
    }
    // Returns one flag per box model in list order, which lets a whole row of models be compared
    // with a case's expected vector.
    std::vector<bool> Shown(const ActiveCharacter& c) {
        std::vector<bool> out;
        for (const auto& m : c.boxInHand)
            out.push_back(m->ActiveSelf());
        return out;
    }
    World world;
    GameObject* body = nullptr;
    Animator* animator = nullptr;
    RigBuilder* builder = nullptr;
};

// The second skin is activated while the first is still on, so its layer has to replace the first
// one's rather than join it.
TEST_F(Skins, EachSkinAtItsCreationLeavesOnlyItsOwnHandsRigAndGivesItsAvatar) {
    ActiveCharacter& a = MakeSkin("A", 3);
    ActiveCharacter& b = MakeSkin("B", 3);
    a.GetGameObject().SetActive(true);
    ASSERT_EQ(builder->layers.size(), 1u);
    EXPECT_EQ(builder->layers[0].rig.Get(), a.handsRig.Get());
    EXPECT_EQ(animator->avatar->model, "A");
    b.GetGameObject().SetActive(true);
    ASSERT_EQ(builder->layers.size(), 1u);
    EXPECT_EQ(builder->layers[0].rig.Get(), b.handsRig.Get());
    EXPECT_TRUE(builder->layers[0].active);
    EXPECT_EQ(animator->avatar->model, "B");
    // Two activations give exactly two builds and two rebinds: each skin refreshes the body once.
    EXPECT_EQ(builder->BuildCount(), 2);
    EXPECT_EQ(animator->RebindCount(), 2);
}

// Each case adds a fresh skin under the same body. With two models and three pick-ups the index
// runs 1, 2, 3, but the third step has no model to show, so both stay visible and the index still
// ends at 3.
TEST_F(Skins, PickUpsShowTheNextBoxModelAndLoadingHidesThemAll) {
    struct Case {
        const char* name;
        int models;
        int pickUps;
        std::vector<bool> shown;
    };
    const Case cases[] = {{"three models, three pick-ups", 3, 3, {true, true, true}},
                          {"three models, one pick-up", 3, 1, {true, false, false}},
                          {"two models, a third pick-up is counted but not shown", 2, 3, {true, true}}};
    for (const auto& c : cases) {
        ActiveCharacter& skin = MakeSkin(c.name, c.models);
        skin.GetGameObject().SetActive(true);
        for (int i = 0; i < c.pickUps; ++i)
            skin.EnableHandRig();
        EXPECT_EQ(Shown(skin), c.shown) << c.name;
        EXPECT_EQ(skin.currentBoxIndex, c.pickUps) << c.name;
        EXPECT_FLOAT_EQ(skin.handsRig->Weight(), 1) << c.name;
        skin.DisableHandRig();
        // Expects as many `false` entries as the case has models, so a model left visible by the
        // reset fails the comparison.
        EXPECT_EQ(Shown(skin), std::vector<bool>(static_cast<std::size_t>(c.models), false)) << c.name;
        EXPECT_EQ(skin.currentBoxIndex, 0) << c.name;
        EXPECT_FLOAT_EQ(skin.handsRig->Weight(), 0) << c.name;
        skin.EnableHandRig();
        EXPECT_TRUE(skin.boxInHand[0]->ActiveSelf())
            << c.name << ": the next pick-up starts at model 0 again";
    }
}

// Two poses are enabled one after the other without a DisableRigs between them, so EnableRig
// itself has to take the first pose's weight back to 0 and hide its item.
TEST_F(Skins, ItemPosesSwitchOneOnAndChangeTheGait) {
    auto& walker = world.CreateObject("Walker");
    auto& mover = walker.AddComponent<game::CharacterMover>();
    mover.anim = animator;
    mover.sprintImg = &world.CreateObject("SprintImg").AddComponent<Image>();
    // The two colours differ, so the last check can tell the running look from the walking one.
    mover.sprintColor = {1, 0, 0, 1};
    mover.walkColor = {1, 1, 1, 1};
    mover.WalkSpeed = 2;
    mover.SprintSpeed = 5;
    auto& effects = walker.AddComponent<CharacterEffects>();
    effects._characterMover = &mover;
    for (int i = 0; i < 2; ++i) {
        auto& rig = world.CreateObject("Pose" + std::to_string(i)).AddComponent<Rig>();
        auto& item = world.CreateObject("Item" + std::to_string(i));
        item.SetActive(false);
        effects.AllRigs.push_back({&rig, &item});
    }
    effects.EnableRig(0);
    effects.EnableRig(1);
    EXPECT_FLOAT_EQ(effects.AllRigs[0]._rig->Weight(), 0);
    EXPECT_FALSE(effects.AllRigs[0].inHandItem->ActiveSelf());
    EXPECT_FLOAT_EQ(effects.AllRigs[1]._rig->Weight(), 1);
    EXPECT_TRUE(effects.AllRigs[1].inHandItem->ActiveSelf());
    EXPECT_FALSE(mover.inSprint) << "holding an item walks";
    effects.DisableRigs();
    EXPECT_FALSE(effects.AllRigs[1].inHandItem->ActiveSelf());
    EXPECT_TRUE(mover.inSprint) << "putting everything away runs";
    // The button colour has to follow the flag, so the return to running must update the image as
    // well as `inSprint`.
    EXPECT_EQ(mover.sprintImg->color, mover.sprintColor);
}

TEST_F(Skins, AFootstepPlaysOneOfTheClips) {
    auto& effects = world.CreateObject("Feet").AddComponent<CharacterEffects>();
    effects.FootstepsAudio = &effects.GetGameObject().AddComponent<AudioSource>();
    for (const char* n : {"a", "b", "c"}) {
        auto clip = std::make_shared<AudioClip>();
        clip->path = n;
        effects.FootClips.push_back(clip);
    }
    // A fixed seed makes the 20 draws repeatable. The checks do not depend on which clips are
    // drawn, only on each one coming from the list.
    Random::Seed(3);
    for (int i = 0; i < 20; ++i) {
        effects.PlayRandom();
        const std::string& p = effects.FootstepsAudio->clip->path;
        EXPECT_TRUE(p == "a" || p == "b" || p == "c");
    }
    // One play per call, even when the same clip is drawn twice in a row.
    EXPECT_EQ(effects.FootstepsAudio->PlayCount(), 20);
}

TEST_F(Skins, TheCutsceneTakesTheControllerAwayAndGivesItBack) {
    auto controller = std::make_shared<AnimatorController>();
    controller->states = {{"Idle", 1, true}};
    animator->SetController(controller);
    auto& handler = world.CreateObject("Cutscene").AddComponent<game::CutsceneHandler>();
    handler.animator = animator;
    handler.controller = controller;
    handler.StartCutscene();
    // Started twice on purpose: by now the animator has no controller, and the second start must
    // not replace the kept one with that empty value, or the cutscene's end would have nothing to
    // give back.
    handler.StartCutscene();
    EXPECT_FALSE(animator->controller);
    handler.CompleteCutScene();
    EXPECT_EQ(animator->controller, controller);
    // Getting the controller back also puts the animator into its state again, not just the
    // pointer.
    EXPECT_EQ(animator->CurrentState(), "Idle");
}

} // namespace
