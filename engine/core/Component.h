#pragma once
// Components live on scene objects. Behaviours add an enabled flag, the lifecycle hooks and
// timed tasks. The order in which the hooks run is written once, in World.cpp, and stated
// in docs/engine.md.

#include <cstdint>

#include "engine/core/Handle.h"
#include "engine/core/Task.h"

namespace engine {

class GameObject;
class Transform;
class TypeInfo;
class World;
class Collider;

class Component : public Object {
public:
    ~Component() override;

    GameObject& GetGameObject() const { return *owner_; }
    Transform& GetTransform() const;
    /// The registered type of this component, or nullptr for types made only in code.
    const TypeInfo* Type() const;
    /// True from the moment the component or its object is marked for destruction.
    bool IsDestroyPending() const;
    /// This component as a behaviour, or nullptr: a flag test, cheaper than a cast on hot paths.
    Behaviour* AsBehaviour();
    const Behaviour* AsBehaviour() const;

protected:
    Component() = default;

    /// Runs once, when the object is first active in hierarchy (also for a disabled behaviour).
    virtual void OnCreate() {}
    /// Runs once at destruction, only for components whose OnCreate ran.
    virtual void OnDestroy() {}

private:
    friend class World;
    friend class GameObject;
    friend class Behaviour;

    GameObject* owner_ = nullptr;
    bool created_ = false;
    bool destroyPending_ = false;
    bool behaviour_ = false;
};

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool IsEnabled() const { return enabled_; }
    /// Enabling or disabling runs OnEnable / OnDisable at once when the object is active.
    /// Disabling does not stop the behaviour's tasks.
    void SetEnabled(bool enabled);
    /// Enabled, and its object is active in hierarchy.
    bool IsActiveAndEnabled() const;

    /// Starts a task owned by this behaviour: its first pass runs now, up to its first wait.
    /// Refused (empty handle, warning) while the object is inactive in hierarchy.
    TaskHandle StartTask(Task task);
    /// Stops one task; a stopped task never resumes. Safe from inside that task.
    void StopTask(TaskHandle task);
    /// Stops every task of this behaviour. From inside one of them, that task ends at its next
    /// wait; tasks started after this call survive.
    void StopAllTasks();

protected:
    Behaviour() { behaviour_ = true; }

    virtual void OnEnable() {}
    virtual void OnDisable() {}
    /// First activation: once, before the first frame step, physics step or late step.
    virtual void OnStart() {}
    // The step hooks: a class that does not override one is dropped from that phase the first
    // time it would run, so only behaviours with step work cost anything per frame.
    // Overrides must not call these base versions.
    virtual void OnFrame();
    virtual void OnPhysicsStep();
    /// After the frame's tasks and animation.
    virtual void OnLateFrame();
    /// Trigger reports, after each physics step; `other` is the other side's collider.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }

private:
    friend class World;
    friend class GameObject;
    friend class TaskScheduler;

    bool enabled_ = true;
    bool enableNotified_ = false; // OnEnable ran without a matching OnDisable
    bool started_ = false;
    bool stepReady_ = false; // see World::RefreshStepReady
    bool startQueued_ = false;
    // Behaviours are kept small: the step loops stream through them every frame.
    int phaseRecord_ = -1;        // the world's record of this behaviour's places in its step lists
    std::uint32_t trackedIn_ = 0; // one bit per enabled-behaviour list of the world it is in
    int taskCount_ = 0;
};

inline Behaviour* Component::AsBehaviour() { return behaviour_ ? static_cast<Behaviour*>(this) : nullptr; }
inline const Behaviour* Component::AsBehaviour() const {
    return behaviour_ ? static_cast<const Behaviour*>(this) : nullptr;
}

} // namespace engine
