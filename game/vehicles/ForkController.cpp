/*
 * Works in three stages in each physics step: decide from the fork's height whether the mast
 * follows, pull both parts back inside their limits, then move them by the held keys. The decision
 * is taken before the pull-back and holds for both directions.
 */
#include "game/vehicles/ForkController.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"

namespace game {

namespace {
// Puts a part at a world height, keeping its world x and z.
void SetHeight(engine::Transform& part, float y) {
    engine::Vec3 p = part.Position();
    p.y = y;
    part.SetPosition(p);
}
} // namespace

void ForkController::OnPhysicsStep() {
    if (!fork || !mast) return; // scene data without its parts: nothing to move
    const float h = fork->Position().y;
    // At exactly the mast's top height both tests pass and the second wins: with maxYmast.y at 2,
    // a fork at 2 moves alone and a fork at 2.01 takes the mast along.
    if (h >= maxYmast.y) mastMoveTrue = true;
    if (h <= maxYmast.y) mastMoveTrue = false;

    if (fork->Position().y >= maxY.y) SetHeight(*fork, maxY.y);
    if (fork->Position().y <= minY.y) SetHeight(*fork, minY.y);
    if (mast->Position().y >= maxYmast.y) SetHeight(*mast, maxYmast.y);
    if (mast->Position().y <= minYmast.y) SetHeight(*mast, minYmast.y);

    // One step's travel, shared by both keys; with both held the two moves cancel out.
    const engine::Vec3 lift = engine::math::kUp * speedTranslate * engine::Time::DeltaTime();
    if (engine::Input::GetKey("PageUp")) {
        fork->Translate(lift);
        if (mastMoveTrue) mast->Translate(lift);
    }
    if (engine::Input::GetKey("PageDown")) {
        fork->Translate(-lift);
        if (mastMoveTrue) mast->Translate(-lift);
    }
}

void RegisterForkController() {
    engine::TypeRegistry::Instance()
        .AddComponent<ForkController, engine::Behaviour>("ForkController")
        .Field("fork", &ForkController::fork)
        .Field("mast", &ForkController::mast)
        .Field("speedTranslate", &ForkController::speedTranslate)
        .Field("maxY", &ForkController::maxY)
        .Field("minY", &ForkController::minY)
        .Field("maxYmast", &ForkController::maxYmast)
        .Field("minYmast", &ForkController::minYmast);
}

} // namespace game
