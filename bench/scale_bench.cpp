// The game scene at scale: the scene itself (K = 1) and with K - 1 more copies of its town beside
// it, each copy with its ground, streets, buildings, garage, a parked car on its four wheels, four
// loose crates and four boxes. One idle frame of each (everything resting, no input) and the load
// of each (parse and build, into a fresh world). Run from the source folder, or with
// DELIVERY_SOURCE_DIR set:
//   build/default/bench/delivery-bench --benchmark_filter='GameScene|ScaledScene'

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/io/Json.h"
#include "engine/io/SceneFile.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "game/GameTypes.h"

namespace {

using engine::Value;

constexpr double kFrame = 1.0 / 60.0;
// Long enough for the parked cars and the crates to come to rest and fall asleep (s).
constexpr double kSettle = 6.0;
// Copies of the town sit on a grid this far apart (m); the town's ground is 240 m wide.
constexpr float kSpacing = 260.0f;

std::filesystem::path SourceDir() {
    const char* root = std::getenv("DELIVERY_SOURCE_DIR");
    return root ? root : ".";
}

const Value& GameScene() {
    static const Value scene = [] {
        std::ifstream in(SourceDir() / "assets/scenes/game.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto parsed = engine::json::Parse(text.str(), error);
        if (!parsed) {
            std::fprintf(stderr, "scale bench: assets/scenes/game.json: %s\n", error.c_str());
            std::exit(1);
        }
        return *parsed;
    }();
    return scene;
}

// Renumbers ids (and the references to them) by `offset`.
void Renumber(Value& v, std::int64_t offset, const std::set<std::int64_t>& ids) {
    if (v.IsArray()) {
        for (auto& e : v.AsArray())
            Renumber(e, offset, ids);
        return;
    }
    if (!v.IsMembers()) return;
    for (auto& [key, e] : v.AsMembers()) {
        if ((key == "id" || key == "ref" || key == "target") && e.IsInteger()) {
            const auto id = static_cast<std::int64_t>(e.AsNumber());
            if (key == "id" || ids.count(id)) e = Value::Integer(id + offset);
        } else {
            Renumber(e, offset, ids);
        }
    }
}

void CollectIds(const Value& v, std::set<std::int64_t>& ids) {
    if (const Value* id = v.Find("id")) ids.insert(static_cast<std::int64_t>(id->AsNumber()));
    if (const Value* children = v.Find("children"))
        for (const auto& c : children->AsArray())
            CollectIds(c, ids);
}

Value::Array& FindComponents(Value& object) {
    if (!object.Find("components")) object.Set("components", Value::Array{});
    for (auto& [key, v] : object.AsMembers())
        if (key == "components") return v.AsArray();
    throw std::logic_error("unreachable");
}

// Drops the components whose types are not in `types`, here and in the children.
void KeepOnly(Value& object, const std::set<std::string>& types) {
    std::erase_if(FindComponents(object),
                  [&](const Value& c) { return !types.count(c.Find("type")->AsString()); });
    for (auto& [key, v] : object.AsMembers())
        if (key == "children")
            for (Value& child : v.AsArray())
                KeepOnly(child, types);
}

Value Shifted(Value object, float dx, float dz) {
    Value::Array p{Value(0.0), Value(0.0), Value(0.0)};
    if (const Value* at = object.Find("position")) p = at->AsArray();
    p[0] = Value(p[0].AsNumber() + dx);
    p[2] = Value(p[2].AsNumber() + dz);
    object.Set("position", Value(std::move(p)));
    return object;
}

Value Prop(std::int64_t id, const char* name, float x, float y, float z, bool loose) {
    Value o = Value::Members{};
    o.Set("id", Value::Integer(id));
    o.Set("name", name);
    o.Set("position", Value::Array{Value(x), Value(y), Value(z)});
    Value::Array comps;
    if (loose) {
        Value rb = Value::Members{};
        rb.Set("type", "Rigidbody");
        rb.Set("mass", 20);
        comps.push_back(std::move(rb));
    }
    Value box = Value::Members{};
    box.Set("type", "BoxCollider");
    box.Set("size", Value::Array{Value(0.8), Value(0.8), Value(0.8)});
    comps.push_back(box);
    Value mesh = Value::Members{};
    mesh.Set("type", "MeshRenderer");
    mesh.Set("shape", "Box");
    mesh.Set("size", Value::Array{Value(0.8), Value(0.8), Value(0.8)});
    mesh.Set("color", Value::Array{Value(0.6), Value(0.45), Value(0.25), Value(1)});
    comps.push_back(std::move(mesh));
    o.Set("components", Value(std::move(comps)));
    o.Set("children", Value::Array{});
    return o;
}

// The scene file text of the game scene with K - 1 more towns.
const std::string& ScaledSceneText(int k) {
    static std::map<int, std::string> texts;
    if (auto it = texts.find(k); it != texts.end()) return it->second;
    const std::set<std::string> town{"Ground",    "MainStreet", "CrossStreet", "NorthStreet",
                                     "Building0", "Building1",  "Building2",   "Building3",
                                     "Building4", "Building5",  "Building6",   "Garage"};
    // Copies keep their bodies, colliders, wheels and looks; the game's own components stay with
    // the original (one player, one garage).
    const std::set<std::string> kept{"Rigidbody",    "BoxCollider",   "SphereCollider", "CapsuleCollider",
                                     "MeshCollider", "WheelCollider", "MeshRenderer",   "WorldText"};
    Value scene = GameScene();
    Value::Array& objects = scene.AsMembers().front().second.AsArray();
    const Value::Array original = objects;
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(k))));
    for (int copy = 1; copy < k; ++copy) {
        const float dx = kSpacing * static_cast<float>(copy % columns);
        const float dz = kSpacing * static_cast<float>(copy / columns);
        const std::int64_t offset = 100000 * static_cast<std::int64_t>(copy);
        for (const Value& o : original) {
            const std::string& name = o.Find("name")->AsString();
            const bool car = name == "DeliveryCar";
            if (!town.count(name) && !car) continue;
            Value c = Shifted(o, dx, dz);
            KeepOnly(c, kept);
            if (car) {
                c.Set("tag", "Untagged");
                for (Value& comp : FindComponents(c))
                    if (comp.Find("type")->AsString() == "Rigidbody")
                        comp.Set("isKinematic", false); // parked: resting on its wheels
            }
            std::set<std::int64_t> ids;
            CollectIds(c, ids);
            Renumber(c, offset, ids);
            objects.push_back(std::move(c));
        }
        for (int i = 0; i < 4; ++i) {
            const float x = dx + 20.0f + 3.0f * static_cast<float>(i);
            objects.push_back(Prop(offset + 90000 + i, "Crate", x, 0.4f, dz + 15.0f, true));
            objects.push_back(Prop(offset + 90010 + i, "Box", x, 0.4f, dz + 20.0f, false));
        }
    }
    return texts[k] = engine::json::Write(scene, -1);
}

