/*
 * Runs a list of callbacks in two groups: calls bound to an object id and a looked-up method, and
 * plain functions added at run time. Both lists sit behind shared pointers, and Invoke holds a
 * reference to each while it loops. Edits therefore never touch a list being walked: the scene
 * list is replaced whole, the run-time one is copied first if shared.
 */
#include "engine/core/Event.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

Argument Argument::Bool(bool v) {
    Argument a;
    a.kind = Kind::Bool;
    a.boolValue = v;
    return a;
}
Argument Argument::Int(int v) {
    Argument a;
    a.kind = Kind::Int;
    a.intValue = v;
    return a;
}
Argument Argument::Float(float v) {
    Argument a;
    a.kind = Kind::Float;
    a.floatValue = v;
    return a;
}
Argument Argument::String(std::string v) {
    Argument a;
    a.kind = Kind::String;
    a.stringValue = std::move(v);
    return a;
}
Argument Argument::ObjectRef(const Object* target) {
    Argument a;
    a.kind = Kind::Object;
    // A null target still gives an Object argument, with the zero id that means none.
    if (target) a.object = target->Id();
    return a;
}

EventList::EventList()
    : scene_(std::make_shared<const std::vector<SceneListener>>()),
      runtime_(std::make_shared<std::vector<Runtime>>()) {}

void EventList::Invoke() {
    // Snapshots: changes made by the listeners below build new lists.
    auto scene = scene_;
    auto runtime = runtime_;
    for (const SceneListener& l : *scene) {
        Object* target = Object::Resolve(l.target);
        if (!target || !l.method) continue;
        try {
            l.method->invoke(*target, l.argument);
        } catch (const std::exception& e) {
            LogException(dynamic_cast<Component*>(target), l.method->name.c_str(), e);
        }
    }
    for (const Runtime& r : *runtime)
        World::Guarded(nullptr, "event listener", [&] { r.call(); });
}

void EventList::DetachRuntime() {
    // Outside Invoke the count is 1 and the list is edited in place. Inside one Invoke it is 2, so
    // the first edit makes a copy and later ones change that copy.
    if (runtime_.use_count() > 1) runtime_ = std::make_shared<std::vector<Runtime>>(*runtime_);
}

EventList::ListenerId EventList::AddListener(std::function<void()> listener) {
    DetachRuntime();
    ListenerId id = nextId_++;
    runtime_->push_back({id, std::move(listener)});
    return id;
}

void EventList::RemoveListener(ListenerId id) {
    DetachRuntime();
    std::erase_if(*runtime_, [id](const Runtime& r) { return r.id == id; });
}

// A fresh list, not clear(), since a running Invoke may still be walking the old one.
void EventList::RemoveAllListeners() { runtime_ = std::make_shared<std::vector<Runtime>>(); }

void EventList::SetSceneListeners(std::vector<SceneListener> listeners) {
    scene_ = std::make_shared<const std::vector<SceneListener>>(std::move(listeners));
}

bool EventList::AddSceneListener(const Object& target, const std::string& method, Argument argument) {
    const TypeInfo* type = nullptr;
    if (auto* c = dynamic_cast<const Component*>(&target))
        type = c->Type();
    else if (dynamic_cast<const GameObject*>(&target))
        type = TypeRegistry::Instance().Find("GameObject");
    const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    // Kinds must match exactly, with no conversion: an Int argument is refused by a method whose
    // argKind is Float.
    if (!m || m->argKind != argument.kind) return false;
    auto listeners = *scene_;
    listeners.push_back({target.Id(), type, m, std::move(argument)});
    SetSceneListeners(std::move(listeners));
    return true;
}

} // namespace engine
