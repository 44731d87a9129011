// The window's frame at 1280 × 720, offscreen on the software renderer, split into the world's
// step (simulation) and the drawing (3D, minimap, HUD; waited for with glFinish): on the game
// scene while the autopilot plays, on the window's test town (/0) and on the town with 1000 more
// shapes (/1). Run from the source folder, or with DELIVERY_SOURCE_DIR set:
//   build/default/bench/delivery-bench --benchmark_filter=Window

#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "app/Window.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/window/Window.h"

namespace {

enum class Scene { None, Town, Game };

std::filesystem::path SourceDir() {
    const char* root = std::getenv("DELIVERY_SOURCE_DIR");
    return root ? root : ".";
}

app::Session& Open(app::WindowOptions o) {
    static std::unique_ptr<app::Session> session;
    session.reset(); // one window at a time
    o.prefs = (std::filesystem::temp_directory_path() / "delivery-bench-prefs.db").string();
    std::filesystem::remove(o.prefs);
    o.offscreen = true;
    o.sound = false;
    std::string error;
    session = app::Session::Start(o, error);
    if (!session) {
        std::fprintf(stderr, "window bench: %s\n", error.c_str());
        std::exit(1);
    }
    // Closed at exit before the statics the session started (the preference store) are gone:
    // handlers registered later run earlier.
    static const bool closesAtExit = std::atexit([] { session.reset(); }) == 0;
    (void)closesAtExit;
    return *session;
}

app::Session& Use(Scene scene) {
    static Scene open = Scene::None;
    static app::Session* current = nullptr;
    if (scene == open) return *current;
    app::WindowOptions o;
    if (scene == Scene::Town) {
        o.sceneFile = (SourceDir() / "tests/data/window-town.json").string();
        o.input = (SourceDir() / "tests/data/window-town-input.json").string();
        o.assets = (SourceDir() / "tests/data").string();
    } else {
        o.assets = (SourceDir() / "assets").string();
        o.input = (SourceDir() / "tests/data/window-game-input.json").string();
        o.autopilot = true;
    }
    current = &Open(o);
    open = scene;
    if (scene == Scene::Town) {
        // A crowd of 1000 more shapes (boxes and spheres on a 40 × 25 grid), switched on only for
        // the crowded runs: a stand-in for a fuller town.
        auto& crowd = current->GetWorld().CreateObject("Crowd");
        for (int i = 0; i < 1000; ++i) {
            auto& g = current->GetWorld().CreateObject("Piece", &crowd.GetTransform());
            g.GetTransform().SetPosition({(i % 40) * 3.0f - 60.0f, 0.5f, (i / 40) * 3.0f + 5.0f});
            auto& r = g.AddComponent<engine::MeshRenderer>();
            r.shape = i % 3 ? engine::MeshRenderer::Shape::Box : engine::MeshRenderer::Shape::Sphere;
            r.color = {0.3f + (i % 7) * 0.1f, 0.5f, 0.8f - (i % 5) * 0.1f, 1};
        }
        crowd.SetActive(false);
    }
    // Into the run: the town's route shows from frame 2; in the game the autopilot is on its way
    // to the computer.
    for (int i = 0; i < (scene == Scene::Game ? 120 : 5); ++i) {
        current->Simulate(1.0 / 60.0);
        current->Draw();
    }
    return *current;
}

app::Session& Town(const benchmark::State& state) {
    app::Session& s = Use(Scene::Town);
    s.GetWorld().FindObject("Crowd")->SetActive(state.range(0) != 0);
    return s;
}

void BM_WindowSimulate(benchmark::State& state) {
    app::Session& s = Town(state);
    for (auto _ : state)
        s.Simulate(1.0 / 60.0);
}
BENCHMARK(BM_WindowSimulate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WindowDraw(benchmark::State& state) {
    app::Session& s = Town(state);
    for (auto _ : state) {
        s.Draw();
        s.GetWindow().Finish();
    }
}
BENCHMARK(BM_WindowDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowFrame(benchmark::State& state) {
    app::Session& s = Town(state);
    for (auto _ : state) {
        s.HandleEvents();
        s.Simulate(1.0 / 60.0);
        s.Draw();
        s.GetWindow().Finish();
    }
}
BENCHMARK(BM_WindowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowGameSimulate(benchmark::State& state) {
    app::Session& s = Use(Scene::Game);
    for (auto _ : state)
        s.Simulate(1.0 / 60.0);
}
BENCHMARK(BM_WindowGameSimulate)->Unit(benchmark::kMillisecond);

void BM_WindowGameDraw(benchmark::State& state) {
    app::Session& s = Use(Scene::Game);
    for (auto _ : state) {
        s.Draw();
        s.GetWindow().Finish();
    }
}
BENCHMARK(BM_WindowGameDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowGameFrame(benchmark::State& state) {
    app::Session& s = Use(Scene::Game);
    for (auto _ : state) {
        s.HandleEvents();
        s.Simulate(1.0 / 60.0);
        s.Draw();
        s.GetWindow().Finish();
    }
}
BENCHMARK(BM_WindowGameFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
