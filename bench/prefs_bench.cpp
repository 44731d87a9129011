// Preference store costs: a durable write outside a frame (one flushed commit), a frame whose
// writes commit together at its end, and a read from memory.

#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {

// A store in a fresh temporary folder, removed afterwards.
class TempStore {
public:
    TempStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "delivery-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder_ = pattern;
        prefs_.emplace(folder_ / "prefs.db");
    }
    ~TempStore() {
        prefs_.reset();
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

    engine::Prefs& Prefs() { return *prefs_; }

private:
    std::filesystem::path folder_;
    std::optional<engine::Prefs> prefs_;
};

void BM_PrefsWriteFloat(benchmark::State& state) {
    TempStore store;
    engine::Prefs& prefs = store.Prefs();
    float volume = 0.0f;
    for (auto _ : state) {
        prefs.SetFloat("audio.volume", volume);
        volume += 0.001f;
    }
}
BENCHMARK(BM_PrefsWriteFloat);

// Writes `count` values each frame step.
class FrameWriter : public engine::Behaviour {
public:
    engine::Prefs* prefs = nullptr;
    int count = 0;

protected:
    void OnFrame() override {
        for (int i = 0; i < count; ++i)
            prefs->SetInt(i % 2 ? "Cash" : "nLevel", ++value_);
    }

private:
    int value_ = 0;
};

// One frame of a world whose store is hooked to it, with Arg writes in the frame: the writes
// commit together at the frame's end (one flush however many there are; none without writes).
void BM_PrefsFrameWithWrites(benchmark::State& state) {
    TempStore store;
    engine::World world;
    store.Prefs().CommitWithFrames(world);
    auto& writer = world.CreateObject("Writer").AddComponent<FrameWriter>();
    writer.prefs = &store.Prefs();
    writer.count = static_cast<int>(state.range(0));
    for (auto _ : state)
        world.Step(1.0 / 60);
}
BENCHMARK(BM_PrefsFrameWithWrites)->Arg(0)->Arg(1)->Arg(4)->Arg(16);

void BM_PrefsReadFloat(benchmark::State& state) {
    TempStore store;
    engine::Prefs& prefs = store.Prefs();
    for (int i = 0; i < 100; ++i)
        prefs.SetFloat("setting." + std::to_string(i), static_cast<float>(i));
    prefs.SetFloat("audio.volume", 0.75f);
    for (auto _ : state)
        benchmark::DoNotOptimize(prefs.GetFloat("audio.volume", 1.0f));
}
BENCHMARK(BM_PrefsReadFloat);

} // namespace
