#pragma once
// Audio clips (assets with a length) and sources. A play goes into its world's play queue; the
// window's sound output drains the queue after each frame and follows the sources by handle.
// Without an output a play is counted, not heard, and the queue is emptied at the start of the
// next frame, so it never holds more than one frame's plays.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class World;

class AudioClip : public Asset {
public:
    /// Length (s).
    float length = 1.0f;
    /// Sound file for the window's output (relative to the assets folder); empty = silent.
    std::string sound;
};

class AudioSource : public Behaviour {
public:
    AssetRef<AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    /// Plays the clip each time the source is enabled (its object switched on), as a horn does.
    bool playOnEnable = false;

    /// Starts the clip from its beginning (restarts it when playing).
    void Play();
    void Stop();
    /// True while the clip plays: from Play until its length of scaled time has passed
    /// (always while looping), false without a clip.
    bool IsPlaying() const;
    /// Number of Play calls so far.
    int PlayCount() const { return playCount_; }

protected:
    void OnEnable() override;

private:
    double startedAt_ = -1;
    int playCount_ = 0;
};

/// The plays of one world's sources not yet taken by a sound output.
class AudioQueue {
public:
    struct Play {
        Handle<AudioSource> source;
        int playCount; ///< the source's PlayCount() after this play
    };
    /// The queue of a world (made on first use; it lives as long as the world).
    static AudioQueue& Of(World& world);

    void Push(AudioSource& source);
    /// The plays since the last drain, oldest first; the queue is left empty.
    std::vector<Play> Drain();
    std::size_t Size() const { return plays_.size(); }

private:
    std::vector<Play> plays_;
};

void RegisterAudioTypes();

} // namespace engine
