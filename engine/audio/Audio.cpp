#include "engine/audio/Audio.h"

#include <memory>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// Each world's queue, found by the world's address; a queue whose world is gone has expired
// (the world's systems own it), so a new world at the same address gets a fresh one.
struct Installed {
    const World* world;
    std::weak_ptr<AudioQueue> queue;
};
std::vector<Installed>& Queues() {
    static std::vector<Installed> queues;
    return queues;
}
} // namespace

AudioQueue& AudioQueue::Of(World& world) {
    auto& all = Queues();
    std::erase_if(all, [](const Installed& i) { return i.queue.expired(); });
    for (const Installed& i : all)
        if (i.world == &world) return *i.queue.lock();
    auto queue = std::make_shared<AudioQueue>();
    all.push_back({&world, queue});
    // Plays nobody drained during a frame go at the start of the next one.
    world.AddSystem(SystemPhase::FrameBegin, [queue] { queue->plays_.clear(); });
    return *queue;
}

void AudioQueue::Push(AudioSource& source) { plays_.push_back({&source, source.PlayCount()}); }

std::vector<AudioQueue::Play> AudioQueue::Drain() { return std::exchange(plays_, {}); }

void AudioSource::Play() {
    startedAt_ = Time::Elapsed();
    ++playCount_;
    AudioQueue::Of(GetGameObject().GetWorld()).Push(*this);
}

void AudioSource::OnEnable() {
    if (playOnEnable) Play();
}

void AudioSource::Stop() { startedAt_ = -1; }

bool AudioSource::IsPlaying() const {
    if (!clip || startedAt_ < 0) return false;
    return loop || Time::Elapsed() - startedAt_ < clip->length;
}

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
