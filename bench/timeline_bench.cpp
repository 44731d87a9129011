// Cutscene costs: one frame of a playing director, against the same frame without it.

#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/timeline/Director.h"
#include "engine/timeline/Tracks.h"

namespace {

using namespace engine;

// A long cutscene: `tracks` activation tracks of 32 clips each, every track bound to an object.
void BM_FrameWithPlayingDirector(benchmark::State& state) {
    RegisterEngineTypes();
    RegisterTimelineTypes();
    const auto tracks = state.range(0);
    World world;
    Director::Install(world);
    auto& director = world.CreateObject("Cutscene").AddComponent<Director>();
    auto timeline = std::make_shared<TimelineAsset>();
    for (int t = 0; t < tracks; ++t) {
        auto track = std::make_shared<ActivationTrack>();
        track->name = "Track" + std::to_string(t);
        for (int c = 0; c < 32; ++c) {
            auto clip = std::make_shared<ActivationClip>();
            clip->start = c * 10.0 + t * 0.1;
            clip->duration = 5;
            track->clips.push_back(clip);
        }
        timeline->tracks.push_back(track);
        director.SetBinding(track->name, &world.CreateObject(track->name));
    }
    timeline->duration = 1e6;
    director.SetAsset(timeline);
    if (tracks > 0) director.Play();
    for (auto _ : state)
        world.Step(1.0 / 60);
    state.counters["clips"] = static_cast<double>(tracks * 32);
}
BENCHMARK(BM_FrameWithPlayingDirector)->Arg(0)->Arg(16)->Arg(64);

} // namespace
