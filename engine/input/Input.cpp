/*
 * Turns raw changes of named axes and keys into smoothed values and edges that last one frame.
 * Setters record the target or a pending edge at once; the system added by Install then publishes
 * them at frame begin, and the getters read that result until the next one. Facade keys and
 * keyboard keys live in separate maps but share the same press, release and advance steps. The
 * state is static, so it is common to all worlds.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/World.h"
#include "engine/math/Math.h"

namespace engine {

namespace {
struct AxisState {
    float raw = 0;
    float smoothed = 0;
};
struct KeyState {
    bool held = false;
    bool pendingDown = false; // a press since the last frame start
    bool pendingUp = false;
    bool down = false; // edges of the current frame
    bool up = false;
    bool wasHeld = false;
};
struct State {
    std::unordered_map<std::string, AxisState> axes;
    std::unordered_map<std::string, KeyState> keys;
    std::unordered_map<std::string, KeyState> keyboard;
};
State& S() {
    static State s;
    return s;
}

void Advance(std::unordered_map<std::string, KeyState>& keys) {
    for (auto& [name, k] : keys) {
        // A press and release between two frame starts leaves held false but both pending flags
        // set, so down and up are both true for one frame and false in the next.
        k.down = k.pendingDown || (k.held && !k.wasHeld);
        k.up = k.pendingUp || (!k.held && k.wasHeld);
        k.pendingDown = k.pendingUp = false;
        k.wasHeld = k.held;
    }
}

void BeginFrame() {
    auto& s = S();
    // Unscaled time keeps the smoothing speed independent of the time scale. With 0.02 s per frame
    // and a raw value of 1, smoothed goes from 0 to 0.06 in the first frame.
    float dt = World::Current().GetTime().unscaledDeltaTime;
    for (auto& [name, a] : s.axes)
        a.smoothed = math::MoveTowards(a.smoothed, a.raw, Input::kSensitivity * dt);
    Advance(s.keys);
    Advance(s.keyboard);
}

void Press(KeyState& k) {
    // Repeated presses while held add no further edge.
    if (!k.held) k.pendingDown = true;
    k.held = true;
}
void Release(KeyState& k) {
    if (k.held) k.pendingUp = true;
    k.held = false;
}
} // namespace

void Input::Install(World& world) { world.AddSystem(SystemPhase::FrameBegin, BeginFrame); }

void Input::Reset() { S() = State{}; }

void Input::SetAxis(const std::string& name, float value) {
    S().axes[name].raw = std::clamp(value, -1.0f, 1.0f);
}

float Input::GetAxisRaw(const std::string& name) {
    // A lookup with find adds no entry; an unknown name reads as 0.
    auto it = S().axes.find(name);
    return it == S().axes.end() ? 0.0f : it->second.raw;
}

float Input::GetAxis(const std::string& name) {
    auto it = S().axes.find(name);
    return it == S().axes.end() ? 0.0f : it->second.smoothed;
}

void Input::SetKey(const std::string& name, bool held) {
    auto& k = S().keys[name];
    held ? Press(k) : Release(k);
}

bool Input::GetKey(const std::string& name) {
    auto it = S().keys.find(name);
    // Held changes as soon as SetKey runs, whereas the down and up edges wait for the next frame
    // start.
    return it != S().keys.end() && it->second.held;
}
bool Input::GetKeyDown(const std::string& name) {
    auto it = S().keys.find(name);
    return it != S().keys.end() && it->second.down;
}
bool Input::GetKeyUp(const std::string& name) {
    auto it = S().keys.find(name);
    return it != S().keys.end() && it->second.up;
}

void Input::KeyboardPress(const std::string& key) { Press(S().keyboard[key]); }
void Input::KeyboardRelease(const std::string& key) { Release(S().keyboard[key]); }
bool Input::KeyboardHeld(const std::string& key) {
    auto it = S().keyboard.find(key);
    return it != S().keyboard.end() && it->second.held;
}
bool Input::KeyboardWentDown(const std::string& key) {
    auto it = S().keyboard.find(key);
    return it != S().keyboard.end() && it->second.down;
}
bool Input::KeyboardWentUp(const std::string& key) {
    auto it = S().keyboard.find(key);
    return it != S().keyboard.end() && it->second.up;
}

} // namespace engine
