#pragma once
// Timeline assets: tracks of clips laid out in time, played by a Director (Director.h). When
// playback starts the director builds a graph of playback nodes: each track makes a mixer node
// with one input per clip (in start order), each clip makes the node plugged into its input.
// Each frame of playback the director writes every input's weight for the current time and
// calls each mixer's behaviour with the track's bound object.
//
// Custom tracks and clips derive from TimelineTrack and TimelineClip, override the hooks and
// register as assets with their base:
//   registry.AddAsset<CaptionClip, TimelineClip>("CaptionClip").Field("text", &CaptionClip::text);
// In a timeline file tracks and clips are written inline, each naming its class:
//   {"class": "TimelineAsset", "tracks": [{"class": "CaptionTrack", "name": "Captions",
//     "clips": [{"class": "CaptionClip", "start": 2, "duration": 3, "easeIn": 0.5, "text": "Hi"}]}]}

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace engine {

class GameObject;
class Playable;

/// Most tracks in a timeline, and clips on one track (a file beyond them is refused).
constexpr std::size_t kMaxTimelineTracks = 64;
constexpr std::size_t kMaxTrackClips = 512;
/// Longest time a clip may start at or last (s).
constexpr double kMaxTimelineSeconds = 24 * 3600;

/// What a playback node does. Mixer nodes get MixFrame each frame of playback.
class PlayableBehaviour {
public:
    virtual ~PlayableBehaviour() = default;
    /// Each frame of playback, on a track's mixer: `node` is the mixer node, `bound` the track's
    /// bound object as the track resolves it (null when unbound, of another type, or destroyed).
    virtual void MixFrame(Playable& node, Object* bound) {
        (void)node;
        (void)bound;
    }
};

/// A node of the playback graph: its behaviour and its inputs with their weights.
class Playable {
public:
    PlayableBehaviour* Behaviour() const { return behaviour_.get(); }
    template <class T>
    T* BehaviourAs() const {
        return dynamic_cast<T*>(behaviour_.get());
    }
    int InputCount() const { return static_cast<int>(inputs_.size()); }
    /// The node plugged into input i (null when none is); i must be within the count.
    Playable* Input(int i) const { return inputs_.at(static_cast<std::size_t>(i)).node; }
    /// Weight of input i at the current time: 0 outside its clip, ramping through the eases.
    float InputWeight(int i) const { return inputs_.at(static_cast<std::size_t>(i)).weight; }
    /// Whether the current time lies within input i's clip (also where an ease makes it 0).
    bool InputActive(int i) const { return inputs_.at(static_cast<std::size_t>(i)).active; }
    /// The director's time at this evaluation (s).
    double Time() const { return time_; }

private:
    friend class PlayableGraph;
    friend class Director;
    struct Slot {
        Playable* node = nullptr;
        float weight = 0;
        bool active = false;
    };
    std::unique_ptr<PlayableBehaviour> behaviour_;
    std::vector<Slot> inputs_;
    double time_ = 0;
};

/// Owns the nodes of one playback; lives from the start of playback to its end.
class PlayableGraph {
public:
    /// A new node with `inputCount` empty inputs (a null behaviour does nothing).
    Playable& CreateNode(std::unique_ptr<PlayableBehaviour> behaviour, int inputCount = 0);
    /// Plugs `input` into slot `slot` of `mixer`.
    void Connect(Playable& input, Playable& mixer, int slot);

private:
    std::vector<std::unique_ptr<Playable>> nodes_;
};

/// One clip on a track: when it plays (s) and how it fades in and out (s).
class TimelineClip : public Asset {
public:
    double start = 0;
    double duration = 1;
    double easeIn = 0;
    double easeOut = 0;

    double End() const { return start + duration; }
    /// True for start <= time < end.
    bool Covers(double time) const { return time >= start && time < End(); }
    /// 0 outside the clip; within it 1, ramped linearly up over the ease-in from the start and
    /// down over the ease-out to the end.
    float WeightAt(double time) const;

    /// Hook: the node for this clip, made when playback starts (default: a node doing nothing).
    virtual Playable& CreateNode(PlayableGraph& graph, GameObject& owner) const;
};

/// A track of clips, bound by its name to an object of the scene through the director.
class TimelineTrack : public Asset {
public:
    std::string name;
    std::vector<std::shared_ptr<TimelineClip>> clips;

    /// Whether this track takes a clip of that kind (checked when the file is read).
    virtual bool Accepts(const TimelineClip& clip) const {
        (void)clip;
        return true;
    }
    /// Hook: the mixer node, with one input per clip (default: a node doing nothing).
    virtual Playable& CreateMixer(PlayableGraph& graph, GameObject& owner, int inputCount) const;
    /// What the mixer gets from the bound object (default: the object itself).
    virtual Object* ResolveBinding(GameObject* bound) const;
};

/// A cutscene: its tracks and its length.
class TimelineAsset : public Asset {
public:
    std::vector<std::shared_ptr<TimelineTrack>> tracks;
    /// Length (s); 0 = up to the end of the last clip.
    double duration = 0;

    /// The length played (s): `duration` when set, else the end of the last clip.
    double Duration() const;
};

/// Registers the timeline asset, the track and clip bases, the director and the activation
/// and animation tracks for scene and asset files.
void RegisterTimelineTypes();

} // namespace engine
