#pragma once
// A behaviour that writes each hook it receives into a shared journal ("A:Create", ...), and
// can run a test's action inside any hook.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace testkit {

class Recorder : public engine::Behaviour {
public:
    static std::vector<std::string>& Journal();
    /// Journal entries since the last Take, then clears it.
    static std::vector<std::string> Take();

    explicit Recorder(std::string label_ = "R") : label(std::move(label_)) {}

    std::string label;
    /// Runs inside the named hook ("Create", "Enable", "Start", "Frame", ...), after it is journaled.
    std::map<std::string, std::function<void(Recorder&)>> actions;

    using engine::Behaviour::OnTriggerEnter;

protected:
    void OnCreate() override { Note("Create"); }
    void OnEnable() override { Note("Enable"); }
    void OnStart() override { Note("Start"); }
    void OnFrame() override { Note("Frame"); }
    void OnPhysicsStep() override { Note("Physics"); }
    void OnLateFrame() override { Note("Late"); }
    void OnDisable() override { Note("Disable"); }
    void OnDestroy() override { Note("Destroy"); }

private:
    void Note(const std::string& hook);
};

/// Adds a recorder with a label to an object.
Recorder& AddRecorder(engine::GameObject& object, const std::string& label);

} // namespace testkit
