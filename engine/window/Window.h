#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context that draws the world from
// its active camera, the HUD from the UI widgets, and feeds keyboard and mouse to the input
// facade. Offscreen (no display, or screenshots) it draws into the same framebuffer on SDL's
// offscreen EGL driver. No SDL, OpenGL or ImGui type appears here.
//
// One frame: HandleEvents (input, clicks) -> the world steps -> Draw -> Present.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/window/Controls.h"
#include "engine/window/FrameExtras.h"

namespace engine {

class Button;
class World;

struct WindowSettings {
    /// Picture size (pixels).
    int width = 1280;
    int height = 720;
    /// No visible window: SDL's offscreen driver (EGL on the software renderer).
    bool offscreen = false;
    /// Wait for the display's refresh when showing a frame.
    bool vsync = true;
    std::string title = "Delivery";
    /// Shown along the bottom edge until F1 hides it.
    std::string helpLine;
    /// Draw static trigger colliders as translucent boxes.
    bool showTriggerZones = true;
};

/// Drawing statistics of the last frame.
struct DrawStats {
    int meshes = 0;
    int uiElements = 0;
};

class Window {
public:
    /// Opens the window and its GL context; null with a reason when that fails. One at a time.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Reads the pending events: keys and look drags go to the facade, clicks to the buttons and
    /// input fields of `world`, E to `interactTarget`. Returns false once the player asked to quit.
    bool HandleEvents(World& world);
    /// Draws the world through its active camera, the trigger zones, `extras` and the HUD.
    void Draw(World& world, const FrameExtras& extras);
    /// Shows the drawn frame (nothing offscreen).
    void Present();
    /// Waits until the GPU has finished drawing (for timing).
    void Finish();
    /// RGBA bytes of the last drawn frame, top row first.
    std::vector<std::uint8_t> ReadPixels();

    /// Picture size (pixels).
    Vec2 Size() const;
    bool IsOffscreen() const;
    Controls& GetControls();
    const DrawStats& Stats() const;

    /// The button that E clicks (the app decides); null or returning null = nothing.
    std::function<Button*()> interactTarget;

    // ---- synthetic events (tests): queued like the player's own, read by HandleEvents ----
    /// A key by the facade's name ("W", "Space", "LeftShift", "UpArrow", ...).
    void QueueKey(const std::string& key, bool down);
    /// A button press (1 = left, 3 = right) or release at a pixel.
    void QueueMouseButton(int button, bool down, const Vec2& pixel);
    void QueueMouseMotion(const Vec2& pixel, const Vec2& delta);
    void QueueText(const std::string& utf8);

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
