// Preference store costs: a durable write (one flushed commit) and a read from memory.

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
