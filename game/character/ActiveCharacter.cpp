/*
 * Fits a skin onto the animator and rig builder found at or above it, and switches the hand poses,
 * carried boxes, footsteps and cutscene controller of the walker. Poses are switched through rig
 * weights of 0 and 1, in step with the visibility of the item or box models. Carrying a pose item
 * also drives CharacterMover's walking and running. The registration at the end exposes the fields
 * and methods by name.
 */
#include "game/character/ActiveCharacter.h"

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Random.h"
#include "game/character/CharacterMover.h"
#include "game/shared/Lists.h"

namespace game {

void ActiveCharacter::OnCreate() {
    auto* animator = GetGameObject().GetComponentInParent<engine::Animator>();
    auto* builder = GetGameObject().GetComponentInParent<engine::RigBuilder>();
    // Both are needed: a skin placed without them is refused before it changes either.
    if (!animator || !builder)
        throw engine::MissingReferenceError(GetGameObject().Path() + " has no " +
                                            (animator ? "rig builder" : "animator") + " at or above it");
    // The avatar is assigned before Rebind and the layer list is replaced before Build, so both
    // calls work from this skin's data. Clearing the list drops whatever layers an earlier skin
    // left there.
    animator->avatar = avatar;
    animator->Rebind();
    builder->layers.clear();
    builder->layers.push_back({handsRig, true});
    builder->Build();
}

void ActiveCharacter::EnableHandRig() {
    handsRig->SetWeight(1);
    // Boxes add up: with three models, three calls show models 0, 1 and 2, and the earlier ones
    // stay visible. A fourth call fails this test and shows nothing new, though the index still
    // grows.
    if (currentBoxIndex < static_cast<int>(boxInHand.size()))
        boxInHand[static_cast<std::size_t>(currentBoxIndex)]->SetActive(true);
    currentBoxIndex += 1;
}

void ActiveCharacter::DisableHandRig() {
    handsRig->SetWeight(0);
    for (auto& model : boxInHand)
        model->SetActive(false);
    // Starting again at 0 makes the next EnableHandRig show the first model.
    currentBoxIndex = 0;
}

void CharacterEffects::PlayRandom() {
    int i = engine::Random::Range(0, static_cast<int>(FootClips.size()));
    FootstepsAudio->clip = ElementOf(FootClips, i, "FootClips");
    FootstepsAudio->Play();
}

void CharacterEffects::EnableRig(int x) {
    // Every pose is switched off first, so the method need not know which one was active.
    for (auto& pose : AllRigs) {
        pose._rig->SetWeight(0);
        pose.inHandItem->SetActive(false);
    }
    RigHandler& chosen = ElementOf(AllRigs, x, "AllRigs");
    chosen._rig->SetWeight(1);
    chosen.inHandItem->SetActive(true);
    _characterMover->Sprint(false);
}

void CharacterEffects::DisableRigs() {
    for (auto& pose : AllRigs) {
        pose._rig->SetWeight(0);
        pose.inHandItem->SetActive(false);
    }
    _characterMover->Sprint(true);
}

// The component's own controller field is left alone, which is what lets CompleteCutScene put it
// back.
void CutsceneHandler::StartCutscene() { animator->SetController(nullptr); }

void CutsceneHandler::CompleteCutScene() { animator->SetController(controller); }

void RegisterCharacterEffects() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddRecord<RigHandler>("RigHandler")
        .Field("_rig", &RigHandler::_rig)
        .Field("inHandItem", &RigHandler::inHandItem);
    // currentBoxIndex is not registered, as it is run-time state that starts at 0.
    r.AddComponent<ActiveCharacter, engine::Behaviour>("ActiveCharacter")
        .Field("handsRig", &ActiveCharacter::handsRig)
        .Field("boxInHand", &ActiveCharacter::boxInHand)
        .Field("avatar", &ActiveCharacter::avatar)
        .Method("EnableHandRig", &ActiveCharacter::EnableHandRig)
        .Method("DisableHandRig", &ActiveCharacter::DisableHandRig);
    r.AddComponent<CharacterEffects, engine::Behaviour>("CharacterEffects")
        .Field("_characterMover", &CharacterEffects::_characterMover)
        .Field("FootstepsAudio", &CharacterEffects::FootstepsAudio)
        .Field("FootClips", &CharacterEffects::FootClips)
        .Field("AllRigs", &CharacterEffects::AllRigs)
        .Method("PlayRandom", &CharacterEffects::PlayRandom)
        .Method("EnableRig", &CharacterEffects::EnableRig)
        .Method("DisableRigs", &CharacterEffects::DisableRigs);
    r.AddComponent<CutsceneHandler, engine::Behaviour>("CutsceneHandler")
        .Field("animator", &CutsceneHandler::animator)
        .Field("controller", &CutsceneHandler::controller)
        .Method("StartCutscene", &CutsceneHandler::StartCutscene)
        .Method("CompleteCutScene", &CutsceneHandler::CompleteCutScene);
}

} // namespace game
