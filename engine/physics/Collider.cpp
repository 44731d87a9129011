/*
 * Keeps colliders registered with the physics scene and computes their world bounds. Enabling a
 * collider adds it to the scene, while disabling or destroying it takes it out; state_ is set just
 * while it is registered, so removal and change notices test it first. Setters store the new value
 * and then call MarkShapeChanged, which has the scene rebuild the shape. Bounds asks the scene for
 * nothing: it works from the transform and the shape's own fields, so it also answers for an
 * unregistered collider.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/detail/PhysicsScene.h"

namespace engine {

using physics_detail::SceneFor;

namespace {
std::uint64_t NextCreationIndex() {
    // Atomic, so colliders made on different threads still get distinct numbers.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// Bounds of a box (half extents in its own axes) turned by `rotation` around `centre`.
Aabb RotatedBox(const Vec3& centre, const Vec3& half, const Quat& rotation) {
    const glm::mat3 r = glm::mat3_cast(rotation);
    Vec3 e{0, 0, 0};
    // Each world axis sums the absolute share of all three box axes; glm stores columns first,
    // hence r[col][row]. Half extents (1, 2, 3) turned 90 degrees about z give (2, 1, 3).
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            e[row] += std::fabs(r[col][row]) * half[col];
    return {centre, e};
}

Vec3 AbsVec(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
} // namespace

bool Aabb::Contains(const Vec3& p) const {
    const Vec3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

bool Aabb::Intersects(const Aabb& o) const {
    const Vec3 a = Min(), b = Max(), c = o.Min(), d = o.Max();
    return a.x <= d.x && c.x <= b.x && a.y <= d.y && c.y <= b.y && a.z <= d.z && c.z <= b.z;
}

Collider::Collider(Shape shape) : shape_(shape), creationIndex_(NextCreationIndex()) {}

Collider::~Collider() {
    // Normally gone already through OnDisable; a collider destroyed without its hooks still leaves.
    if (state_) state_->scene->RemoveCollider(*this);
}

void Collider::OnEnable() { SceneFor(*this).AddCollider(*this); }

void Collider::OnDisable() {
    if (state_) state_->scene->RemoveCollider(*this);
}

void Collider::MarkShapeChanged() {
    // While unregistered there is nothing to tell: the shape is built from the current fields
    // after the next enable.
    if (state_) state_->scene->ColliderChanged(*this);
}

void Collider::SetTrigger(bool trigger) {
    // An unchanged value returns early and spares the scene a rebuild.
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    MarkShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
    for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
        Rigidbody* rb = t->GetGameObject().GetComponent<Rigidbody>();
        // A disabled body is passed over and the search goes on further up.
        if (rb && rb->IsActiveAndEnabled()) return rb;
    }
    return nullptr;
}

Aabb Collider::Bounds() const {
    const Transform& t = GetTransform();
    // Absolute, so a mirroring scale cannot give negative extents.
    const Vec3 scale = AbsVec(t.LossyScale());
    const Quat rot = t.Rotation();
    switch (shape_) {
    case Shape::Box: {
        auto& box = static_cast<const BoxCollider&>(*this);
        return RotatedBox(t.TransformPoint(box.Center()), AbsVec(box.Size()) * scale * 0.5f, rot);
    }
    case Shape::Sphere: {
        auto& sphere = static_cast<const SphereCollider&>(*this);
        float r = std::fabs(sphere.Radius()) * std::max({scale.x, scale.y, scale.z});
        return {t.TransformPoint(sphere.Center()), Vec3(r)};
    }
    case Shape::Capsule: {
        Vec3 centre{0, 0, 0};
        float r = 0, h = 0;
        Quat axisRot = rot;
        // A CharacterController also reports Shape::Capsule but is no CapsuleCollider, so it must
        // be picked out before the static_cast below. It ignores scale, and the identity axis
        // keeps it upright.
        if (auto* cc = dynamic_cast<const CharacterController*>(this)) {
            centre = t.Position() + rot * cc->Center();
            r = cc->Radius();
            h = cc->Height();
            axisRot = math::kIdentity;
        } else {
            auto& cap = static_cast<const CapsuleCollider&>(*this);
            centre = t.TransformPoint(cap.Center());
            r = std::fabs(cap.Radius()) * std::max(scale.x, scale.z);
            h = std::fabs(cap.Height()) * scale.y;
        }
        // Half the straight part: height 2 and radius 0.5 leave 0.5, so the bounds reach 1 along
        // the axis. A height below twice the radius clamps to 0, which leaves a sphere.
        const float half = std::max(h * 0.5f - r, 0.0f);
        const Vec3 axis = axisRot * Vec3(0, half, 0);
        return {centre, AbsVec(axis) + Vec3(r)};
    }
    case Shape::Mesh: {
        auto& mesh = static_cast<const MeshCollider&>(*this);
        if (mesh.Vertices().empty()) return {t.Position(), Vec3(0)};
        // Starts inverted so that the first vertex sets both corners.
        Vec3 lo(math::kMaxFloat), hi(-math::kMaxFloat);
        for (const Vec3& v : mesh.Vertices()) {
            const Vec3 w = t.TransformPoint(v);
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    }
    }
    return {};
}

void BoxCollider::SetCenter(const Vec3& center) {
    center_ = center;
    MarkShapeChanged();
}
void BoxCollider::SetSize(const Vec3& size) {
    size_ = size;
    MarkShapeChanged();
}
void SphereCollider::SetCenter(const Vec3& center) {
    center_ = center;
    MarkShapeChanged();
}
void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    MarkShapeChanged();
}
void CapsuleCollider::SetCenter(const Vec3& center) {
    center_ = center;
    MarkShapeChanged();
}
void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    MarkShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    MarkShapeChanged();
}
// Indices are not checked here; the scene validates them when it builds the shape.
void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    MarkShapeChanged();
}

} // namespace engine
