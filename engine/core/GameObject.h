#pragma once
// A scene object: name, tag, layer, active flag, transform and components.
// Objects are owned by the World; hold them through Handle<GameObject>.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class GameObject final : public Object {
public:
    ~GameObject() override;

    std::string name;
    /// Compared as exact, case-sensitive text.
    std::string tag = "Untagged";

    int Layer() const { return layer_; }
    /// 0..31; takes effect for the next physics query.
    void SetLayer(int layer);

    /// Own flag, whatever the parents are.
    bool ActiveSelf() const { return activeSelf_; }
    /// Own flag and every ancestor's.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Synchronous: runs creation, enable and disable hooks of the whole subtree that changes.
    void SetActive(bool active);
    bool IsDestroyPending() const { return destroyPending_; }
    /// True while the object lives across scene loads.
    bool KeptAcrossLoads() const;

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    World& GetWorld() const { return *world_; }
    /// "Root/Child/Name".
    std::string Path() const;

    /// Adds a component; on an active object its OnCreate and OnEnable run at once.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);

    /// Adds a component made elsewhere (loaders, clones), with the same hooks as above.
    Component& AddComponent(std::unique_ptr<Component> component) {
        return AttachComponent(std::move(component));
    }

    /// First component of type T (T may be an interface), or nullptr.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    /// On this object, then on the nearest ancestor that has one.
    template <class T>
    T* GetComponentInParent() const;
    /// On this object, then depth-first among its children (active ones unless asked).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    /// This object and its descendants, parents before children.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class World;
    friend class Transform;

    explicit GameObject(World& world);
    Component& AttachComponent(std::unique_ptr<Component> component);

    World* world_;
    std::vector<std::unique_ptr<Component>> components_; // [0] is the transform
    Transform& transform_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool awaitingLoad_ = false;     // made inside a load or clone; hooks run when it ends
    std::uint32_t sceneSerial_ = 0; // 0 = kept across loads
    std::size_t creationIndex_ = 0;
};

// ---- templates ----

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    static_assert(!std::is_same_v<T, Transform>, "every object already has a Transform");
    return static_cast<T&>(AttachComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if constexpr (std::is_base_of_v<Component, T> && std::is_final_v<T>) {
            if (typeid(*c) == typeid(T)) return static_cast<T*>(c.get());
        } else if (auto* t = dynamic_cast<T*>(c.get())) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (T* found = t->GetGameObject().template GetComponent<T>()) return found;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* found = GetComponent<T>()) return found;
    for (Transform* child : transform_.Children())
        if (T* found = child->GetGameObject().template GetComponentInChildren<T>(includeInactive))
            return found;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::vector<const GameObject*> stack{this};
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        if (!includeInactive && !g->activeInHierarchy_) continue;
        for (const auto& c : g->components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        const auto& kids = g->transform_.Children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back(&(*it)->GetGameObject());
    }
    return out;
}

} // namespace engine
