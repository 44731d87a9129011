/*
 * Connects components to their object, their registered type and the world. Behaviour holds little
 * logic itself: it checks its own state, then hands enable changes, tasks and step slots to the
 * world reached through its owner, so those calls need an attached component.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

// typeid on *this gives the most derived class, so a call through a base reference finds the real
// type.
const TypeInfo* Component::Type() const { return TypeRegistry::Instance().Find(typeid(*this)); }

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

// owner_ is tested because it is null until the component is attached.
bool Component::IsDestroyPending() const { return destroyPending_ || (owner_ && owner_->IsDestroyPending()); }

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
    // Setting the same value again stops here, so the world hears only of real changes.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    GetGameObject().GetWorld().BehaviourEnabledChanged(*this);
}

bool Behaviour::IsActiveAndEnabled() const { return enabled_ && GetGameObject().ActiveInHierarchy(); }

TaskHandle Behaviour::StartTask(Task task) {
    // Checks the object and not the enabled flag, so a disabled behaviour can still start tasks.
    if (!GetGameObject().ActiveInHierarchy() || IsDestroyPending()) {
        Log::Warning("Task not started: " + DescribeForLog(this) + " is inactive");
        return {};
    }
    return GetGameObject().GetWorld().Tasks().Start(*this, std::move(task));
}

void Behaviour::StopTask(TaskHandle task) { GetGameObject().GetWorld().Tasks().Stop(task); }

void Behaviour::StopAllTasks() { GetGameObject().GetWorld().Tasks().DropOwner(*this); }

void Behaviour::OnFrame() { GetGameObject().GetWorld().DropPhaseSlot(*this, World::kFrame); }
void Behaviour::OnPhysicsStep() { GetGameObject().GetWorld().DropPhaseSlot(*this, World::kPhysics); }
void Behaviour::OnLateFrame() { GetGameObject().GetWorld().DropPhaseSlot(*this, World::kLate); }

} // namespace engine
