#pragma once
// Audio clips (assets with a length) and sources. Without a sound device a play is recorded,
// not heard; the window's sound output reads the same sources.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace engine {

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

    /// Every play of every source, in order (what a test or the sound output reads).
    struct PlayRecord {
        std::string object;
        std::string clip;
        double time; ///< scaled time of the play (s)
    };
    static const std::vector<PlayRecord>& Plays();
    static void ClearPlays();

protected:
    void OnEnable() override;

private:
    double startedAt_ = -1;
    int playCount_ = 0;
};

void RegisterAudioTypes();

} // namespace engine
