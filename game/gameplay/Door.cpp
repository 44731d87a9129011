#include "game/gameplay/Door.h"

#include "engine/anim/Animator.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "game/gameplay/GameManager.h"

namespace game {

void Door::OpenDoor() {
    // Every reference is resolved before anything changes.
    engine::Transform& player = *manager->ActivePlayer;
    engine::Animator& animator = *anim;
    engine::Vec3 d = forwardRef->Position() - player.Position();
    animator.SetBool("Close", false);
    // Standing on the reference point gives no direction: that counts as facing it.
    d = glm::length(d) > 0.00001f ? d / glm::length(d) : engine::Vec3{0, 0, 0};
    animator.Play(glm::dot(d, player.Forward()) < 0 ? "DoorOpenAnimOut" : "DoorOpenAnim");
}

void RegisterDoor() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddComponent<Door, engine::Behaviour>("Door")
        .Field("manager", &Door::manager)
        .Field("forwardRef", &Door::forwardRef)
        .Field("anim", &Door::anim)
        .Method("OpenDoor", &Door::OpenDoor);
    r.AddComponent<SignBoard, engine::Behaviour>("SignBoard");
}

} // namespace game
