#pragma once
// Writes a line to the log when asked (a scene-bound method) or at its first activation:
// a debugging aid for scenes and scripted runs.

#include <string>

#include "engine/core/Component.h"

namespace engine {

class LogText : public Behaviour {
public:
    std::string text;
    /// Also write the line at the first activation.
    bool atStart = false;

    void Write();
    /// Writes `line` instead of the set text.
    void WriteLine(std::string line);

protected:
    void OnStart() override;
};

void RegisterLogText();

} // namespace engine
