#include "app/Headless.h"

#include <limits>
#include <memory>

#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/io/Json.h"
#include "engine/io/SceneFile.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"

namespace app {

namespace {

using engine::Value;

const char* const kUsage =
    "usage: delivery-headless (--scene-file FILE | --build-index N) [--frames N] [--dt SECONDS]\n"
    "                         [--prefs FILE] [--seed N] [--input SCRIPT] [--dump-state FILE]\n"
    "                         [--assets DIR] [--build-list FILE] [--autopilot] [--autopilot-time S]\n";

struct Options {
    std::string sceneFile;
    int buildIndex = -1;
    int frames = 1;
    double dt = 1.0 / 60.0;
    std::string prefs;
    std::uint32_t seed = 0;
    std::string input;
    std::string dumpState;
    std::string assets = "assets";
    std::string buildList;
    bool framesGiven = false;
    bool autopilot = false;
    double autopilotTime = 180;
};

struct BadArguments {
    std::string reason;
};

template <class T>
T Number(const std::string& flag, const std::string& text) {
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        throw BadArguments{flag + " needs a number, not '" + text + "'"};
    return v;
}

Options ParseArgs(int argc, const char* const* argv) {
    Options o;
    bool haveScene = false;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw BadArguments{flag + " needs a value"};
            return argv[++i];
        };
        if (flag == "--scene-file") {
            o.sceneFile = next();
            haveScene = true;
        } else if (flag == "--build-index") {
            o.buildIndex = Number<int>(flag, next());
            if (o.buildIndex < 0) throw BadArguments{"--build-index must be 0 or more"};
            haveScene = true;
        } else if (flag == "--frames") {
            o.frames = Number<int>(flag, next());
            o.framesGiven = true;
            if (o.frames < 0) throw BadArguments{"--frames must be 0 or more"};
        } else if (flag == "--dt") {
            o.dt = Number<double>(flag, next());
            if (!(o.dt > 0) || o.dt > 10) throw BadArguments{"--dt must be above 0 and at most 10 seconds"};
        } else if (flag == "--prefs") {
            o.prefs = next();
        } else if (flag == "--seed") {
            o.seed = Number<std::uint32_t>(flag, next());
        } else if (flag == "--input") {
            o.input = next();
        } else if (flag == "--dump-state") {
            o.dumpState = next();
        } else if (flag == "--assets") {
            o.assets = next();
        } else if (flag == "--build-list") {
            o.buildList = next();
        } else if (flag == "--autopilot") {
            o.autopilot = true;
        } else if (flag == "--autopilot-time") {
            o.autopilotTime = Number<double>(flag, next());
            if (!(o.autopilotTime > 0)) throw BadArguments{"--autopilot-time must be above 0 seconds"};
        } else {
            throw BadArguments{"unknown argument '" + flag + "'"};
        }
    }
    if (!haveScene) throw BadArguments{"give --scene-file FILE or --build-index N"};
    if (!o.sceneFile.empty() && o.buildIndex >= 0)
        throw BadArguments{"give only one of --scene-file and --build-index"};
    return o;
}

// ---- input script ----

struct ScriptEvent {
    int frame = 0;    // 1-based frame at whose start the event applies (0: by time)
    double time = -1; // or: the frame whose real-time span holds this time (s)
    enum Kind { Axis, Key, KeyboardPress, KeyboardRelease, Click } kind = Axis;
    std::string name;
    float value = 0;
    bool held = false;
};

