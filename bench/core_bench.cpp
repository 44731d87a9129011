// Engine core costs: the frame loop against a plain loop, event lists, clones.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/runtime/EngineTypes.h"

namespace {

using namespace engine;

// The same trivial work in both forms: a decaying counter.
inline float Work(float v) { return v * 0.99f + 1.0f; }

class Ticker : public Behaviour {
public:
    float value = 0;
    int hits = 0;
    void Hit() { ++hits; }

protected:
    void OnFrame() override { value = Work(value); }
};

// Needed by the benchmarks that reach Ticker through the registry. The library may enter a
// benchmark function several times while choosing its iteration count, so this has to bear
// repeated calls.
void RegisterBenchTypes() {
    RegisterEngineTypes();
    TypeRegistry::Instance()
        .AddComponent<Ticker, Behaviour>("Ticker")
        .Field("value", &Ticker::value)
        .Method("Hit", &Ticker::Hit);
}

constexpr int kBehaviours = 10000;

void BM_FrameWithBehaviours(benchmark::State& state) {
    World world;
    const auto count = state.range(0);
    for (int i = 0; i < count; ++i)
        world.CreateObject("T").AddComponent<Ticker>();
    world.Step(1.0 / 60); // first activations and dropping unused phases happen here
    for (auto _ : state)
        world.Step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * count);
}
// 0 behaviours: the frame's fixed cost; 10,000: compare with the plain loop below.
BENCHMARK(BM_FrameWithBehaviours)->Arg(0)->Arg(kBehaviours);

void BM_PlainLoopOver10k(benchmark::State& state) {
    // Carries the same data as a Ticker plus an enabled flag, so the plain loop also pays for a
    // branch per item.
    struct Item {
        float value = 0;
        int hits = 0;
        bool enabled = true;
    };
    std::vector<Item> items(kBehaviours);
    for (auto _ : state) {
        for (auto& item : items)
            if (item.enabled) item.value = Work(item.value);
        // Together these two make the compiler treat the array as read and changed, so the stores
        // of each pass cannot be dropped or merged.
        benchmark::DoNotOptimize(items.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_PlainLoopOver10k);

void BM_EventListOf10SceneListeners(benchmark::State& state) {
    // The listeners below name their method as text, "Hit", which is the name registered here.
    RegisterBenchTypes();
    World world;
    auto& target = world.CreateObject("Target").AddComponent<Ticker>();
    EventList list;
    for (int i = 0; i < 10; ++i)
        list.AddSceneListener(target, "Hit");
    for (auto _ : state)
        list.Invoke();
    // Reading the counter after the loop keeps its increments from being optimised away.
    benchmark::DoNotOptimize(target.hits);
}
BENCHMARK(BM_EventListOf10SceneListeners);

void BM_EventListOf10RunTimeListeners(benchmark::State& state) {
    World world;
    EventList list;
    int hits = 0;
    // These listeners capture the counter directly, so no type registration is needed; the gap to
    // the scene listener figure is the price of going through a target and a method name.
    for (int i = 0; i < 10; ++i)
        list.AddListener([&hits] { ++hits; });
    for (auto _ : state)
        list.Invoke();
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_EventListOf10RunTimeListeners);

void BM_Clone50ObjectSubtree(benchmark::State& state) {
    RegisterBenchTypes();
    World world;
    auto& root = world.CreateObject("Template");
    // Deactivated before the parts are added, so every Ticker is attached beneath an inactive
    // root.
    root.SetActive(false);
    std::vector<Transform*> parents{&root.GetTransform()};
    // With the root this makes 50 objects. Entry i of `parents` is part i, and i / 3 is less than
    // i, so the parent exists already. Parts 1 and 2 hang from the root, 3 to 5 from part 1, and
    // part 49 from part 16, four levels below the root.
    for (int i = 1; i < 50; ++i) {
        auto& g = world.CreateObject("Part", parents[static_cast<std::size_t>(i) / 3]);
        g.AddComponent<Ticker>().value = static_cast<float>(i);
        parents.push_back(&g.GetTransform());
    }
    for (auto _ : state) {
        GameObject& copy = world.Clone(root);
        // The copy is destroyed off the clock, and at once, so that copies do not pile up and slow
        // later iterations.
        state.PauseTiming();
        world.DestroyImmediate(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Clone50ObjectSubtree);

} // namespace
