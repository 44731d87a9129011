#pragma once
// Collision shapes on scene objects. A collider belongs to the nearest enabled rigid body at or
// above its object (the solid shapes of one body form one compound, child offsets included);
// without one it is static and follows its transform. Enabling, disabling, activation and
// destruction come through the Behaviour hooks. Shape changes take effect at the next
// physics step or query. Sizes are in the object's local space and follow its world scale.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Rigidbody;
void RegisterPhysicsTypes();

namespace physics_detail {
class Scene;
struct ColliderState;
} // namespace physics_detail

/// World axis-aligned box.
struct Aabb {
    Vec3 center{0, 0, 0};  ///< (m)
    Vec3 extents{0, 0, 0}; ///< half the size (m)

    /// Lowest corner (m).
    Vec3 Min() const { return center - extents; }
    /// Highest corner (m).
    Vec3 Max() const { return center + extents; }
    /// Full size (m).
    Vec3 Size() const { return extents * 2.0f; }
    /// Inside or on the boundary.
    bool Contains(const Vec3& p) const;
    /// The boxes share at least a boundary point.
    bool Intersects(const Aabb& other) const;
};

/// Base of every collider.
class Collider : public Behaviour {
public:
    /// The kinds of shape the simulation knows.
    enum class Shape { Box, Sphere, Capsule, Mesh };

    /// Leaves the physics scene if still in it.
    ~Collider() override;

    /// A trigger reports overlaps instead of colliding.
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);

    /// World axis-aligned bounds of the shape as it is placed now.
    Aabb Bounds() const;
    /// The nearest enabled rigid body at or above this object (none for a static collider).
    virtual Rigidbody* AttachedRigidbody() const;
    /// Rising number in the order colliders were made (the order of overlap queries).
    std::uint64_t CreationIndex() const { return creationIndex_; }
    /// Which kind of shape this collider is.
    Shape GetShape() const { return shape_; }

protected:
    /// Subclasses name their shape.
    explicit Collider(Shape shape);

    /// Joins the physics scene (takes effect at the next physics step or query).
    void OnEnable() override;
    /// Leaves at once, without trigger exits.
    void OnDisable() override;
    /// Subclasses call this when a size or centre changes.
    void MarkShapeChanged();

    bool isTrigger_ = false; ///< serialized as "isTrigger"

private:
    friend class physics_detail::Scene;
    friend void RegisterPhysicsTypes();

    Shape shape_;
    std::uint64_t creationIndex_;
    physics_detail::ColliderState* state_ = nullptr; // while registered with the scene
};

/// A box (size in m) around a local centre.
class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}

    /// Box centre in local space (m).
    const Vec3& Center() const { return center_; }
    void SetCenter(const Vec3& center);
    /// Full edge lengths (m), before the world scale.
    const Vec3& Size() const { return size_; }
    void SetSize(const Vec3& size);

private:
    friend void RegisterPhysicsTypes();
    Vec3 center_{0, 0, 0};
    Vec3 size_{1, 1, 1};
};

/// A sphere; radius scaled by the largest axis of the world scale.
class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(Shape::Sphere) {}

    /// Sphere centre in local space (m).
    const Vec3& Center() const { return center_; }
    void SetCenter(const Vec3& center);
    /// (m), before the world scale.
    float Radius() const { return radius_; }
    void SetRadius(float radius);

private:
    friend void RegisterPhysicsTypes();
    Vec3 center_{0, 0, 0};
    float radius_ = 0.5f;
};

/// A capsule along the local y axis; height is the full length including both caps (m).
class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(Shape::Capsule) {}

    /// Capsule centre in local space (m).
    const Vec3& Center() const { return center_; }
    void SetCenter(const Vec3& center);
    /// (m), scaled by the larger of the world x and z scales.
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    /// Full length including the caps (m), scaled by the world y scale.
    float Height() const { return height_; }
    void SetHeight(float height);

private:
    friend void RegisterPhysicsTypes();
    Vec3 center_{0, 0, 0};
    float radius_ = 0.5f;
    float height_ = 2.0f;
};

/// A triangle mesh in local coordinates. Always static: it follows its transform but never
/// joins a rigid body. A mesh trigger reports only while a shape crosses its surface.
class MeshCollider final : public Collider {
public:
    MeshCollider() : Collider(Shape::Mesh) {}

    /// Vertices in local space (m).
    const std::vector<Vec3>& Vertices() const { return vertices_; }
    /// Three vertex indices per triangle.
    const std::vector<int>& Triangles() const { return triangles_; }
    /// Replaces the mesh; indices out of range leave the collider empty (with a warning).
    void SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
    /// Always none: a mesh is static.
    Rigidbody* AttachedRigidbody() const override { return nullptr; }

private:
    friend void RegisterPhysicsTypes();
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
};

} // namespace engine