std::vector<ScriptEvent> ReadScript(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw BadArguments{file + ": the input script cannot be read"};
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    auto root = engine::json::Parse(ss.str(), error);
    if (!root) throw BadArguments{file + ": not valid JSON: " + error};
    const Value* events = root->Find("events");
    if (!events || !events->IsArray()) throw BadArguments{file + ": needs \"events\": an array"};
    std::vector<ScriptEvent> out;
    for (std::size_t i = 0; i < events->AsArray().size(); ++i) {
        const Value& e = events->AsArray()[i];
        std::string where = file + ": event " + std::to_string(i) + ": ";
        if (!e.IsMembers()) throw BadArguments{where + "must be an object"};
        ScriptEvent ev;
        const Value* frame = e.Find("frame");
        const Value* time = e.Find("time");
        if (frame && frame->IsInteger() && frame->AsNumber() >= 1) {
            ev.frame = static_cast<int>(frame->AsNumber());
        } else if (time && time->IsNumber() && time->AsNumber() >= 0) {
            ev.time = time->AsNumber();
        } else {
            throw BadArguments{where + "needs \"frame\" (1 or more) or \"time\" (seconds)"};
        }
        auto text = [&](const Value* v) {
            if (!v || !v->IsString()) throw BadArguments{where + "names must be texts"};
            return v->AsString();
        };
        if (const Value* a = e.Find("axis")) {
            ev.kind = ScriptEvent::Axis;
            ev.name = text(a);
            const Value* v = e.Find("value");
            if (!v || !v->IsNumber()) throw BadArguments{where + "an axis needs a number \"value\""};
            ev.value = static_cast<float>(v->AsNumber());
        } else if (const Value* k = e.Find("key")) {
            ev.kind = ScriptEvent::Key;
            ev.name = text(k);
            const Value* h = e.Find("held");
            if (!h || !h->IsBool()) throw BadArguments{where + "a key needs \"held\": true or false"};
            ev.held = h->AsBool();
        } else if (const Value* p = e.Find("press")) {
            ev.kind = ScriptEvent::KeyboardPress;
            ev.name = text(p);
        } else if (const Value* r = e.Find("release")) {
            ev.kind = ScriptEvent::KeyboardRelease;
            ev.name = text(r);
        } else if (const Value* c = e.Find("click")) {
            ev.kind = ScriptEvent::Click;
            ev.name = text(c);
        } else {
            throw BadArguments{where + "needs one of \"axis\", \"key\", \"press\", \"release\", \"click\""};
        }
        out.push_back(ev);
    }
    return out;
}

void Apply(engine::World& world, const ScriptEvent& e) {
    using engine::Input;
    switch (e.kind) {
    case ScriptEvent::Axis:
        Input::SetAxis(e.name, e.value);
        break;
    case ScriptEvent::Key:
        Input::SetKey(e.name, e.held);
        break;
    case ScriptEvent::KeyboardPress:
        Input::KeyboardPress(e.name);
        break;
    case ScriptEvent::KeyboardRelease:
        Input::KeyboardRelease(e.name);
        break;
    case ScriptEvent::Click: {
        // Clicks arrive with the frame's input, at its start.
        std::string path = e.name;
        world.Post([&world, path] {
            engine::GameObject* g = world.FindObject(path);
            auto* button = g ? g->GetComponent<engine::Button>() : nullptr;
            if (!button) {
                engine::Log::Warning("Input script: no button at '" + path + "'");
                return;
            }
            engine::Log::Info("Input script: click '" + path + "'");
            if (!button->Click())
                engine::Log::Info("Input script: button '" + path + "' is not clickable now");
        });
        break;
    }
    }
}

// ---- state dump ----

Value Vec(const engine::Vec3& v) { return Value::Array{Value(v.x), Value(v.y), Value(v.z)}; }

Value DumpState(engine::World& world) {
    Value::Array objects;
    for (engine::GameObject* g : world.Objects()) {
        Value o = Value::Members{};
        o.Set("path", g->Path());
        o.Set("activeSelf", g->ActiveSelf());
        o.Set("activeInHierarchy", g->ActiveInHierarchy());
        o.Set("position", Vec(g->GetTransform().Position()));
        o.Set("rotation", Vec(g->GetTransform().EulerAngles()));
        Value::Array widgets;
        for (const auto& c : g->Components()) {
            Value w = Value::Members{};
            if (auto* l = dynamic_cast<engine::Label*>(c.get())) {
                w.Set("type", "Label");
                w.Set("text", l->text);
            } else if (auto* i = dynamic_cast<engine::Image*>(c.get())) {
                w.Set("type", "Image");
                w.Set("fill", i->FillAmount());
            } else if (auto* s = dynamic_cast<engine::Slider*>(c.get())) {
                w.Set("type", "Slider");
                w.Set("value", s->Value());
            } else if (auto* b = dynamic_cast<engine::Button*>(c.get())) {
                w.Set("type", "Button");
                w.Set("interactable", b->interactable);
            } else {
                continue;
            }
            w.Set("enabled", dynamic_cast<engine::Behaviour*>(c.get())->IsEnabled());
            widgets.push_back(std::move(w));
        }
        if (!widgets.empty()) o.Set("widgets", std::move(widgets));
        objects.push_back(std::move(o));
    }
    Value out = Value::Members{};
    out.Set("frame", Value::Integer(static_cast<std::int64_t>(world.GetTime().frameCount)));
    out.Set("time", world.GetTime().time);
    out.Set("objects", std::move(objects));
    return out;
}

} // namespace

