/*
 * Turns key and pointer events into input axes and keys. The set of held keys is the source for
 * the move axes, which are rewritten after each change to it, while look motion piles up between
 * frames until BeginFrame writes it out.
 */
#include "engine/window/Controls.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace engine {

// Opposite keys cancel to 0, and letting go of W while UpArrow is held keeps Vertical at 1.
void Controls::UpdateMoveAxes() const {
    auto held = [this](const char* a, const char* b) { return IsHeld(a) || IsHeld(b); };
    float h = (held("D", "RightArrow") ? 1.0f : 0.0f) - (held("A", "LeftArrow") ? 1.0f : 0.0f);
    float v = (held("W", "UpArrow") ? 1.0f : 0.0f) - (held("S", "DownArrow") ? 1.0f : 0.0f);
    Input::SetAxis("Horizontal", h);
    Input::SetAxis("Vertical", v);
    Input::SetAxis("Jump", IsHeld("Space") ? 1.0f : 0.0f);
    Input::SetKey("Jump", IsHeld("Space"));
}

void Controls::KeyDown(const std::string& key) {
    if (key.empty() || !held_.insert(key).second) return; // key repeat
    Input::KeyboardPress(key);
    Input::SetKey(key, true);
    if (key == "E") interact_ = true;
    if (key == "Escape") quit_ = true;
    UpdateMoveAxes();
}

void Controls::KeyUp(const std::string& key) {
    if (!held_.erase(key)) return;
    Input::KeyboardRelease(key);
    Input::SetKey(key, false);
    UpdateMoveAxes();
}

void Controls::ReleaseAll() {
    while (!held_.empty()) {
        std::string key = *held_.begin(); // a copy: KeyUp erases the set's own string
        KeyUp(key);
    }
    looking_ = false;
    UpdateMoveAxes();
}

void Controls::PointerMoved(const Vec2& delta) {
    if (looking_) lookMotion_ += delta;
}

void Controls::BeginFrame() {
    // At the default sensitivity, 30 pixels right give 1.5, clamped to 1, and 10 pixels down give
    // -0.5 on Mouse Y.
    Input::SetAxis("Mouse X", std::clamp(lookMotion_.x * lookSensitivity, -1.0f, 1.0f));
    Input::SetAxis("Mouse Y", std::clamp(-lookMotion_.y * lookSensitivity, -1.0f, 1.0f));
    lookMotion_ = {0, 0};
}

// Reading clears the request, so several presses between two calls count as one.
bool Controls::TakeInteractRequest() {
    bool r = interact_;
    interact_ = false;
    return r;
}

} // namespace engine
