#pragma once
// The subtitle track of cutscenes: bound to a screen label; each clip carries one subtitle. Each
// frame of playback the mixer writes the text of the active clip into the label and fades the
// label with that clip's weight (white, the weight as its opacity).

#include <string>

#include "engine/timeline/Timeline.h"

namespace game {

/// One subtitle on the track.
class subtitleClip : public engine::TimelineClip {
public:
    /// Shown while the clip is active.
    std::string subtitleText;

    /// A node carrying a new subtitleBehavior with the clip's text (copied now).
    engine::Playable& CreateNode(engine::PlayableGraph& graph, engine::GameObject& owner) const override;
};

/// The behaviour of a subtitle clip's node.
class subtitleBehavior : public engine::PlayableBehaviour {
public:
    std::string subtitleText;
};

/// The behaviour of the track's mixer node.
class subtitleTrackMixer : public engine::PlayableBehaviour {
public:
    /// Of the clips with weight above 0, the one on the highest input shows.
    void MixFrame(engine::Playable& node, engine::Object* bound) override;
};

class subtitleTrack : public engine::TimelineTrack {
public:
    bool Accepts(const engine::TimelineClip& clip) const override;
    /// A node carrying a new subtitleTrackMixer with one input per clip.
    engine::Playable& CreateMixer(engine::PlayableGraph& graph, engine::GameObject& owner,
                                  int inputCount) const override;
    /// The screen label (not world-space text) on the bound object.
    engine::Object* ResolveBinding(engine::GameObject* bound) const override;
};

} // namespace game
