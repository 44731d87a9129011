/*
 * Composes world placement from local values along the parent chain, lazily. Setters store a local
 * value and mark the subtree dirty; the next world read brings the parents up to date first, then
 * caches its own result. World setters convert into the parent's space and go through the local
 * setters. Each change also takes a number from a counter shared by all transforms, so movement
 * can be detected by comparing versions, and puts watched transforms on their world's change list.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {
std::uint64_t gPlacementSerial = 0;
std::uint64_t gHierarchySerial = 0;

// Divides per axis and yields 0 where the divisor is 0, so a parent flattened on one axis gives a
// finite local value there instead of infinity or NaN.
Vec3 SafeDivide(const Vec3& v, const Vec3& by) {
    auto d = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {d(v.x, by.x), d(v.y, by.y), d(v.z, by.z)};
}
} // namespace

void Transform::MarkDirty() {
    // Comes before the early return below, so a second change made while the transform is still
    // dirty gets a new version too.
    version_ = ++gPlacementSerial;
    if (watchers_ > 0) QueueChanged();
    // Descendants of a dirty transform are dirty (and queued, when watched) already: a transform
    // is clean only after its parents were, and the world cleans what it hands to a watcher.
    if (worldDirty_) return;
    worldDirty_ = true;
    for (Transform* c : children_)
        c->MarkDirty();
}

void Transform::UpdateWorld() const {
    if (!worldDirty_) return;
    if (parent_) {
        // The parent must be up to date first, since its cached world values feed the next lines.
        // With a parent at (10, 0, 0), scale 2 and no rotation, local (1, 0, 0) lands at world
        // (12, 0, 0).
        parent_->UpdateWorld();
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        worldScale_ = parent_->worldScale_ * localScale_;
        worldPosition_ =
            parent_->worldPosition_ + parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    worldDirty_ = false;
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkDirty();
}
Vec3 Transform::LocalEulerAngles() const { return math::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

Vec3 Transform::Position() const {
    UpdateWorld();
    return worldPosition_;
}
Quat Transform::Rotation() const {
    UpdateWorld();
    return worldRotation_;
}
Vec3 Transform::LossyScale() const {
    UpdateWorld();
    return worldScale_;
}

void Transform::SetPosition(const Vec3& p) {
    if (!parent_) return SetLocalPosition(p);
    // Undoes the composition in UpdateWorld in reverse: translation, then rotation, then scale.
    // World (12, 0, 0) under an unrotated parent at (10, 0, 0) with scale 2 becomes local (1, 0,
    // 0).
    SetLocalPosition(
        SafeDivide(glm::inverse(parent_->Rotation()) * (p - parent_->Position()), parent_->LossyScale()));
}

void Transform::SetRotation(const Quat& q) {
    if (!parent_) return SetLocalRotation(q);
    SetLocalRotation(glm::inverse(parent_->Rotation()) * q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::EulerAngles() const { return math::ToEuler(Rotation()); }
void Transform::SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }

Vec3 Transform::Forward() const { return Rotation() * math::kForward; }
Vec3 Transform::Up() const { return Rotation() * math::kUp; }
Vec3 Transform::Right() const { return Rotation() * math::kRight; }

Vec3 Transform::TransformPoint(const Vec3& local) const {
    UpdateWorld();
    return worldPosition_ + worldRotation_ * (worldScale_ * local);
}
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    UpdateWorld();
    return SafeDivide(glm::inverse(worldRotation_) * (world - worldPosition_), worldScale_);
}
Vec3 Transform::TransformDirection(const Vec3& local) const { return Rotation() * local; }
Vec3 Transform::InverseTransformDirection(const Vec3& world) const {
    return glm::inverse(Rotation()) * world;
}

void Transform::Translate(const Vec3& delta, bool local) {
    // A local delta is only rotated, not scaled, so its length is in world units whatever the
    // object's scale.
    SetPosition(Position() + (local ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vec3& degrees) { SetLocalRotation(localRotation_ * math::Euler(degrees)); }

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 dir = target - Position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(math::LookRotation(dir, up));
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

// Does not remove the transform from an earlier parent's list; SetParent calls Detach first for
// that reason.
void Transform::Attach(Transform* parent, int index) {
    ++gHierarchySerial;
    parent_ = parent;
    auto& kids = parent->children_;
    index = std::clamp(index, 0, static_cast<int>(kids.size()));
    kids.insert(kids.begin() + index, this);
    worldDirty_ = false; // force MarkDirty to descend
    MarkDirty();
}

void Transform::Detach() {
    if (!parent_) return;
    ++gHierarchySerial;
    auto& kids = parent_->children_;
    kids.erase(std::remove(kids.begin(), kids.end(), this), kids.end());
    parent_ = nullptr;
    worldDirty_ = false;
    MarkDirty();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf counts a transform as its own child, so this refuses self-parenting as well as
    // longer cycles.
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("Cannot parent '" + GetGameObject().Path() + "' under its own descendant '" +
                   parent->GetGameObject().Path() + "'");
        return;
    }
    // Must be read before Detach, while the old parent chain still defines the world values.
    Vec3 p = Position();
    Quat q = Rotation();
    Vec3 s = LossyScale();
    Detach();
    if (parent) Attach(parent, parent->ChildCount());
    if (worldPositionStays) {
        if (parent) {
            Quat pr = parent->Rotation();
            localRotation_ = glm::normalize(glm::inverse(pr) * q);
            localScale_ = SafeDivide(s, parent->LossyScale());
            localPosition_ = SafeDivide(glm::inverse(pr) * (p - parent->Position()), parent->LossyScale());
        } else {
            localRotation_ = q;
            localScale_ = s;
            localPosition_ = p;
        }
        worldDirty_ = false;
        MarkDirty();
    }
    // Comes last because activation hooks can run inside this call; they then see the new parent
    // and the final placement.
    GetGameObject().GetWorld().ActiveStateChanged(GetGameObject());
}

Transform& Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount())
        throw std::out_of_range("child index " + std::to_string(index) + " out of range on '" +
                                GetGameObject().Path() + "'");
    return *children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& kids = parent_->children_;
    return static_cast<int>(std::find(kids.begin(), kids.end(), this) - kids.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& kids = parent_->children_;
    // Removal comes first, so the index counts places among the other siblings: in [A, B, C],
    // moving A to 1 gives [B, A, C].
    kids.erase(std::remove(kids.begin(), kids.end(), this), kids.end());
    index = std::clamp(index, 0, static_cast<int>(kids.size()));
    kids.insert(kids.begin() + index, this);
}

Transform* Transform::Find(std::string_view path) const {
    std::string_view first = path.substr(0, path.find('/'));
    std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view{};
    for (Transform* c : children_) {
        if (c->GetGameObject().name != first) continue;
        if (rest.empty()) return c;
        // A failed search below one child goes on to the next sibling of the same name, so "a/b"
        // is found even if only the second "a" holds a "b".
        if (Transform* found = c->Find(rest)) return found;
    }
    return nullptr;
}

void Transform::QueueChanged() {
    if (changeQueued_) return;
    changeQueued_ = true;
    GetGameObject().GetWorld().changedTransforms_.push_back(this);
}

void Transform::Watch(bool on) {
    if (on) {
        if (watchers_++ == 0) QueueChanged();
        return;
    }
    // An unmatched Watch(false) is ignored. When the last watcher leaves, a pending entry comes
    // off the world's list, since nobody needs it any more.
    if (watchers_ == 0 || --watchers_ > 0 || !changeQueued_) return;
    changeQueued_ = false;
    std::erase(GetGameObject().GetWorld().changedTransforms_, this);
}

std::uint64_t Transform::HierarchySerial() { return gHierarchySerial; }

std::uint64_t Transform::Version() const {
    // Versions come from one rising counter, so the newest change anywhere up the chain wins.
    return parent_ ? std::max(version_, parent_->Version()) : version_;
}

} // namespace engine
