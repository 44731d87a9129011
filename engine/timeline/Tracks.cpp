/*
 * Turns the clips covering the current time into effects on a track's bound object. The tracks
 * make the mixer nodes, and an animation clip makes a node holding its state name, which the mixer
 * reads through its inputs. Activation is worked out afresh on each MixFrame, while animation acts
 * only when the winning input changes.
 */
#include "engine/timeline/Tracks.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {

class ActivationMixer : public PlayableBehaviour {
public:
    void MixFrame(Playable& node, Object* bound) override {
        auto* object = dynamic_cast<GameObject*>(bound);
        if (!object) return;
        bool on = false;
        for (int i = 0; i < node.InputCount(); ++i)
            on = on || node.InputActive(i);
        // Calls SetActive only on a difference; a change made elsewhere during playback is undone
        // at the next MixFrame.
        if (object->ActiveSelf() != on) object->SetActive(on);
    }
};

// The node of an animation clip carries the state it plays.
class AnimationState : public PlayableBehaviour {
public:
    explicit AnimationState(std::string s) : state(std::move(s)) {}
    std::string state;
};

// Plays a state once per change of input. With input 0 covering 0 to 5 s and input 1 covering 2 to
// 3 s, state 0 plays at 0, state 1 at 2 and state 0 again at 3.
class AnimationMixer : public PlayableBehaviour {
public:
    void MixFrame(Playable& node, Object* bound) override {
        int current = -1;
        for (int i = 0; i < node.InputCount(); ++i)
            if (node.InputActive(i)) current = i; // the later clip wins where two overlap
        auto* animator = dynamic_cast<Animator*>(bound);
        if (animator && current >= 0 && current != playing_) {
            Playable* input = node.Input(current);
            if (auto* clip = input ? input->BehaviourAs<AnimationState>() : nullptr)
                animator->Play(clip->state);
        }
        // A gap stores -1 here, so entering the same clip again replays its state.
        playing_ = current;
    }

private:
    int playing_ = -1;
};

} // namespace

bool ActivationTrack::Accepts(const TimelineClip& clip) const {
    return dynamic_cast<const ActivationClip*>(&clip) != nullptr;
}

Playable& ActivationTrack::CreateMixer(PlayableGraph& graph, GameObject& owner, int inputCount) const {
    (void)owner;
    return graph.CreateNode(std::make_unique<ActivationMixer>(), inputCount);
}

bool AnimationTrack::Accepts(const TimelineClip& clip) const {
    // Clips of other kinds would not give the mixer an AnimationState to read.
    return dynamic_cast<const AnimationClip*>(&clip) != nullptr;
}

Playable& AnimationTrack::CreateMixer(PlayableGraph& graph, GameObject& owner, int inputCount) const {
    (void)owner;
    return graph.CreateNode(std::make_unique<AnimationMixer>(), inputCount);
}

Playable& AnimationClip::CreateNode(PlayableGraph& graph, GameObject& owner) const {
    (void)owner;
    return graph.CreateNode(std::make_unique<AnimationState>(state));
}

Object* AnimationTrack::ResolveBinding(GameObject* bound) const {
    return bound ? bound->GetComponent<Animator>() : nullptr;
}

} // namespace engine
