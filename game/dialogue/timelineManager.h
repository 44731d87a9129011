#pragma once
// Scene-bound control of the director on its own object: play a cutscene, skip to its last
// 0.3 s, pause, resume, and take an animator's controller away or give one back around it.

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/timeline/Director.h"

namespace game {

class timelineManager : public engine::Behaviour {
public:
    /// The director of its own object (run time, looked up at the first activation).
    engine::Handle<engine::Director> _Director;
    /// Remembered by addAnimator (run time).
    engine::Handle<engine::Animator> animator;

    /// Plays a cutscene, looking the director up again when the reference was lost.
    void playCutscene(engine::AssetRef<engine::TimelineAsset> _asset);
    /// Jumps to 0.3 s before the end (to 0 for a shorter cutscene); playback goes on from there.
    void skipScene();
    void PauseTimeline();
    void ResumeTimeline();
    /// Clears that animator's controller.
    void removecontroller(engine::Animator* anim);
    /// Remembers an animator for addController.
    void addAnimator(engine::Animator* anim);
    /// Sets the remembered animator's controller.
    void addController(engine::AssetRef<engine::AnimatorController> anim);

protected:
    void OnStart() override;

private:
    engine::Director* Resolved(const char* operation);
};

} // namespace game
