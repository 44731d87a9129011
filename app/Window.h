#pragma once
// delivery: the game in a window (docs/window.md). A Session is one run: the game's runtime, the
// window and the sound output, stepped frame by frame; RunWindow is the command line around it.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Arguments.h"
#include "app/InputScript.h"
#include "engine/window/FrameExtras.h"

namespace engine {
class AudioOutput;
class Button;
class Runtime;
class Window;
class World;
} // namespace engine

namespace app {

class Autopilot;

/// The shared run flags (frames 0: run until the player quits, on the real clock; buildIndex -1:
/// the first scene of the build list that exists) and the window's own.
struct WindowOptions : RunOptions {
    WindowOptions() { frames = 0; }

    std::string screenshot;
    int width = 1280;
    int height = 720;
    bool offscreen = false;
    bool sound = true;
    bool help = true;
    bool zones = true;
    /// Object path of the button that E clicks; empty = the GameManager's interaction button.
    std::string interact;
};

/// Parses the command line; nothing (and the reason) for bad arguments.
std::optional<WindowOptions> ParseWindowArgs(int argc, const char* const* argv, std::string& error);

/// The line of controls shown along the bottom of the window.
extern const char* const kHelpLine;

class Session {
public:
    /// Loads the scene and opens the window; null with the reason on failure.
    static std::unique_ptr<Session> Start(const WindowOptions& options, std::string& error);
    ~Session();

    /// Reads the window's events; false once the player asked to quit.
    bool HandleEvents();
    /// One frame of `dt` seconds: due script events, the world's step, then the sound. A
    /// fixed-frame session (`frames` > 0) first waits for background scene reads, as headless runs
    /// do; on the real clock nothing waits.
    void Simulate(double dt);
    /// Draws the frame (world, extras, HUD) without showing it.
    void Draw();
    void Present();

    /// What the app adds to the engine's own drawing: outlines, the route, the minimap.
    engine::FrameExtras GatherExtras();
    /// The button that E clicks now, or null.
    engine::Button* InteractionButton();

    engine::World& GetWorld();
    engine::Window& GetWindow() { return *window_; }
    int FramesRun() const { return frame_; }

private:
    Session() = default;
    WindowOptions options_;
    std::vector<ScriptEvent> script_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::AudioOutput> audio_;
    std::unique_ptr<Autopilot> pilot_;
    int frame_ = 0;
    /// `--frames` given: every frame waits for background reads and web replies.
    bool fixedFrames_ = false;
    /// The web setting before this session, put back when it ends.
    bool waitedForReplies_ = false;
};

/// Runs the window with command-line arguments; the log goes to `out`. Returns the exit code:
/// 0 after a clean run, 2 for bad arguments or files, 3 when no window can be opened.
int RunWindow(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace app
