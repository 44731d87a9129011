/*
 * Runs a scene without a window for a number of fixed-length frames and turns the outcome into an
 * exit code. Arguments and the input script are read first; only then are the process-wide log,
 * web and link settings switched over, each under a local guard that puts it back. Every frame
 * lets the autopilot act, applies the script events that are due and then steps the world. After
 * the last frame the autopilot's result is judged and the world's state can be written out as
 * JSON.
 */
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

#include "app/Arguments.h"
#include "app/Autopilot.h"
#include "app/InputScript.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/io/Json.h"
#include "engine/net/WebRequest.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Widgets.h"

namespace app {

namespace {

using engine::Value;

const char* const kUsage =
    "usage: delivery-headless [--scene-file FILE | --build-index N] [--frames N] [--dt SECONDS]\n"
    "                         [--prefs FILE] [--data-folder DIR] [--seed N] [--input SCRIPT] [--dump-state "
    "FILE]\n"
    "                         [--assets DIR] [--build-list FILE] [--autopilot] [--autopilot-time S]\n";

struct Options : RunOptions {
    std::string dumpState;
};

Options ParseArgs(int argc, const char* const* argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        // Moves `i` on as it reads, so the loop's own step lands on the next flag: with a flag at
        // 1, its value comes from argv[2] and the loop goes on at 3.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw BadArguments{flag + " needs a value"};
            return argv[++i];
        };
        // The shared reader gets `next` so that it can fetch a flag's value itself.
        if (ReadRunFlag(flag, next, o)) continue;
        if (flag == "--dump-state") {
            o.dumpState = next();
        } else {
            throw BadArguments{"unknown argument '" + flag + "'"};
        }
    }
    // Checked after the loop, so the result does not depend on the order of the flags.
    CheckRunOptions(o);
    return o;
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
            // The first matching cast names the component, so a class derived from one of these is
            // reported under its base's name.
            if (auto* l = dynamic_cast<engine::Label*>(c.get())) {
                w.Set("type", "Label");
                w.Set("text", l->text);
            } else if (auto* i = dynamic_cast<engine::Image*>(c.get())) {
                w.Set("type", "Image");
                w.Set("fill", i->FillAmount());
            } else if (auto* s = dynamic_cast<engine::Slider*>(c.get())) {
                w.Set("type", "Slider");
                w.Set("value", s->Value());
            } else if (auto* f = dynamic_cast<engine::InputField*>(c.get())) {
                w.Set("type", "InputField");
                w.Set("text", f->text);
            } else if (auto* b = dynamic_cast<engine::Button*>(c.get())) {
                w.Set("type", "Button");
                w.Set("interactable", b->interactable);
            } else {
                // Other components leave no entry, and an object without widgets gets no "widgets"
                // key at all.
                continue;
            }
            // The cast's result is used unchecked, so every type in the chain above has to be a
            // Behaviour, including one added later.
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

// Besides the codes in the header, returns 1 when an autopilot run ends without success. A state
// dump that cannot be written comes later and replaces that with 2.
int RunHeadless(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    Options options;
    std::vector<ScriptEvent> script;
    try {
        options = ParseArgs(argc, argv);
        std::string error;
        // A bad script ends like a bad flag, with the reason and the usage text, before any global
        // setting has been touched.
        if (!options.input.empty() && !ReadInputScript(options.input, script, error))
            throw BadArguments{error};
    } catch (const BadArguments& bad) {
        err << "delivery-headless: " << bad.reason << "\n" << kUsage;
        return 2;
    }

    engine::Log::SetStandardError(false);
    auto sink = engine::Log::AttachSink([&out](engine::LogLevel level, const std::string& line) {
        out << "[" << engine::LogLevelName(level) << "] " << line << "\n";
    });
    // The sink holds `out` by reference, so it must be detached on every way out of this function,
    // the early return below included.
    struct Restore {
        engine::Log::SinkId sink;
        ~Restore() {
            engine::Log::DetachSink(sink);
            engine::Log::SetStandardError(true);
        }
    } restore{sink};

    // Headless runs are repeatable: a web reply always reaches its task in the next frame, and
    // links are logged instead of opened.
    struct WebAndLinks {
        // Member initialisers run before the constructor's body, so this saves the old value
        // before it is overwritten.
        bool waited = engine::WebSettings::Current().waitForReplies;
        WebAndLinks() {
            engine::WebSettings::Current().waitForReplies = true;
            engine::Device::SetUrlLauncher([](const std::string& url) {
                engine::Log::Info("Open URL: " + url);
                return true;
            });
        }
        ~WebAndLinks() {
            engine::WebSettings::Current().waitForReplies = waited;
            engine::Device::SetUrlLauncher({});
        }
    } webAndLinks;

    std::string error;
    // Declared after both guards and therefore destroyed before them: whatever is logged while the
    // runtime shuts down still reaches `out`.
    auto runtime = engine::Runtime::Start(RuntimeSettingsOf(options), FirstSceneOf(options), error);
    if (!runtime) {
        err << "delivery-headless: " << error << "\n";
        return 2;
    }

    int code = 0;
    {
        engine::World& world = runtime->GetWorld();
        std::unique_ptr<Autopilot> pilot;
        if (options.autopilot) pilot = std::make_unique<Autopilot>(world, options.autopilotTime);
        // With the autopilot the run lasts until it finishes (or --frames, when given, runs out).
        const int frames = pilot && !options.framesGiven ? std::numeric_limits<int>::max() : options.frames;
        // Counts from 1 because script events number their frames from 1.
        for (int f = 1; f <= frames; ++f) {
            if (pilot && !pilot->BeforeFrame()) break;
            // Taken before the step, as the start of the span that DueIn tests. With a dt of 0.5,
            // a frame starting at 1.0 takes events timed from 1.0 up to but not including 1.5.
            double frameStart = world.GetTime().realTime;
            for (const ScriptEvent& e : script)
                if (e.DueIn(f, frameStart, options.dt)) ApplyScriptEvent(world, e);
            // Background scene reads finish between frames, so a run does not depend on the machine.
            runtime->WaitForReads();
            runtime->Step(options.dt);
        }
        // A pilot that gave up gets no second message here; the stage is named only when the
        // frames ran out first.
        if (pilot && !pilot->Succeeded()) {
            if (!pilot->GaveUp()) engine::Log::Error("Autopilot: the run ended while " + pilot->Stage());
            code = 1;
        }
        if (!options.dumpState.empty()) {
            std::ofstream dump(options.dumpState);
            dump << engine::json::Write(DumpState(world)) << "\n";
            // One test after writing is enough to notice a failed open too, because that leaves
            // the stream in a failed state.
            if (!dump) {
                err << "delivery-headless: cannot write " << options.dumpState << "\n";
                code = 2;
            }
        }
    }
    return code;
}

} // namespace app
