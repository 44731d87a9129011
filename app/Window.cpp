/*
 * Runs the game in a window through a Session, which owns the runtime, the window, the sound and
 * an optional autopilot. A frame is HandleEvents, Simulate, Draw and Present, in that order:
 * Simulate feeds input and steps the world, and Draw gathers overlays from the world's components
 * before painting. RunWindow repeats this either for a given number of frames with a fixed time
 * step, or on the real clock until the player quits. Fixed-frame sessions also change the
 * process-wide web setting, which the destructor puts back.
 */
#include "app/Window.h"

#include "app/Arguments.h"
#include "app/Autopilot.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <thread>

#include "engine/anim/Animator.h"
#include "engine/audio/output/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/io/SceneFile.h"
#include "engine/math/Random.h"
#include "engine/net/WebRequest.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "engine/window/Png.h"
#include "engine/window/Window.h"
#include "game/GameTypes.h"
#include "game/gameplay/GameManager.h"
#include "packages/hud_markers/HudMarkers.h"
#include "packages/minimap/Minimap.h"
#include "packages/outline/Outline.h"

namespace app {

const char* const kHelpLine =
    "W A S D / arrows: walk or drive   right-drag or drag on the right half: look   "
    "Space: jump   Left Shift: sprint   E: use   click: buttons   F1: hide this   Esc: quit";

namespace {

const char* const kUsage =
    "usage: delivery [--scene-file FILE | --build-index N] [--frames N] [--dt SECONDS] [--screenshot "
    "FILE.png]\n"
    "                [--input SCRIPT] [--width W] [--height H] [--offscreen] [--no-sound] [--no-help]\n"
    "                [--hide-zones] [--interact PATH] [--prefs FILE] [--data-folder DIR] [--seed N] "
    "[--assets DIR]\n"
    "                [--build-list FILE] [--autopilot] [--autopilot-time S]\n";

// A route's points dropped onto the static ground below them (the ends sit at object centres).
std::vector<engine::Vec3> OnGround(std::vector<engine::Vec3> points) {
    for (auto& p : points) {
        // The ray starts 0.5 above the point, so ground level with the point or slightly above it
        // is still found. A point at height 1 is searched from 1.5 down to -48.5.
        auto hits = engine::Physics::RaycastAll(p + engine::Vec3{0, 0.5f, 0}, engine::Vec3{0, -1, 0}, 50.0f,
                                                engine::kAllLayers, engine::QueryTriggers::Ignore);
        for (const auto& hit : hits) {
            engine::Collider* c = hit.collider.Get();
            // Skips anything with a rigidbody and any character, so the route is not lifted onto a
            // vehicle or a person standing on it. The first remaining hit in RaycastAll's order
            // sets the height; with none, the point keeps its own.
            if (!c || hit.rigidbody || dynamic_cast<engine::CharacterController*>(c)) continue;
            p.y = hit.point.y;
            break;
        }
    }
    return points;
}

} // namespace

std::optional<WindowOptions> ParseWindowArgs(int argc, const char* const* argv, std::string& error) {
    WindowOptions o;
    try {
        for (int i = 1; i < argc; ++i) {
            std::string flag = argv[i];
            // Advances `i` past the value, so the loop does not read it as a flag.
            auto next = [&]() -> std::string {
                if (i + 1 >= argc) throw BadArguments{flag + " needs a value"};
                return argv[++i];
            };
            if (ReadRunFlag(flag, next, o)) {
                // Here 0 is the default and means no frame limit, so it is refused as an explicit
                // value.
                if (flag == "--frames" && o.frames < 1) throw BadArguments{"--frames must be 1 or more"};
            } else if (flag == "--screenshot") {
                o.screenshot = next();
            } else if (flag == "--width" || flag == "--height") {
                int v = Number<int>(flag, next());
                // Both ends are allowed: 16 and 8192 pass, 15 and 8193 do not.
                if (v < 16 || v > 8192) throw BadArguments{flag + " must be 16 to 8192 pixels"};
                (flag == "--width" ? o.width : o.height) = v;
            } else if (flag == "--offscreen") {
                o.offscreen = true;
            } else if (flag == "--no-sound") {
                o.sound = false;
            } else if (flag == "--no-help") {
                o.help = false;
            } else if (flag == "--hide-zones") {
                o.zones = false;
            } else if (flag == "--interact") {
                o.interact = next();
            } else {
                throw BadArguments{"unknown argument '" + flag + "'"};
            }
        }
        CheckRunOptions(o);
        // The picture is taken after the fixed-frame loop, which a run without a frame count never
        // enters. The test waits until all flags are read because --frames may follow
        // --screenshot.
        if (!o.screenshot.empty() && o.frames == 0) throw BadArguments{"--screenshot needs --frames N"};
    } catch (const BadArguments& bad) {
        error = bad.reason;
        return std::nullopt;
    }
    // Screenshots are drawn offscreen, whatever the display.
    if (!o.screenshot.empty()) o.offscreen = true;
    return o;
}

std::unique_ptr<Session> Session::Start(const WindowOptions& options, std::string& error) {
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<Session> s(new Session());
    s->options_ = options;
    // A fixed-frame run is the same on every machine: web replies reach their task in the frame
    // after the request, as in headless runs (the request's time-out bounds the wait).
    s->fixedFrames_ = options.frames > 0;
    // Saved before the first early return. A failed start destroys the half-built session, and its
    // destructor writes this value back whatever happened.
    s->waitedForReplies_ = engine::WebSettings::Current().waitForReplies;
    if (s->fixedFrames_) engine::WebSettings::Current().waitForReplies = true;
    if (!options.input.empty() && !ReadInputScript(options.input, s->script_, error)) return nullptr;

    // The game first: a refused scene opens no window.
    s->runtime_ = engine::Runtime::Start(RuntimeSettingsOf(options), FirstSceneOf(options), error);
    if (!s->runtime_) return nullptr;

    engine::WindowSettings ws;
    ws.width = options.width;
    ws.height = options.height;
    ws.offscreen = options.offscreen;
    ws.helpLine = options.help ? kHelpLine : "";
    ws.showTriggerZones = options.zones;
    s->window_ = engine::Window::Open(ws, error);
    if (!s->window_) {
        // RunWindow recognises this prefix and picks exit code 3 by it, so the two texts must stay
        // the same.
        error = "no window: " + error;
        return nullptr;
    }
    // The callback needs the plain pointer because `s` is given away on return. That moves only
    // the ownership, not the Session, so the address stays valid for as long as the window is held
    // by it.
    Session* self = s.get();
    s->window_->interactTarget = [self] { return self->InteractionButton(); };
    // Offscreen runs (tests, screenshots) need no sound card: the dummy device keeps them quiet.
    if (options.sound) s->audio_ = engine::AudioOutput::Open(s->window_->IsOffscreen() ? "dummy" : "");

    if (options.autopilot)
        s->pilot_ = std::make_unique<Autopilot>(s->runtime_->GetWorld(), options.autopilotTime);
    return s;
}

// The order is deliberate. The autopilot works on the runtime's world and goes first; the runtime
// follows while the sound and the window still exist. Left to the members' reverse declaration
// order, both of those would go before the runtime. After a failed start some of these are null,
// which reset accepts. The web setting comes last, so it holds until the runtime has shut down.
Session::~Session() {
    pilot_.reset();
    runtime_.reset();
    audio_.reset();
    window_.reset();
    engine::WebSettings::Current().waitForReplies = waitedForReplies_;
}

engine::World& Session::GetWorld() { return runtime_->GetWorld(); }

bool Session::HandleEvents() { return window_->HandleEvents(runtime_->GetWorld()); }

void Session::Simulate(double dt) {
    // Raised before use, so the first call is frame 1, as the script's frame numbers expect.
    ++frame_;
    // The autopilot sets this frame's input until it has finished or given up (it logs which).
    if (pilot_ && !pilot_->BeforeFrame()) pilot_.reset();
    // Read before the step, because DueIn needs the time at which this frame begins.
    double start = runtime_->GetWorld().GetTime().realTime;
    // Script events come after the autopilot's input, so for an axis or key that both set in one
    // frame the script's call is the later one.
    for (const ScriptEvent& e : script_)
        if (e.DueIn(frame_, start, dt)) ApplyScriptEvent(runtime_->GetWorld(), e);
    // Background scene reads finish between fixed frames, so a busy machine cannot hold the
    // loading screen; on the real clock the player never waits for them.
    if (fixedFrames_) runtime_->WaitForReads();
    runtime_->Step(dt);
    // Runs after the step, so the sound follows the world as it is now. There is no output to
    // update when sound is switched off.
    if (audio_) audio_->Update(runtime_->GetWorld());
}

// Searches on each call, so the answer follows scene changes. A path given with --interact
// replaces the GameManager's button completely: if nothing is found there, the result is null and
// the manager is not asked.
engine::Button* Session::InteractionButton() {
    if (!options_.interact.empty()) {
        engine::GameObject* g = runtime_->GetWorld().FindObject(options_.interact);
        return g ? g->GetComponent<engine::Button>() : nullptr;
    }
    auto* manager = runtime_->GetWorld().FindObjectOfType<game::GameManager>();
    return manager ? manager->interactionButton.Get() : nullptr;
}

engine::FrameExtras Session::GatherExtras() {
    engine::FrameExtras extras;
    using packages::minimap::MinimapRenderer;
    using packages::minimap::MinimapRoute;
    using packages::outline::Outline;
    // Only the first enabled minimap in object order is shown; later ones are passed over.
    MinimapRenderer* map = nullptr;
    for (engine::GameObject* g : runtime_->GetWorld().Objects()) {
        if (!g->ActiveInHierarchy()) continue;
        for (const auto& c : g->Components()) {
            if (auto* o = dynamic_cast<Outline*>(c.get()); o && o->IsEnabled()) {
                extras.outlines.push_back({g, o->color, o->width});
            } else if (auto* r = dynamic_cast<MinimapRoute*>(c.get());
                       r && r->IsShowing() && r->Points().size() >= 2) {
                // A route gets here only with at least two points, the fewest that make a line.
                // The points are dropped to the ground in a copy, so the route component keeps its
                // own.
                extras.paths.push_back({OnGround(r->Points()), r->color, 1.2f});
            } else if (auto* m = dynamic_cast<MinimapRenderer*>(c.get()); m && m->IsEnabled() && !map) {
                map = m;
            } else if (auto* s = dynamic_cast<packages::hud_markers::MarkerSystem*>(c.get());
                       s && s->IsEnabled() && s->playerController && s->playerCamera) {
                // Reached only when the marker system has both its player controller and its
                // camera. A marker that hides its distance passes -1 in its place, which no real
                // distance can equal.
                for (packages::hud_markers::HudMarker* marker : s->Markers())
                    if (s->IsShown(*marker))
                        extras.markers.push_back({marker->GetTransform().Position(), marker->label,
                                                  marker->color,
                                                  marker->showDistance ? s->DistanceTo(*marker) : -1.0f});
            }
        }
    }
    // Without an enabled map, or with one that has no camera to show, the extras carry no minimap
    // view.
    if (map && map->cameraToShow) {
        auto& camera = *map->cameraToShow;
        engine::MinimapView view;
        view.center = camera.GetTransform().Position();
        view.height = camera.height;
        view.halfWidth = camera.halfWidth;
        // Entries may be null or sit on inactive objects; both are left out.
        for (const auto& item : map->highlightedItems)
            if (item && item->GetGameObject().ActiveInHierarchy())
                view.items.push_back({item->GetTransform().Position(), item->color, item->size});
        // The rectangle is worked out from the window's size on every call. A map without a layout
        // leaves the view's default rectangle in place.
        if (map->GetGameObject().GetComponent<engine::RectLayout>())
            view.rect = engine::ScreenRect(map->GetGameObject(), window_->Size());
        extras.minimap = view;
    }
    return extras;
}

void Session::Draw() { window_->Draw(runtime_->GetWorld(), GatherExtras()); }

void Session::Present() { window_->Present(); }

int RunWindow(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    std::string error;
    auto options = ParseWindowArgs(argc, argv, error);
    if (!options) {
        err << "delivery: " << error << "\n" << kUsage;
        return 2;
    }

    engine::Log::SetStandardError(false);
    auto sink = engine::Log::AttachSink([&out](engine::LogLevel level, const std::string& line) {
        // std::endl flushes after each line, so a run that is cut short still leaves its last
        // messages in the output.
        out << "[" << engine::LogLevelName(level) << "] " << line << std::endl;
    });
    // Declared before the session and so destroyed after it: messages from the session's shutdown
    // still go to `out`.
    struct Restore {
        engine::Log::SinkId sink;
        ~Restore() {
            engine::Log::DetachSink(sink);
            engine::Log::SetStandardError(true);
        }
    } restore{sink};

    auto session = Session::Start(*options, error);
    if (!session) {
        err << "delivery: " << error << "\n";
        // rfind limited to position 0 is a "starts with" test: "no window: " at the very beginning
        // gives 3, and any other failure gives 2.
        return error.rfind("no window: ", 0) == 0 ? 3 : 2;
    }

    if (options->frames > 0) {
        // A fixed number of frames at a fixed frame time: the same picture every run.
        for (int f = 0; f < options->frames; ++f) {
            if (!session->HandleEvents()) break;
            session->Simulate(options->dt);
            bool last = f + 1 == options->frames;
            // Nobody sees offscreen frames, so only the last one is drawn: with --frames 100 that
            // is f = 99. Every frame is still simulated.
            if (last || !session->GetWindow().IsOffscreen()) session->Draw();
            session->Present();
        }
        if (!options->screenshot.empty()) {
            auto pixels = session->GetWindow().ReadPixels();
            engine::Vec2 size = session->GetWindow().Size();
            if (!engine::WritePng(options->screenshot, static_cast<int>(size.x), static_cast<int>(size.y),
                                  pixels, error)) {
                err << "delivery: " << error << "\n";
                return 2;
            }
            engine::Log::Info("screenshot: " + options->screenshot);
        }
        return 0;
    }

    // On the real clock until the player quits; the frame rate is held at the target (60 by default).
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (session->HandleEvents()) {
        auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        // Measured from start to start, so the sleep at the end of one turn counts towards the
        // next frame's time.
        last = now;
        // Keeps the step within 0.1 ms and 0.25 s. After a stall of 2 seconds the world moves on
        // by just 0.25, and the first turn, where hardly any time has passed, still gets a step
        // above zero.
        session->Simulate(std::clamp(dt, 1e-4, 0.25));
        session->Draw();
        session->Present();
        // Read again every frame, so a change made by the game takes effect at once; zero or a
        // negative value falls back to 60.
        int target = session->GetWorld().GetTime().targetFrameRate;
        double budget = 1.0 / (target > 0 ? target : 60);
        double spent = std::chrono::duration<double>(Clock::now() - now).count();
        // With a target of 50 the budget is 20 ms, so a frame that took 8 ms sleeps for the other
        // 12. A frame over budget does not sleep, and the next one is not shortened to make up for
        // it.
        if (spent < budget) std::this_thread::sleep_for(std::chrono::duration<double>(budget - spent));
    }
    return 0;
}

} // namespace app
