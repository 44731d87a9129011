#pragma once
// Draws the UI widgets, world-space texts, the minimap frame and the help line with Dear
// ImGui's draw lists, over the 3D picture. Private to the window module.

#include <string>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/ui/Layout.h"
#include "engine/window/FrameExtras.h"

struct ImFont;

namespace engine {

class Camera;

class Button;
class InputField;
class World;

namespace window_detail {

/// What the HUD needs to know about the pointer and the keyboard focus.
struct HudState {
    Vec2 pointer{-1, -1};       ///< (pixels)
    bool pointerDown = false;   ///< left button held
    Handle<InputField> focused; ///< the field being typed into
    double time = 0;            ///< real seconds, for the caret's blink
    std::string helpLine;
    bool showHelp = true;
};

class Hud {
public:
    Hud();
    ~Hud();
    Hud(const Hud&) = delete;
    Hud& operator=(const Hud&) = delete;

    /// Draws into the bound framebuffer of `size` pixels; `minimapTexture` (0 = none) is shown in
    /// `minimap`'s rect; world texts and markers are placed as `camera` (may be null) sees them.
    /// Returns the number of UI elements drawn.
    int Draw(World& world, Camera* camera, const Vec2& size, const HudState& state, const FrameExtras& extras,
             unsigned minimapTexture);

private:
    ImFont* font_ = nullptr;
};

} // namespace window_detail
} // namespace engine
