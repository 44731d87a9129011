// World::Clone: copies an object subtree through the type registry.

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// Joins an original component to its copy, so that fields can be copied once the whole tree
// exists.
struct Pair {
    const Component* source;
    Component* copy;
};

// Builds the objects and components depth first without copying registered fields. It records each
// original and its copy in remap, and lists component pairs for the second pass.
GameObject& CopyTree(World& world, const GameObject& src, Transform* parent, Remap& remap,
                     std::vector<Pair>& pairs) {
    GameObject& dst = world.CreateObject(src.name, parent);
    dst.tag = src.tag;
    dst.SetLayer(src.Layer());
    dst.SetActive(src.ActiveSelf());
    const Transform& st = src.GetTransform();
    Transform& dt = dst.GetTransform();
    dt.SetLocalPosition(st.LocalPosition());
    dt.SetLocalRotation(st.LocalRotation());
    dt.SetLocalScale(st.LocalScale());
    remap.map[&src] = &dst;
    remap.map[&st] = &dt;
    for (const auto& c : src.Components()) {
        // The new object already has its own transform, whose values were set above.
        if (c.get() == &st) continue;
        const TypeInfo* type = c->Type();
        std::unique_ptr<Component> made = type ? type->CreateComponent() : nullptr;
        if (!made) {
            Log::Error("Cannot clone component " + DescribeForLog(c.get()) + ": its type is not registered");
            continue;
        }
        Component& copy = dst.AddComponent(std::move(made));
        if (auto* sb = dynamic_cast<const Behaviour*>(c.get()))
            dynamic_cast<Behaviour&>(copy).SetEnabled(sb->IsEnabled());
        remap.map[c.get()] = &copy;
        pairs.push_back({c.get(), &copy});
    }
    // Children are created under the new transform, so their copied local values keep the same
    // layout.
    for (const Transform* child : st.Children())
        CopyTree(world, child->GetGameObject(), &dt, remap, pairs);
    return dst;
}
} // namespace

// Works in two passes: CopyTree fills remap for the whole subtree, then CopyFields runs. A field
// may refer to an object copied later, so copying fields during the first pass would miss its
// entry.
GameObject& World::Clone(const GameObject& original, Transform* parent) {
    Remap remap;
    std::vector<Pair> pairs;
    Handle<GameObject> root;
    {
        LoadScope scope(*this);
        GameObject& made = CopyTree(*this, original, parent, remap, pairs);
        root = &made;
        // Type() is not null here, since CopyTree lists only components whose type could create a
        // copy.
        for (const Pair& p : pairs)
            p.source->Type()->CopyFields(*p.copy, *p.source, remap);
    }
    return *root;
}

GameObject& World::Clone(const GameObject& original, const Vec3& position, const Quat& rotation,
                         Transform* parent) {
    Remap remap;
    std::vector<Pair> pairs;
    Handle<GameObject> root;
    {
        LoadScope scope(*this);
        GameObject& made = CopyTree(*this, original, parent, remap, pairs);
        // Replaces the position and rotation that CopyTree took from the original's root, before
        // any component fields are copied.
        made.GetTransform().SetPositionAndRotation(position, rotation);
        root = &made;
        for (const Pair& p : pairs)
            p.source->Type()->CopyFields(*p.copy, *p.source, remap);
    }
    return *root;
}

} // namespace engine
