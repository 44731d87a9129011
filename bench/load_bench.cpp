// Scene loading: the game scene copied until the text is about 1 MB, parsed and built into a
// world, and the JSON reader alone on the same text. Run from the source folder, or with
// DELIVERY_SOURCE_DIR set.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/io/Json.h"
#include "engine/io/SceneFile.h"
#include "game/GameTypes.h"

namespace {

std::filesystem::path SourceRoot() {
    // An unset or empty variable falls back to the current folder.
    const char* root = std::getenv("DELIVERY_SOURCE_DIR");
    return root && *root ? std::filesystem::path(root) : std::filesystem::current_path();
}

// Shifts every id, reference and listener target by `offset`, so that copies do not collide.
void ShiftIds(engine::Value& v, std::int64_t offset) {
    if (v.IsArray()) {
        for (auto& e : v.AsArray())
            ShiftIds(e, offset);
    } else if (v.IsMembers()) {
        for (auto& [key, e] : v.AsMembers()) {
            // A matching key whose value is not an integer is searched like other members, so ids
            // nested inside it are shifted too.
            if ((key == "id" || key == "ref" || key == "target") && e.IsInteger())
                e = engine::Value::Integer(static_cast<std::int64_t>(e.AsNumber()) + offset);
            else
                ShiftIds(e, offset);
        }
    }
}

// The game scene's objects repeated until the text reaches `bytes`.
std::string SceneOfSize(std::size_t bytes, int& copies) {
    std::ifstream in(SourceRoot() / "assets/scenes/game.json", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    auto scene = engine::json::Parse(ss.str(), error);
    // A missing or malformed scene yields empty text and leaves `copies` untouched.
    if (!scene) return {};
    // Written with the same setting as the final text, so the size measured here is the size each
    // copy adds.
    const std::string one = engine::json::Write(*scene, -1);
    // Rounds up: for 1,048,576 bytes and a scene of 300,000, the result is 4 copies.
    copies = static_cast<int>((bytes + one.size() - 1) / one.size());
    engine::Value::Array objects;
    for (int k = 0; k < copies; ++k) {
        engine::Value copy = *scene->Find("objects");
        // Copy 0 keeps its ids, and id 42 becomes 3000042 in copy 3. Ids in the scene must stay
        // below a million for the copies to remain distinct.
        ShiftIds(copy, std::int64_t{1'000'000} * k);
        for (auto& o : copy.AsArray())
            objects.push_back(std::move(o));
    }
    engine::Value out = engine::Value::Members{};
    out.Set("objects", std::move(objects));
    return engine::json::Write(out, -1);
}

const std::string& MegabyteScene(int& copies) {
    // Static like the text, because SceneOfSize runs once; later calls still need the count it
    // reported then.
    static int made = 0;
    static const std::string text = SceneOfSize(1u << 20, made);
    copies = made;
    return text;
}

void BM_LoadSceneOf1MB(benchmark::State& state) {
    game::RegisterGameTypes();
    engine::AssetDatabase::SetRoot(SourceRoot() / "assets");
    int copies = 0;
    // Fetched before the loop, so building the text is not timed.
    const std::string& text = MegabyteScene(copies);
    for (auto _ : state) {
        // The clock runs for LoadText and little else. The inner block ends while timing is
        // paused, which keeps the world's destruction out of the figure as well as its
        // construction.
        state.PauseTiming();
        {
            engine::World world;
            state.ResumeTiming();
            engine::LoadResult r =
                engine::SceneFile::LoadText(world, text, "game-x" + std::to_string(copies));
            benchmark::DoNotOptimize(r.ok);
            state.PauseTiming();
            if (!r) {
                state.SkipWithError(r.error.c_str());
                break;
            }
        }
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["copies"] = copies;
}
BENCHMARK(BM_LoadSceneOf1MB)->Unit(benchmark::kMillisecond);

void BM_ParseJsonOf1MB(benchmark::State& state) {
    int copies = 0;
    const std::string& text = MegabyteScene(copies);
    for (auto _ : state) {
        std::string error;
        // The parsed value dies at the end of each iteration, so the time includes freeing it.
        auto v = engine::json::Parse(text, error);
        benchmark::DoNotOptimize(v);
    }
    // Reported as bytes per second, which stays comparable if the scene file grows.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseJsonOf1MB)->Unit(benchmark::kMillisecond);

} // namespace
