#pragma once
// Event lists: listeners placed in the scene (or in the template an object was cloned from),
// then listeners added at run time. Invoke calls the scene's first, then the run-time ones in
// the order they were added, over a snapshot: listeners added or removed while an invocation
// runs take effect at the next one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Object.h"

namespace engine {

class MethodInfo;
class TypeInfo;

/// The one optional argument of a scene listener.
struct Argument {
    enum class Kind { None, Bool, Int, Float, String, Object, Asset };
    Kind kind = Kind::None;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    ObjectId object;              ///< the exact target (object, transform or component)
    std::shared_ptr<Asset> asset; ///< for asset arguments

    static Argument None() { return {}; }
    static Argument Bool(bool v);
    static Argument Int(int v);
    static Argument Float(float v);
    static Argument String(std::string v);
    static Argument ObjectRef(const Object* target);
};

/// A call placed in scene data: target (object or component), method, argument.
struct SceneListener {
    ObjectId target;
    const TypeInfo* targetType = nullptr; ///< the type named in the file ("GameObject" for objects)
    const MethodInfo* method = nullptr;
    Argument argument;
};

class EventList {
public:
    using ListenerId = std::uint64_t;

    EventList();

    /// Calls every listener: scene ones first, then run-time ones. A listener whose target has
    /// been destroyed is skipped; an exception in one is logged and the others still run.
    void Invoke();

    ListenerId AddListener(std::function<void()> listener);
    void RemoveListener(ListenerId id);
    /// Removes the listeners added at run time; the scene's stay.
    void RemoveAllListeners();

    std::size_t SceneListenerCount() const { return scene_->size(); }
    std::size_t RuntimeListenerCount() const { return runtime_->size(); }
    const std::vector<SceneListener>& SceneListeners() const { return *scene_; }
    void SetSceneListeners(std::vector<SceneListener> listeners);
    /// Adds a scene listener by method name (for scenes built in code). False when the target's
    /// type has no such method or the argument does not fit it.
    bool AddSceneListener(const Object& target, const std::string& method, Argument argument = {});

private:
    struct Runtime {
        ListenerId id;
        std::function<void()> call;
    };
    void DetachRuntime();

    std::shared_ptr<const std::vector<SceneListener>> scene_;
    std::shared_ptr<std::vector<Runtime>> runtime_;
    ListenerId nextId_ = 1;
};

} // namespace engine
