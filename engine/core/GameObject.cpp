/*
 * Builds and tears down a scene object, which creates its transform as the first entry of its
 * component list, and passes changes of layer, active flag and components on to the transform or
 * the world.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// Called while the constructor's initializers run, so components_ must be declared before
// transform_. Moving the pointer leaves the Transform where it is, so the reference stays valid.
Transform& MakeTransform(std::vector<std::unique_ptr<Component>>& comps) {
    auto t = std::unique_ptr<Transform>(new Transform());
    Transform& ref = *t;
    comps.push_back(std::move(t));
    return ref;
}
} // namespace

GameObject::GameObject(World& world) : world_(&world), transform_(MakeTransform(components_)) {
    transform_.owner_ = this;
}

GameObject::~GameObject() {
    // Components go before the object's own id is released; the transform last.
    while (components_.size() > 1)
        components_.pop_back();
    components_.clear();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("Layer " + std::to_string(layer) + " is out of range 0..31 on '" + Path() + "'");
        return;
    }
    if (layer == layer_) return;
    layer_ = layer;
    if (transform_.watchers_ > 0) transform_.QueueChanged();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->ActiveStateChanged(*this);
}

bool GameObject::KeptAcrossLoads() const {
    // Only the root's serial counts, so a child follows its root whatever its own value.
    return const_cast<GameObject*>(this)->GetTransform().Root().GetGameObject().sceneSerial_ == 0;
}

std::string GameObject::Path() const {
    std::string path = name;
    for (const Transform* t = transform_.Parent(); t; t = t->Parent())
        path = t->GetGameObject().name + "/" + path;
    return path;
}

Component& GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    // Owner and list entry are set first, so the world sees the component fully attached.
    world_->OnComponentAttached(*this, c);
    return c;
}

} // namespace engine
