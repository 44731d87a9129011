#pragma once
// Keyboard and mouse to the input facade. Keys arrive by name ("W", "Space", "LeftShift",
// "UpArrow", ...); every key also reaches the keyboard's own key state and the facade key of
// the same name. The mapping:
//   W / UpArrow, S / DownArrow      -> "Vertical"   +1 / -1
//   D / RightArrow, A / LeftArrow   -> "Horizontal" +1 / -1
//   Space                           -> "Jump" (axis 1 while held, and the facade key)
//   a look drag (right button, or a left drag on the right half of the window)
//                                   -> "Mouse X" / "Mouse Y", per frame, right and up positive
//   E                               -> an interaction request, Escape -> a quit request

#include <set>
#include <string>

#include "engine/math/Math.h"

namespace engine {

class Controls {
public:
    /// Axis units per pixel of look drag in one frame (a 20-pixel drag is a full deflection).
    float lookSensitivity = 0.05f;

    void KeyDown(const std::string& key);
    void KeyUp(const std::string& key);
    /// Releases every held key and ends a drag (focus lost, typing into a field).
    void ReleaseAll();
    bool IsHeld(const std::string& key) const { return held_.count(key) != 0; }

    /// Starts a look drag (the caller decides which presses look).
    void BeginLook() { looking_ = true; }
    void EndLook() { looking_ = false; }
    bool IsLooking() const { return looking_; }
    /// Pointer motion (pixels, y downward); counts only during a look drag.
    void PointerMoved(const Vec2& delta);

    /// Once per frame before the world steps: writes the look axes from the motion since the
    /// last call (0 without motion) and clears it.
    void BeginFrame();

    /// True once after E went down.
    bool TakeInteractRequest();
    bool QuitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }

private:
    void UpdateMoveAxes() const;

    std::set<std::string> held_;
    bool looking_ = false;
    Vec2 lookMotion_{0, 0};
    bool interact_ = false;
    bool quit_ = false;
};

} // namespace engine
