#pragma once
// Position, rotation and scale of a scene object, local to its parent; every object has one.
// World values are composed through the parent chain (translation, rotation, scale; no shear).

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Transform final : public Component {
public:
    // Local placement (relative to the parent; world for a root).
    const Vec3& LocalPosition() const { return localPosition_; }
    const Quat& LocalRotation() const { return localRotation_; }
    const Vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    Vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vec3& degrees);

    // World placement.
    Vec3 Position() const;
    Quat Rotation() const;
    /// World scale, per axis (exact without rotated non-uniform scale in the chain).
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 EulerAngles() const;
    void SetEulerAngles(const Vec3& degrees);

    Vec3 Forward() const;
    Vec3 Up() const;
    Vec3 Right() const;

    /// Local point to world.
    Vec3 TransformPoint(const Vec3& local) const;
    /// World point to local.
    Vec3 InverseTransformPoint(const Vec3& world) const;
    /// Local direction to world (rotation only).
    Vec3 TransformDirection(const Vec3& local) const;
    Vec3 InverseTransformDirection(const Vec3& world) const;

    /// Moves by `delta`, in own axes when `local` (default) or in world axes.
    void Translate(const Vec3& delta, bool local = true);
    /// Turns by Euler angles (degrees) about own axes: local rotation = current * Euler(angles).
    void Rotate(const Vec3& degrees);
    /// Turns so that +z points at `target`, with `up` fixing the roll.
    void LookAt(const Vec3& target, const Vec3& up = math::kUp);

    // Hierarchy.
    Transform* Parent() const { return parent_; }
    Transform& Root();
    /// Reparents; with `worldPositionStays` the world position, rotation and scale are kept.
    /// Changes of active-in-hierarchy run the lifecycle hooks at once.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform& GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    /// Descendant by "a/b/c" path of names (first match at each level), or nullptr.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

    /// Counts every change of this transform's world placement (also through its parents).
    std::uint64_t Version() const;
    /// Counts every change of parent of any transform (in this process), so that what depends
    /// on the hierarchy can be cached.
    static std::uint64_t HierarchySerial();

    /// Engine systems that mirror placements (physics) watch the transforms they need (counted):
    /// a watched transform goes once onto its world's list of changed transforms when its world
    /// placement changes (also through a parent) or its object's layer does, and at the first
    /// watch. The system takes the list (World::TakeChangedTransforms) instead of visiting all.
    void Watch(bool on);

private:
    friend class World;
    friend class GameObject;

    void MarkDirty();
    void QueueChanged();
    void UpdateWorld() const;
    void Attach(Transform* parent, int index);
    void Detach();

    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool worldDirty_ = true;
    mutable Vec3 worldPosition_{0, 0, 0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1, 1, 1};
    std::uint64_t version_ = 0;
    std::uint16_t watchers_ = 0;
    bool changeQueued_ = false; // on the world's list of changed transforms
};

} // namespace engine
