/*
 * Holds the list of playing voices and adds them into an interleaved stereo buffer. Start appends
 * a voice, Mix moves each one forward, and voices leave through Stop or when a sound that does not
 * loop runs out. Nothing here locks, so calls from different threads must be kept apart by the
 * caller.
 */
#include "engine/audio/output/Mixer.h"

#include <algorithm>

namespace engine {

Mixer::VoiceId Mixer::Start(std::shared_ptr<const SoundData> sound, float volume, bool loop) {
    VoiceId id = next_++;
    // An empty sound still gets an id but no voice. Mix depends on this: a looping voice with zero
    // frames would wrap to 0 and read past the samples.
    if (sound && sound->Frames() > 0)
        voices_.push_back({id, std::move(sound), std::clamp(volume, 0.0f, 1.0f), loop});
    return id;
}

void Mixer::SetVolume(VoiceId voice, float volume) {
    for (auto& v : voices_)
        if (v.id == voice) v.volume = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::Stop(VoiceId voice) {
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; }),
        voices_.end());
}

bool Mixer::IsPlaying(VoiceId voice) const {
    return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    for (auto& v : voices_) {
        const auto& s = v.sound->samples;
        std::size_t length = v.sound->Frames();
        for (int f = 0; f < frames; ++f) {
            // Wrapping is checked before each read. A looping sound of 3 frames mixed for 8 plays
            // 0,1,2,0,1,2,0,1 and stops at position 2.
            if (v.position >= length) {
                if (!v.loop) break;
                v.position = 0;
            }
            out[2 * f] += s[2 * v.position] * v.volume;
            out[2 * f + 1] += s[2 * v.position + 1] * v.volume;
            ++v.position;
        }
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) { return !v.loop && v.position >= v.sound->Frames(); }),
                  voices_.end());
    // Clamping waits for the full sum, so 0.8 + 0.7 - 0.6 comes out as 0.9 and is not cut on the
    // way.
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace engine
