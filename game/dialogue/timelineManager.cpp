/*
 * Passes cutscene commands on to the engine's director, which runs the playback itself. Each
 * command fetches the director from the stored handle through Resolved, which logs a warning
 * naming the command when there is none; the command then does nothing. The controller methods
 * work apart from the director.
 */
#include "game/dialogue/timelineManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

void timelineManager::OnStart() { _Director = GetGameObject().GetComponent<engine::Director>(); }

engine::Director* timelineManager::Resolved(const char* operation) {
    engine::Director* d = _Director.Get();
    if (!d)
        engine::Log::Warning(std::string("timelineManager on '") + GetGameObject().Path() +
                             "': " + operation + " without a director");
    return d;
}

void timelineManager::playCutscene(engine::AssetRef<engine::TimelineAsset> _asset) {
    // Only this command repeats the lookup, so after a lost director the others work again once a
    // cutscene has been played.
    if (!_Director) _Director = GetGameObject().GetComponent<engine::Director>();
    engine::Director* d = Resolved("playCutscene");
    if (!d) return;
    d->SetAsset(std::move(_asset));
    d->Play();
}

void timelineManager::skipScene() {
    // A 10 s cutscene jumps to 9.7 s; one of 0.2 s would give -0.1, which max raises to 0.
    if (engine::Director* d = Resolved("skipScene")) d->SetTime(std::max(0.0, d->Duration() - 0.3));
}

void timelineManager::PauseTimeline() {
    if (engine::Director* d = Resolved("PauseTimeline")) d->Pause();
}

void timelineManager::ResumeTimeline() {
    if (engine::Director* d = Resolved("ResumeTimeline")) d->Resume();
}

void timelineManager::removecontroller(engine::Animator* anim) {
    if (anim) anim->SetController(nullptr);
}

void timelineManager::addAnimator(engine::Animator* anim) { animator = anim; }

void timelineManager::addController(engine::AssetRef<engine::AnimatorController> anim) {
    // Does nothing until addAnimator has been given an animator that still exists.
    if (engine::Animator* a = animator.Get()) a->SetController(std::move(anim));
}

} // namespace game
