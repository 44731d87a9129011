#pragma once
// Sums playing sounds into one stereo stream. Pure arithmetic: the sound device's thread calls
// Mix, the main thread starts and stops voices, and the owner keeps the two apart with a lock.

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

/// A decoded sound: interleaved stereo samples (-1..1) at the output rate.
struct SoundData {
    std::vector<float> samples;
    std::size_t Frames() const { return samples.size() / 2; }
};

class Mixer {
public:
    using VoiceId = std::uint64_t;

    /// Starts a sound at `volume` (0..1); a looping voice plays until stopped.
    VoiceId Start(std::shared_ptr<const SoundData> sound, float volume, bool loop);
    void SetVolume(VoiceId voice, float volume);
    void Stop(VoiceId voice);
    /// False once the voice has ended or was stopped.
    bool IsPlaying(VoiceId voice) const;
    int VoiceCount() const { return static_cast<int>(voices_.size()); }

    /// Writes `frames` stereo frames into `out` (2 × frames floats): the sum of the voices, each
    /// times its volume, clamped to -1..1; voices advance and finished ones are dropped.
    void Mix(float* out, int frames);

private:
    struct Voice {
        VoiceId id;
        std::shared_ptr<const SoundData> sound;
        float volume;
        bool loop;
        std::size_t position = 0; ///< (frames)
    };
    std::vector<Voice> voices_;
    VoiceId next_ = 1;
};

} // namespace engine
