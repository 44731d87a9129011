/*
 * Builds box-shaped objects for physics tests. A collider alone makes a static piece, and Box
 * turns a Block into a dynamic body by adding a Rigidbody to it.
 */
#include "tests/testkit/Scenes.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace testkit {

engine::GameObject& Floor(engine::World& world, float top, const engine::Vec3& size, const engine::Vec3& at) {
    auto& g = world.CreateObject("Floor");
    // The position is the box's centre, so half the height comes off: top 0 and height 1 give y =
    // -0.5.
    g.GetTransform().SetPosition({at.x, top - size.y / 2, at.z});
    g.AddComponent<engine::BoxCollider>().SetSize(size);
    return g;
}

engine::GameObject& Block(engine::World& world, const std::string& name, const engine::Vec3& centre,
                          const engine::Vec3& size) {
    auto& g = world.CreateObject(name);
    g.GetTransform().SetPosition(centre);
    g.AddComponent<engine::BoxCollider>().SetSize(size);
    return g;
}

engine::GameObject& Box(engine::World& world, const std::string& name, const engine::Vec3& centre,
                        const engine::Vec3& size, float mass) {
    auto& g = Block(world, name, centre, size);
    g.AddComponent<engine::Rigidbody>().SetMass(mass);
    return g;
}

} // namespace testkit
