#pragma once
// Skins, hand rigs, footsteps and the cutscene animator swap of the walking character.

#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {
class Animator;
class AnimatorController;
class Avatar;
class AudioClip;
class AudioSource;
class Rig;
} // namespace engine

namespace game {

class CharacterMover;

/// One item-holding pose: a rig switched between weight 0 and 1 and the item shown in the hands.
struct RigHandler {
    engine::Handle<engine::Rig> _rig;
    engine::Handle<engine::GameObject> inHandItem;
};

/// One per skin: gives the shared animator the skin's avatar and the rig builder the skin's
/// hands rig, then shows the carried boxes.
class ActiveCharacter : public engine::Behaviour {
public:
    engine::Handle<engine::Rig> handsRig;
    /// Box models shown in the hands, in order (inactive in the scene).
    std::vector<engine::Handle<engine::GameObject>> boxInHand;
    engine::AssetRef<engine::Avatar> avatar;
    int currentBoxIndex = 0;

    /// Hands rig on, next box model shown.
    void EnableHandRig();
    /// Hands rig off, all box models hidden.
    void DisableHandRig();

protected:
    void OnCreate() override;
};

class CharacterEffects : public engine::Behaviour {
public:
    engine::Handle<CharacterMover> _characterMover;
    engine::Handle<engine::AudioSource> FootstepsAudio;
    std::vector<engine::AssetRef<engine::AudioClip>> FootClips;
    std::vector<RigHandler> AllRigs;

    /// Plays one random footstep.
    void PlayRandom();
    /// Only pose x on; the character walks.
    void EnableRig(int x);
    /// All poses off; the character runs.
    void DisableRigs();
};

class CutsceneHandler : public engine::Behaviour {
public:
    engine::Handle<engine::Animator> animator;
    engine::AssetRef<engine::AnimatorController> controller;

    /// The animator loses its controller.
    void StartCutscene();
    /// The animator gets `controller` back.
    void CompleteCutScene();
};

void RegisterCharacterEffects();

} // namespace game
