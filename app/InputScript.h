#pragma once
// Input scripts for the window (the same format as delivery-headless, docs/headless.md):
// timed axis values, facade keys, keyboard presses and releases, button clicks by path and text
// typed into input fields by path.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

/// Longest text one event may type (bytes).
constexpr std::size_t kMaxTypedText = 1024;

struct ScriptEvent {
    int frame = 0;    ///< 1-based frame at whose start the event applies (0: by time)
    double time = -1; ///< or: the frame whose real-time span holds this time (s)
    enum Kind { Axis, Key, KeyboardPress, KeyboardRelease, Click, Type } kind = Axis;
    std::string name; ///< axis or key name, or the object path of a click or of typed text
    std::string text; ///< typed text (UTF-8)
    float value = 0;
    bool held = false;

    /// Due in frame `frame` (1-based), which starts at `start` and lasts `dt` seconds.
    bool DueIn(int frameNumber, double start, double dt) const {
        return frame ? frame == frameNumber : (time >= start && time < start + dt);
    }
};

/// Reads a script; on a bad file returns false with the reason in `error`.
bool ReadInputScript(const std::string& file, std::vector<ScriptEvent>& out, std::string& error);
/// Applies one event to the input facade, or queues its click or typing for the frame's start.
void ApplyScriptEvent(engine::World& world, const ScriptEvent& event);

} // namespace app