// A world as the headless runner makes it, with a fresh in-memory store; the log stays quiet.
std::unique_ptr<engine::World> NewWorld() {
    static const bool registered = [] {
        game::RegisterGameTypes();
        engine::Log::SetStandardError(false);
        engine::AssetDatabase::SetRoot(SourceDir() / "assets");
        return true;
    }();
    (void)registered;
    engine::Input::Reset();
    engine::Prefs::SetCurrent(std::make_unique<engine::Prefs>());
    auto world = std::make_unique<engine::World>();
    engine::Input::Install(*world);
    engine::Animator::Install(*world);
    engine::Physics::Install(*world);
    return world;
}

void Load(engine::World& world, const std::string& text) {
    auto loaded = engine::SceneFile::LoadText(world, text, "scaled-game.json");
    if (!loaded) {
        std::fprintf(stderr, "scale bench: %s\n", loaded.error.c_str());
        std::exit(1);
    }
}

// Loaded and left to settle.
std::unique_ptr<engine::World> Settled(int k) {
    auto world = NewWorld();
    Load(*world, ScaledSceneText(k));
    for (double t = 0; t < kSettle; t += kFrame)
        world->Step(kFrame);
    return world;
}

void BM_GameSceneIdleFrame(benchmark::State& state) {
    auto world = Settled(1);
    for (auto _ : state)
        world->Step(kFrame);
    world.reset();
    engine::Prefs::SetCurrent(nullptr);
}
BENCHMARK(BM_GameSceneIdleFrame)->Unit(benchmark::kMicrosecond);

void BM_ScaledSceneFrame(benchmark::State& state) {
    auto world = Settled(static_cast<int>(state.range(0)));
    for (auto _ : state)
        world->Step(kFrame);
    state.counters["objects"] = static_cast<double>(world->Objects().size());
    int awake = 0; // bodies still moving: the frame is meant to be idle
    for (engine::GameObject* g : world->Objects())
        if (auto* rb = g->GetComponent<engine::Rigidbody>(); rb && !rb->IsKinematic() && !rb->IsSleeping())
            ++awake;
    state.counters["awake"] = awake;
    world.reset();
    engine::Prefs::SetCurrent(nullptr);
}
BENCHMARK(BM_ScaledSceneFrame)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_ScaledSceneLoad(benchmark::State& state) {
    const std::string& text = ScaledSceneText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = NewWorld();
        state.ResumeTiming();
        Load(*world, text);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    engine::Prefs::SetCurrent(nullptr);
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ScaledSceneLoad)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
