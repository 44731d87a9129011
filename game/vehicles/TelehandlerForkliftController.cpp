/*
 * Moves a boom, its sliding section and the attachment at its end from held keys, by a fixed rate
 * times the physics step. The boom and the slide are read from their transforms and moved toward a
 * target, so they stop there exactly. The tilt instead accumulates in `startRotDet`, which is
 * written to the attachment once at the end of the step, after all four tilt keys have had their
 * say.
 */
#include "game/vehicles/TelehandlerForkliftController.h"

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"

namespace game {

namespace math = engine::math;
using engine::Input;

void TelehandlerForkliftController::OnCreate() {
    if (detail1) startRotDet = detail1->LocalEulerAngles();
}

void TelehandlerForkliftController::OnPhysicsStep() {
    if (!Arrow1 || !Arrow2 || !detail1) return; // scene data without its parts: nothing to move
    const float t = engine::Time::DeltaTime();
    // Degrees for this step, shared by boom and tilt: a speed of 30 over 0.02 s gives 0.6.
    const float turn = ArrowSpeed * t;
    auto swingToward = [&](float angle) {
        Arrow1->SetLocalRotation(
            math::RotateTowards(Arrow1->LocalRotation(), math::Euler(angle, 0, 0), turn));
    };
    if (Input::GetKey("PageUp")) {
        swingToward(maxAngleArr);
        // The tilt rises with the key, also once the boom has reached its angle.
        startRotDet.x += turn;
    }
    if (Input::GetKey("PageDown")) {
        swingToward(minAngleArr);
        if (startRotDet.x > 0) startRotDet.x -= turn;
    }
    // The limit is tested before the step, so the tilt can pass it by less than one `turn`: with a
    // limit of 10 and a turn of 0.6, 10.4 becomes 9.8 and then stays.
    if (Input::GetKey("Home") && startRotDet.x > minAngleDet) startRotDet.x -= turn;
    if (Input::GetKey("End") && startRotDet.x < maxAngleDet) startRotDet.x += turn;
    const float slide = Arrow2SpeedForward * t;
    if (Input::GetKey("L"))
        Arrow2->SetLocalPosition(math::MoveTowards(Arrow2->LocalPosition(), forwardPos, slide));
    if (Input::GetKey("K"))
        Arrow2->SetLocalPosition(math::MoveTowards(Arrow2->LocalPosition(), rearPos, slide));
    detail1->SetLocalEulerAngles(startRotDet);
}

void RegisterTelehandlerForkliftController() {
    using T = TelehandlerForkliftController;
    engine::TypeRegistry::Instance()
        .AddComponent<T, engine::Behaviour>("TelehandlerForkliftController")
        .Field("Arrow1", &T::Arrow1)
        .Field("Arrow2", &T::Arrow2)
        .Field("detail1", &T::detail1)
        .Field("maxAngleArr", &T::maxAngleArr)
        .Field("minAngleArr", &T::minAngleArr)
        .Field("maxAngleDet", &T::maxAngleDet)
        .Field("minAngleDet", &T::minAngleDet)
        .Field("ArrowSpeed", &T::ArrowSpeed)
        .Field("Arrow2SpeedForward", &T::Arrow2SpeedForward)
        .Field("forwardPos", &T::forwardPos)
        .Field("rearPos", &T::rearPos);
}

} // namespace game