int RunHeadless(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    Options options;
    std::vector<ScriptEvent> script;
    try {
        options = ParseArgs(argc, argv);
        if (!options.input.empty()) script = ReadScript(options.input);
    } catch (const BadArguments& bad) {
        err << "delivery-headless: " << bad.reason << "\n" << kUsage;
        return 2;
    }

    engine::Log::SetStandardError(false);
    auto sink = engine::Log::AttachSink([&out](engine::LogLevel level, const std::string& line) {
        out << "[" << engine::LogLevelName(level) << "] " << line << "\n";
    });
    struct Restore {
        engine::Log::SinkId sink;
        ~Restore() {
            engine::Log::DetachSink(sink);
            engine::Log::SetStandardError(true);
        }
    } restore{sink};

    game::RegisterGameTypes();
    engine::Random::Seed(options.seed);
    engine::Input::Reset();
    engine::AssetDatabase::SetRoot(options.assets);
    engine::Prefs::SetCurrent(std::make_unique<engine::Prefs>(
        options.prefs.empty() ? engine::Prefs::DefaultPath() : std::filesystem::path(options.prefs)));

    int code = 0;
    {
        engine::World world;
        engine::Input::Install(world);
        engine::Animator::Install(world);
        engine::Physics::Install(world);
        engine::LoadResult loaded;
        if (options.buildIndex >= 0) {
            std::string error;
            std::string list =
                options.buildList.empty()
                    ? (std::filesystem::path(options.assets) / "scenes" / "build.json").string()
                    : options.buildList;
            if (!engine::BuildList::Load(list, error)) {
                err << "delivery-headless: " << error << "\n";
                return 2;
            }
            std::filesystem::path file = engine::BuildList::SceneFile(options.buildIndex);
            if (file.empty()) {
                err << "delivery-headless: build index " << options.buildIndex << " has no scene\n";
                return 2;
            }
            loaded = engine::SceneFile::Load(world, file);
            world.SetActiveSceneIndex(options.buildIndex);
        } else {
            loaded = engine::SceneFile::Load(world, options.sceneFile);
        }
        if (!loaded) {
            err << "delivery-headless: " << loaded.error << "\n";
            return 2;
        }

        std::unique_ptr<Autopilot> pilot;
        if (options.autopilot) pilot = std::make_unique<Autopilot>(world, options.autopilotTime);
        // With the autopilot the run lasts until it finishes (or --frames, when given, runs out).
        const int frames = pilot && !options.framesGiven ? std::numeric_limits<int>::max() : options.frames;
        for (int f = 1; f <= frames; ++f) {
            if (pilot && !pilot->BeforeFrame()) break;
            double frameStart = world.GetTime().realTime;
            for (const ScriptEvent& e : script) {
                bool due =
                    e.frame ? e.frame == f : (e.time >= frameStart && e.time < frameStart + options.dt);
                if (due) Apply(world, e);
            }
            world.Step(options.dt);
        }
        if (pilot && !pilot->Succeeded()) {
            if (!pilot->GaveUp())
                engine::Log::Error("Autopilot: the run ended before the delivery was complete");
            code = 1;
        }
        if (!options.dumpState.empty()) {
            std::ofstream dump(options.dumpState);
            dump << engine::json::Write(DumpState(world)) << "\n";
            if (!dump) {
                err << "delivery-headless: cannot write " << options.dumpState << "\n";
                code = 2;
            }
        }
    }
    engine::Prefs::SetCurrent(nullptr);
    return code;
}

} // namespace app
