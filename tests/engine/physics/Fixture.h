#pragma once
// Small physics scenes for the tests: a world with physics, a floor, boxes, zones, a car.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "tests/testkit/Scenes.h"

namespace physics_test {

using namespace engine;

/// One physics step per frame (s).
inline constexpr double kStep = 1.0 / 50;
inline constexpr float kG = 9.81f;

/// Counts the trigger reports its object receives; can act inside a stay.
class TriggerLog : public Behaviour {
public:
    int enters = 0, stays = 0, exits = 0;
    std::vector<std::string> others; // names of the other side's objects, in order
    std::function<void(TriggerLog&)> onStay;

protected:
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        others.push_back("enter " + other.GetGameObject().name);
    }
    void OnTriggerStay(Collider& other) override {
        ++stays;
        others.push_back("stay " + other.GetGameObject().name);
        if (onStay) onStay(*this);
    }
    void OnTriggerExit(Collider& other) override {
        ++exits;
        others.push_back("exit " + other.GetGameObject().name);
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    World world;
    PhysicsWorld& physics = Physics::Install(world);

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world.Step(kStep);
    }

    GameObject& Floor(float top = 0, const Vec3& size = {40, 1, 40}, const Vec3& at = {0, 0, 0}) {
        return testkit::Floor(world, top, size, at);
    }
    GameObject& Block(const std::string& name, const Vec3& centre, const Vec3& size) {
        return testkit::Block(world, name, centre, size);
    }
    GameObject& Box(const std::string& name, const Vec3& centre, const Vec3& size = {1, 1, 1},
                    float mass = 1) {
        return testkit::Box(world, name, centre, size, mass);
    }

    /// A static trigger box with a report log.
    GameObject& Zone(const std::string& name, const Vec3& centre, const Vec3& size) {
        auto& g = Block(name, centre, size);
        g.GetComponent<BoxCollider>()->SetTrigger(true);
        g.AddComponent<TriggerLog>();
        return g;
    }

    static TriggerLog& LogOf(GameObject& g) { return *g.GetComponent<TriggerLog>(); }
    static Rigidbody& BodyOf(GameObject& g) { return *g.GetComponent<Rigidbody>(); }
    static float Y(GameObject& g) { return g.GetTransform().Position().y; }
};

} // namespace physics_test
