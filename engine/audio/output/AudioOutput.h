#pragma once
// Sound output for the window: audio sources play their clips' sound files (WAV, relative to
// the assets folder) through SDL's audio device. Without a device it stays silent and the
// game runs as before. No SDL type appears here.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/output/Mixer.h"
#include "engine/core/Handle.h"

namespace engine {

class AudioSource;
class World;

class AudioOutput {
public:
    /// Opens the default device. SDL_AUDIODRIVER picks the driver ("dummy" for none); without
    /// it, `driver` does when given.
    static std::unique_ptr<AudioOutput> Open(const std::string& driver = "");
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    /// A device is open (sound is heard).
    bool IsOpen() const { return device_ != 0; }
    /// Output rate (frames per second).
    int Rate() const { return rate_; }

    /// After each frame: starts a voice for every new play, and ends voices whose source has
    /// stopped, was destroyed or is no longer playing; volumes follow the sources.
    void Update(World& world);
    /// Voices sounding now.
    int ActiveVoices() const;

    /// The decoded sound file (cached), or null when it cannot be read.
    std::shared_ptr<const SoundData> Load(const std::string& assetPath);

private:
    AudioOutput() = default;
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0;
    int rate_ = 48000;
    Mixer mixer_;
    std::map<std::string, std::shared_ptr<const SoundData>> sounds_;
    struct Tracked {
        Mixer::VoiceId voice = 0;
    };
    std::map<std::uint64_t, Tracked> sources_; // by object id
    std::map<std::uint64_t, Handle<AudioSource>> handles_;
};

} // namespace engine
