/*
 * Turns the door with a task that blends its local rotation frame by frame, while a stored
 * preference tells the first opening from later ones. OnStart sends an already opened door through
 * the same Interact as a player's use. Interact replaces any turn in progress, and the task clears
 * its own handle when it ends.
 */
#include "game/gameplay/GarageDoor.h"

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/prefs/Prefs.h"
#include "game/gameplay/GameManager.h"
#include "packages/outline/Outline.h"

namespace game {

namespace {
// Only the presence of this key is tested; the stored value is not read here.
constexpr const char* kOpenedKey = "GarageOpenComplete";
}

void GarageDoor::OnStart() {
    // The key exists on this path, so Interact opens the door without calling NextLevel again.
    if (engine::Prefs::Current().HasKey(kOpenedKey)) Interact();
}

void GarageDoor::Interact() {
    // Everything the opening needs is checked first, so a bad scene changes nothing.
    engine::AudioSource& audio = *garageAudio;
    auto* outline = GetGameObject().GetComponent<packages::outline::Outline>();
    if (!outline) throw engine::MissingReferenceError(GetGameObject().Path() + " has no Outline");
    if (!GameManager::Instance) throw engine::MissingReferenceError("no GameManager registered");

    // Two turns must not write the rotation at once; the new one starts from the angle reached so
    // far.
    if (rotateCoroutine) StopTask(rotateCoroutine);
    GetGameObject().SetLayer(0);
    rotateCoroutine = StartTask(RotateToAngleCoroutine());
    audio.Play();
    outline->SetEnabled(false);
    engine::Prefs& prefs = engine::Prefs::Current();
    if (!prefs.HasKey(kOpenedKey)) {
        // Stored before NextLevel runs, so code reached from there already finds the door marked
        // as opened.
        prefs.SetInt(kOpenedKey, 1);
        GameManager::Instance->NextLevel();
    }
    if (HUD) HUD->SetActive(false);
}

engine::Task GarageDoor::RotateToAngleCoroutine() {
    const engine::Quat start = GetTransform().LocalRotation();
    // Example with Openangle 180: closed at (0, 30, 0), the target is (180, 30, 0), which reads
    // back as (0, 210, 180). The next target (180, 210, 180) is the same rotation as (0, 30, 0).
    const engine::Vec3 angles = GetTransform().LocalEulerAngles();
    // Past 90 degrees the angles read back as (180 - x, y + 180, z + 180), so this target is
    // the closed pose then: a second use turns an open door back.
    const engine::Quat target = engine::math::Euler(Openangle, angles.y, angles.z);
    if (duration <= 0) {
        GetTransform().SetLocalRotation(target);
        rotateCoroutine = {};
        co_return;
    }
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += engine::Time::DeltaTime();
        // The clamp stops an overshoot: with a duration of 1 s and frames of 0.3 s, the fourth
        // step reaches 1.2 and is used as 1.
        GetTransform().SetLocalRotation(
            engine::math::Slerp(start, target, engine::math::Clamp01(elapsed / duration)));
        co_await engine::NextFrame{};
    }
    GetTransform().SetLocalRotation(target);
    rotateCoroutine = {};
}

void RegisterGarageDoor() {
    engine::TypeRegistry::Instance()
        .AddComponent<GarageDoor, engine::Behaviour>("GarageDoor")
        .Field("Openangle", &GarageDoor::Openangle)
        .Field("duration", &GarageDoor::duration)
        .Field("garageAudio", &GarageDoor::garageAudio)
        .Field("HUD", &GarageDoor::HUD)
        .Method("Interact", &GarageDoor::Interact);
}

} // namespace game
