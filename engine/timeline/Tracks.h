#pragma once
// The engine's own tracks for cutscenes: an activation track that switches its bound object on
// while one of its clips covers the time and off otherwise, and an animation track that plays an
// animator state when a clip begins.

#include <string>

#include "engine/timeline/Timeline.h"

namespace engine {

/// A span during which the activation track's object is on.
class ActivationClip : public TimelineClip {};

class ActivationTrack : public TimelineTrack {
public:
    bool Accepts(const TimelineClip& clip) const override;
    Playable& CreateMixer(PlayableGraph& graph, GameObject& owner, int inputCount) const override;
};

/// Plays `state` on the bound animator when the clip begins.
class AnimationClip : public TimelineClip {
public:
    std::string state;

    Playable& CreateNode(PlayableGraph& graph, GameObject& owner) const override;
};

/// Bound to an object with an Animator.
class AnimationTrack : public TimelineTrack {
public:
    bool Accepts(const TimelineClip& clip) const override;
    Playable& CreateMixer(PlayableGraph& graph, GameObject& owner, int inputCount) const override;
    Object* ResolveBinding(GameObject* bound) const override;
};

} // namespace engine
