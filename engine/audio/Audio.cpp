#include "engine/audio/Audio.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {
std::vector<AudioSource::PlayRecord>& PlayLog() {
    static std::vector<AudioSource::PlayRecord> plays;
    return plays;
}
} // namespace

void AudioSource::Play() {
    startedAt_ = Time::Elapsed();
    ++playCount_;
    PlayLog().push_back({GetGameObject().Path(), clip ? clip->path : std::string(), startedAt_});
}

void AudioSource::OnEnable() {
    if (playOnEnable) Play();
}

void AudioSource::Stop() { startedAt_ = -1; }

bool AudioSource::IsPlaying() const {
    if (!clip || startedAt_ < 0) return false;
    return loop || Time::Elapsed() - startedAt_ < clip->length;
}

const std::vector<AudioSource::PlayRecord>& AudioSource::Plays() { return PlayLog(); }

void AudioSource::ClearPlays() { PlayLog().clear(); }

void RegisterAudioTypes() {
    auto& r = TypeRegistry::Instance();
    r.AddAsset<AudioClip>("AudioClip").Field("length", &AudioClip::length).Field("sound", &AudioClip::sound);
    r.AddComponent<AudioSource, Behaviour>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnEnable", &AudioSource::playOnEnable)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}

} // namespace engine
