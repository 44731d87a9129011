#pragma once
// A door with two opening animations, opened by scene events: the way the active player faces
// picks the one that swings away from them.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace engine {
class Animator;
}

namespace game {

class GameManager;

class Door : public engine::Behaviour {
public:
    // ---- designer data ----
    /// The hub whose ActivePlayer (walker or driven car) is the player tested.
    engine::Handle<GameManager> manager;
    /// A reference point on one side of the door.
    engine::Handle<engine::Transform> forwardRef;
    /// States "DoorOpenAnim" and "DoorOpenAnimOut", bool parameter "Close".
    engine::Handle<engine::Animator> anim;

    /// Plays "DoorOpenAnimOut" when the player faces away from forwardRef, else "DoorOpenAnim".
    void OpenDoor();
};

/// An empty marker component that scenes may attach; nothing looks for it.
class SignBoard : public engine::Behaviour {};

void RegisterDoor();

} // namespace game
