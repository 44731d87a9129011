/*
 * Keeps one journal for all recorders, so entries from several objects stay in the order their
 * hooks ran.
 */
#include "tests/testkit/Recorder.h"

namespace testkit {

std::vector<std::string>& Recorder::Journal() {
    static std::vector<std::string> journal;
    return journal;
}

std::vector<std::string> Recorder::Take() {
    auto out = std::move(Journal());
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    Journal().clear();
    return out;
}

void Recorder::Note(const std::string& hook) {
    Journal().push_back(label + ":" + hook);
    auto it = actions.find(hook);
    if (it != actions.end()) {
        auto action = it->second; // the action may replace itself
        action(*this);
    }
}

Recorder& AddRecorder(engine::GameObject& object, const std::string& label) {
    return object.AddComponent<Recorder>(label);
}

} // namespace testkit
