#include "game/gameplay/level_steps/LookAt.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/gameplay/GameManager.h"

namespace game {

namespace math = engine::math;

void LookAt::OnFrame() {
    engine::Transform& self = GetTransform();
    engine::Vec3 flat = Manager->ActivePlayer->Position() - self.Position();
    flat.y = 0;
    // Straight above, below or on the object there is no horizontal direction: keep the facing.
    if (math::Normalized(flat) == engine::Vec3(0, 0, 0)) return;
    self.SetRotation(math::LookRotation(flat, math::kUp));
}

void rotator::OnFrame() { GetTransform().Rotate(angles * engine::Time::DeltaTime()); }

} // namespace game
