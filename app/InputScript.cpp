/*
 * Reads a JSON list of timed input events and applies single events to the running game. Reading
 * is all or nothing: the first bad entry ends it with a message that names the entry. Axis, key
 * and keyboard events go straight to the global input facade, while clicks and typing are posted
 * to the world and look up their target only when they run. When an event is due is left to the
 * caller, which has to apply it before stepping that frame.
 */
#include "app/InputScript.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/io/Json.h"
#include "engine/ui/Widgets.h"

namespace app {

namespace {
// Carries a message from any check in ReadInputScript to the one handler that fills `error`; it
// does not leave that function.
struct Bad {
    std::string reason;
};
} // namespace

bool ReadInputScript(const std::string& file, std::vector<ScriptEvent>& out, std::string& error) {
    using engine::Value;
    try {
        std::string readError;
        auto root = engine::json::ReadFile(file, readError);
        if (!root) throw Bad{readError};
        const Value* events = root->Find("events");
        if (!events || !events->IsArray()) throw Bad{file + ": needs \"events\": an array"};
        // Entries collect here and reach `out` only after the last one has passed, so a failed
        // read leaves the caller's list as it was.
        std::vector<ScriptEvent> result;
        for (std::size_t i = 0; i < events->AsArray().size(); ++i) {
            const Value& e = events->AsArray()[i];
            // Entries are counted from 0 in messages, unlike frames, which start at 1.
            std::string where = file + ": event " + std::to_string(i) + ": ";
            if (!e.IsMembers()) throw Bad{where + "must be an object"};
            ScriptEvent ev;
            const Value* frame = e.Find("frame");
            const Value* time = e.Find("time");
            constexpr double kLastFrame = std::numeric_limits<int>::max();
            // The range is tested on the double, before the cast, because converting a value that
            // int cannot hold is undefined. A usable "frame" wins over "time". An unusable one is
            // not an error by itself: frame 0 with time 2.5 becomes an event timed at 2.5 seconds.
            if (frame && frame->IsInteger() && frame->AsNumber() >= 1 && frame->AsNumber() <= kLastFrame) {
                ev.frame = static_cast<int>(frame->AsNumber());
            } else if (time && time->IsNumber() && time->AsNumber() >= 0) {
                ev.time = time->AsNumber();
            } else {
                throw Bad{where + "needs \"frame\" (1 to " + std::to_string(std::numeric_limits<int>::max()) +
                          ") or \"time\" (seconds)"};
            }
            // Throws on a missing or non-text value, so the branches below can use the result
            // without a check.
            auto text = [&](const Value* v) {
                if (!v || !v->IsString()) throw Bad{where + "names must be texts"};
                return v->AsString();
            };
            // The first of these keys that is present decides the kind: an entry with both "axis"
            // and "click" becomes an axis event and its "click" is ignored.
            if (const Value* a = e.Find("axis")) {
                ev.kind = ScriptEvent::Axis;
                ev.name = text(a);
                const Value* v = e.Find("value");
                if (!v || !v->IsNumber()) throw Bad{where + "an axis needs a number \"value\""};
                ev.value = static_cast<float>(v->AsNumber());
            } else if (const Value* k = e.Find("key")) {
                ev.kind = ScriptEvent::Key;
                ev.name = text(k);
                const Value* h = e.Find("held");
                if (!h || !h->IsBool()) throw Bad{where + "a key needs \"held\": true or false"};
                ev.held = h->AsBool();
            } else if (const Value* p = e.Find("press")) {
                ev.kind = ScriptEvent::KeyboardPress;
                ev.name = text(p);
            } else if (const Value* r = e.Find("release")) {
                ev.kind = ScriptEvent::KeyboardRelease;
                ev.name = text(r);
            } else if (const Value* c = e.Find("click")) {
                ev.kind = ScriptEvent::Click;
                ev.name = text(c);
            } else if (const Value* t = e.Find("text")) {
                ev.kind = ScriptEvent::Type;
                ev.text = text(t);
                // The limit counts UTF-8 bytes, not characters: 512 two-byte letters already fill
                // the 1024.
                if (ev.text.size() > kMaxTypedText)
                    throw Bad{where + "a typed text may hold at most " + std::to_string(kMaxTypedText) +
                              " bytes"};
                const Value* into = e.Find("into");
                if (!into || !into->IsString())
                    throw Bad{where + "typed text needs \"into\": the path of its input field"};
                ev.name = into->AsString();
            } else {
                throw Bad{where +
                          "needs one of \"axis\", \"key\", \"press\", \"release\", \"click\", \"text\""};
            }
            result.push_back(ev);
        }
        out = std::move(result);
        return true;
    } catch (const Bad& bad) {
        error = bad.reason;
        return false;
    }
}

void ApplyScriptEvent(engine::World& world, const ScriptEvent& e) {
    using engine::Input;
    switch (e.kind) {
    case ScriptEvent::Axis:
        Input::SetAxis(e.name, e.value);
        break;
    case ScriptEvent::Key:
        Input::SetKey(e.name, e.held);
        break;
    case ScriptEvent::KeyboardPress:
        Input::KeyboardPress(e.name);
        break;
    case ScriptEvent::KeyboardRelease:
        Input::KeyboardRelease(e.name);
        break;
    case ScriptEvent::Click: {
        // The posted work can run after `e` is gone, so it takes its own copy of the path. The
        // world is captured by reference and has to be alive when the work runs.
        std::string path = e.name;
        world.Post([&world, path] {
            // Looked up when the work runs, so an object created after the event was queued can
            // still be found. A missing object and one without a button give the same warning.
            engine::GameObject* g = world.FindObject(path);
            auto* button = g ? g->GetComponent<engine::Button>() : nullptr;
            if (!button) {
                engine::Log::Warning("Input script: no button at '" + path + "'");
                return;
            }
            engine::Log::Info("Input script: click '" + path + "'");
            // A refused click is only noted in the log; the script carries on.
            if (!button->Click())
                engine::Log::Info("Input script: button '" + path + "' is not clickable now");
        });
        break;
    }
    case ScriptEvent::Type: {
        std::string path = e.name, typed = e.text;
        // Both strings are copied for the same reason as the click's path.
        world.Post([&world, path, typed] {
            engine::GameObject* g = world.FindObject(path);
            auto* field = g ? g->GetComponent<engine::InputField>() : nullptr;
            if (!field) {
                engine::Log::Warning("Input script: no input field at '" + path + "'");
                return;
            }
            // Logged before the attempt, so typing that the field refuses leaves two lines.
            engine::Log::Info("Input script: type '" + typed + "' into '" + path + "'");
            if (!field->Type(typed))
                engine::Log::Info("Input script: field '" + path + "' takes no typing now");
        });
        break;
    }
    }
}

} // namespace app
