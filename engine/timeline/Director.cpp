/*
 * Plays a timeline by turning its asset into a graph of mixers and clip nodes, then feeding that
 * graph the time once per frame. Play builds the graph through Build, and the system added by
 * Install calls Advance, which moves the time and has Evaluate run each track's mixer. Mixer code
 * can call back into the director, so Stop and Build both raise playback_, and Evaluate compares
 * it to notice that its graph is no longer the current one.
 */
#include "engine/timeline/Director.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

void Director::OnStart() {
    if (playOnStart) Play();
}

void Director::SetAsset(AssetRef<TimelineAsset> timeline) {
    if (timeline == asset) return;
    Stop();
    asset = std::move(timeline);
}

void Director::Play() {
    if (state_ == PlayState::Playing) return;
    if (state_ == PlayState::Paused) {
        Resume();
        return;
    }
    if (!asset) {
        Log::Warning("Director on '" + GetGameObject().Path() + "' has no timeline to play");
        return;
    }
    time_ = 0;
    Build();
    state_ = PlayState::Playing;
    // Without this the first Advance would add its frame time and time 0 would never be shown.
    timeFresh_ = true;
}

void Director::Pause() {
    if (state_ == PlayState::Playing) state_ = PlayState::Paused;
}

void Director::Resume() {
    if (state_ == PlayState::Paused) state_ = PlayState::Playing;
}

void Director::Stop() {
    // Tells an Evaluate further up the call stack to leave its loop.
    ++playback_;
    state_ = PlayState::Stopped;
    time_ = 0;
    runs_.clear();
    graph_.reset();
}

void Director::SetTime(double seconds) {
    time_ = std::clamp(seconds, 0.0, Duration());
    timeFresh_ = true;
}

double Director::Duration() const { return asset ? asset->Duration() : 0; }

void Director::SetBinding(const std::string& track, GameObject* object) {
    for (auto& b : bindings) {
        if (b.track == track) {
            b.object = object;
            return;
        }
    }
    bindings.push_back({track, object});
}

GameObject* Director::Binding(const std::string& track) const {
    for (const auto& b : bindings)
        if (b.track == track) return b.object.Get();
    return nullptr;
}

void Director::Build() {
    ++playback_;
    runs_.clear();
    graph_ = std::make_shared<PlayableGraph>();
    for (const auto& track : asset->tracks) {
        TrackRun run;
        run.track = track;
        for (const auto& c : track->clips)
            run.clips.push_back(c.get());
        // Input slot i must be clip i of this order, because Evaluate pairs them by index. Clips
        // with equal starts keep their order in the asset.
        std::stable_sort(run.clips.begin(), run.clips.end(),
                         [](const TimelineClip* a, const TimelineClip* b) { return a->start < b->start; });
        run.mixer = &track->CreateMixer(*graph_, GetGameObject(), static_cast<int>(run.clips.size()));
        for (std::size_t i = 0; i < run.clips.size(); ++i)
            graph_->Connect(run.clips[i]->CreateNode(*graph_, GetGameObject()), *run.mixer,
                            static_cast<int>(i));
        runs_.push_back(std::move(run));
    }
}

void Director::Evaluate() {
    // A mixer may stop or replace this playback (and with it the nodes): walk a copy of the runs
    // and stop as soon as the playback is another.
    std::vector<TrackRun> runs = runs_;
    // Keeps the nodes behind the copied raw mixer pointers alive even if a mixer calls Stop.
    std::shared_ptr<PlayableGraph> walking = graph_;
    const unsigned playback = playback_;
    for (TrackRun& run : runs) {
        if (playback_ != playback) return;
        Playable& mixer = *run.mixer;
        mixer.time_ = time_;
        for (std::size_t i = 0; i < run.clips.size() && i < mixer.inputs_.size(); ++i) {
            mixer.inputs_[i].weight = run.clips[i]->WeightAt(time_);
            mixer.inputs_[i].active = run.clips[i]->Covers(time_);
        }
        // The inputs are all up to date by now. A track that uses the default CreateMixer has no
        // behaviour and is passed over.
        PlayableBehaviour* behaviour = mixer.Behaviour();
        if (!behaviour) continue;
        // Looked up on every evaluation, so a SetBinding during playback takes effect without a
        // rebuild.
        Object* bound = run.track->ResolveBinding(Binding(run.track->name));
        World::Guarded(this, "timeline mixer", [&] { behaviour->MixFrame(mixer, bound); });
    }
}

void Director::Advance(double deltaTime) {
    if (state_ != PlayState::Playing) return;
    if (!timeFresh_) time_ += deltaTime;
    timeFresh_ = false;
    double end = Duration();
    if (time_ < end) {
        Evaluate();
        return;
    }
    time_ = end;
    Evaluate();
    // The state is checked again because a mixer may have paused or stopped the director during
    // Evaluate.
    if (wrapMode == WrapMode::Hold || state_ != PlayState::Playing) return;
    // Stopping comes before the event, so a listener that calls Play starts a new playback from 0
    // that nothing here cancels.
    Stop();
    finished.Invoke();
}

void Director::Install(World& world) {
    world.EnabledBehaviours<Director>(); // the world keeps the list from here on
    world.AddSystem(SystemPhase::AfterTasks, [&world] {
        double dt = world.GetTime().deltaTime;
        // A snapshot in creation order: a director's events may switch others on or off.
        std::vector<Director*> directors = world.EnabledBehaviours<Director>();
        std::stable_sort(directors.begin(), directors.end(),
                         [](const Director* a, const Director* b) { return World::CreatedBefore(*a, *b); });
        // The state is tested right before each call, since a director earlier in the list may
        // have disabled or destroyed this one.
        for (Director* d : directors)
            if (d->IsActiveAndEnabled() && !d->IsDestroyPending()) d->Advance(dt);
    });
}

} // namespace engine
