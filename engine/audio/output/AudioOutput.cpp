/*
 * Opens an SDL playback device and keeps at most one mixer voice for each tracked audio source.
 * Update drains the world's play queue, loads sounds and starts voices, while SDL's audio thread
 * pulls frames from the same mixer through Callback. Both threads use mixer_, so the main side
 * touches it only while holding the SDL device lock. sources_ and handles_ share their keys and
 * must gain and lose entries together.
 */
#include "engine/audio/output/AudioOutput.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"

namespace engine {

namespace {
// The generation fills the high 32 bits, so an object that reuses an index still gets a new key:
// index 5 with generation 2 gives 0x200000005.
std::uint64_t Key(ObjectId id) { return (static_cast<std::uint64_t>(id.generation) << 32) | id.index; }
} // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open(const std::string& driver) {
    std::unique_ptr<AudioOutput> out(new AudioOutput());
    if (!driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("sound: no audio (") + SDL_GetError() + "), running silent");
        return out;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024; // about 21 ms at 48 kHz
    want.callback = &AudioOutput::Callback;
    want.userdata = out.get();
    // The final 0 allows no format changes, so SDL converts for the hardware itself and Mix can
    // count on stereo floats.
    out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (out->device_ == 0) {
        Log::Info(std::string("sound: no device (") + SDL_GetError() + "), running silent");
        // Balances the init above, because the destructor skips its own quit when device_ is 0.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return out;
    }
    out->rate_ = have.freq;
    // SDL opens devices paused. The callback starts running only from here, after rate_ is set.
    SDL_PauseAudioDevice(out->device_, 0);
    return out;
}

AudioOutput::~AudioOutput() {
    if (device_) {
        // Closing ends the callback before mixer_ is destroyed, which happens after this body.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioOutput::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* out = static_cast<AudioOutput*>(self);
    // A stereo float frame takes 8 bytes, so a request for 8192 bytes becomes 1024 frames. SDL
    // holds the device lock while this runs.
    out->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

std::shared_ptr<const SoundData> AudioOutput::Load(const std::string& assetPath) {
    auto it = sounds_.find(assetPath);
    if (it != sounds_.end()) return it->second;
    std::shared_ptr<SoundData> data;
    auto file = AssetDatabase::Resolve(assetPath);
    SDL_AudioSpec fileFormat{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (file && SDL_LoadWAV(file->string().c_str(), &fileFormat, &buffer, &length)) {
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, fileFormat.format, fileFormat.channels, fileFormat.freq, AUDIO_F32SYS, 2,
                              rate_) >= 0) {
            // SDL converts in place and can need up to len_mult times the input size on the way.
            std::vector<Uint8> work(static_cast<std::size_t>(length) * (cvt.len_mult > 0 ? cvt.len_mult : 1));
            std::memcpy(work.data(), buffer, length);
            cvt.buf = work.data();
            cvt.len = static_cast<int>(length);
            if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                int converted = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
                data = std::make_shared<SoundData>();
                data->samples.resize(converted / sizeof(float));
                std::memcpy(data->samples.data(), work.data(), data->samples.size() * sizeof(float));
            }
        }
        SDL_FreeWAV(buffer);
    }
    if (!data) Log::Warning("sound: cannot read '" + assetPath + "'");
    // A failure is cached as null too, so a bad path is tried and warned about once.
    sounds_[assetPath] = data;
    return data;
}

void AudioOutput::Update(World& world) {
    // New plays, by handle: a clone keeps its template's name, so names cannot tell sources apart.
    for (const AudioQueue::Play& play : AudioQueue::Of(world).Drain()) {
        AudioSource* s = play.source.Get();
        // Played again in the same frame: the later play starts the voice.
        if (!s || play.playCount != s->PlayCount()) continue;
        Tracked& t = sources_[Key(s->Id())];
        handles_[Key(s->Id())] = s;
        if (!IsOpen()) continue;
        SDL_LockAudioDevice(device_);
        // A replayed source restarts: its old voice ends even if the new clip turns out to be
        // missing.
        if (t.voice) mixer_.Stop(t.voice);
        t.voice = 0;
        SDL_UnlockAudioDevice(device_);
        if (!s->clip || s->clip->sound.empty()) continue;
        // Loading happens outside the lock, so file reading and conversion do not hold up the
        // audio thread.
        auto sound = Load(s->clip->sound);
        if (!sound) continue;
        SDL_LockAudioDevice(device_);
        t.voice = mixer_.Start(sound, s->volume, s->loop);
        SDL_UnlockAudioDevice(device_);
    }
    // Follow the sources: stopped, gone or finished ones end their voices.
    for (auto it = sources_.begin(); it != sources_.end();) {
        AudioSource* s = handles_[it->first].Get();
        bool keep = s && s->IsPlaying();
        if (IsOpen()) {
            SDL_LockAudioDevice(device_);
            if (keep && it->second.voice) mixer_.SetVolume(it->second.voice, s->volume);
            if (!keep && it->second.voice) mixer_.Stop(it->second.voice);
            SDL_UnlockAudioDevice(device_);
        }
        if (!s) {
            // This goes first because it->first lives in the node that the next line erases.
            handles_.erase(it->first);
            it = sources_.erase(it);
        } else {
            // A stopped source stays tracked with voice 0, so later frames send no further Stop
            // for it.
            if (!keep) it->second.voice = 0;
            ++it;
        }
    }
}

int AudioOutput::ActiveVoices() const {
    if (!IsOpen()) return 0;
    SDL_LockAudioDevice(device_);
    int n = mixer_.VoiceCount();
    SDL_UnlockAudioDevice(device_);
    return n;
}

} // namespace engine
