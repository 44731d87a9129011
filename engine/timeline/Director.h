#pragma once
// The director plays a timeline asset on its object: play, pause, resume, stop, its time as a
// double (settable) and its state. Playback advances by the scaled frame time and is evaluated
// once per frame after the tasks and before animation (Director::Install), so the tracks' mixers
// run before the animators step. While paused or stopped nothing is evaluated, so what the
// mixers wrote last stays.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/timeline/Timeline.h"

namespace engine {

class GameObject;
class World;

enum class PlayState { Stopped, Paused, Playing };

/// What playback does on reaching the end.
enum class WrapMode {
    None, ///< evaluates the last time, then stops (time back to 0) and fires `finished`
    Hold, ///< stays at the end, evaluating it every frame, until stopped
};

/// A track's bound object, by the track's name.
struct TimelineBinding {
    std::string track;
    Handle<GameObject> object;
};

class Director : public Behaviour {
public:
    AssetRef<TimelineAsset> asset;
    std::vector<TimelineBinding> bindings;
    /// Starts playing at the first activation.
    bool playOnStart = false;
    WrapMode wrapMode = WrapMode::None;
    /// Fired when playback reaches the end with WrapMode::None (not on Stop).
    EventList finished;

    /// Sets the asset; a different one stops the current playback.
    void SetAsset(AssetRef<TimelineAsset> timeline);
    /// Stopped: starts from time 0 (the graph is built now, first evaluated this frame).
    /// Paused: resumes. Playing: nothing.
    void Play();
    /// Holds the time; nothing is evaluated until Resume or Play.
    void Pause();
    /// Continues a paused playback from its time.
    void Resume();
    /// Ends playback (time back to 0) without firing `finished`.
    void Stop();

    PlayState State() const { return state_; }
    /// The playback time (s).
    double Time() const { return time_; }
    /// Jumps to a time (held within 0..Duration); the next evaluation shows it, and playback goes
    /// on from there.
    void SetTime(double seconds);
    /// The asset's length (s); 0 without an asset.
    double Duration() const;

    /// Binds (or rebinds) a track by name; a null object unbinds it.
    void SetBinding(const std::string& track, GameObject* object);
    /// The object bound to a track, or null.
    GameObject* Binding(const std::string& track) const;

    /// Advances and evaluates every playing director of the world once per frame. Install it
    /// before Animator::Install, so the mixers run before the animators.
    static void Install(World& world);
    /// One frame of playback: advances by `deltaTime` (s) unless the time was just set, then
    /// evaluates.
    void Advance(double deltaTime);

protected:
    void OnStart() override;

private:
    struct TrackRun {
        std::shared_ptr<const TimelineTrack> track;
        Playable* mixer = nullptr;
        std::vector<const TimelineClip*> clips; // in start order: the mixer's inputs
    };
    void Build();
    void Evaluate();
    std::vector<TrackRun> runs_;
    std::shared_ptr<PlayableGraph> graph_; // shared: an evaluation keeps the graph it walks alive
    PlayState state_ = PlayState::Stopped;
    double time_ = 0;
    bool timeFresh_ = false; // the next frame shows time_ as it is
    unsigned playback_ = 0;  // counts graphs built and dropped: a mixer may stop or restart playback
};

} // namespace engine
