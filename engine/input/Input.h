#pragma once
// The touch-input facade: named axes and keys that on-screen controls, the keyboard and input
// scripts all drive, plus the keyboard's own key state. Edges ("went down this frame") are
// worked out once per frame, at the start of the frame.

#include <string>

namespace engine {

class World;

class Input {
public:
    /// Hooks the facade into a world's frame (once per world; the app and tests call it).
    static void Install(World& world);
    /// Forgets every axis and key (between tests).
    static void Reset();

    /// Sets the target value of a named axis (-1..1), as a stick or a key would.
    static void SetAxis(const std::string& name, float value);
    /// The value last set.
    static float GetAxisRaw(const std::string& name);
    /// The value moving toward the raw one over time (`sensitivity` units per second).
    static float GetAxis(const std::string& name);

    /// Holds or releases a named facade key (an on-screen button or a mapped keyboard key).
    static void SetKey(const std::string& name, bool held);
    static bool GetKey(const std::string& name);
    /// Pressed in this frame (once per press).
    static bool GetKeyDown(const std::string& name);
    static bool GetKeyUp(const std::string& name);

    /// The keyboard's own keys by name ("LeftShift", "Space", "W", ...): press and release
    /// events, so that a press and a release inside one frame show both edges.
    static void KeyboardPress(const std::string& key);
    static void KeyboardRelease(const std::string& key);
    static bool KeyboardHeld(const std::string& key);
    static bool KeyboardWentDown(const std::string& key);
    static bool KeyboardWentUp(const std::string& key);

    /// Smoothing speed of GetAxis (units per second).
    static constexpr float kSensitivity = 3.0f;
};

} // namespace engine
