#pragma once
// A scene built straight on the physics library, with none of this layer: no transforms, no
// trigger reports, no tyre model. Benchmarks step it beside a PhysicsWorld with the same
// shapes to measure what the layer costs.

#include <array>
#include <memory>

#include "engine/math/Math.h"

namespace bench {

using engine::Quat;
using engine::Vec3;

class BaselineScene {
public:
    BaselineScene();
    ~BaselineScene();
    BaselineScene(const BaselineScene&) = delete;
    BaselineScene& operator=(const BaselineScene&) = delete;

    /// A static box (centre, full size in m).
    void AddStaticBox(const Vec3& centre, const Vec3& size);
    /// A static box that only reports overlaps.
    void AddTriggerBox(const Vec3& centre, const Vec3& size);
    /// Dynamic bodies (m, kg).
    void AddBox(const Vec3& centre, const Vec3& size, float mass);
    void AddSphere(const Vec3& centre, float radius, float mass);
    /// A box body held up by four suspension rays from `mounts` (local, m), each pushing with
    /// spring × compression + damper × rate (N/m, N·s/m) and driving forward with `drive` (N).
    void AddVehicle(const Vec3& centre, const Vec3& size, float mass, const std::array<Vec3, 4>& mounts,
                    float radius, float travel, float spring, float damper, float drive);
    /// Keeps every dynamic body awake.
    void WakeAll();
    /// One step (s): vehicle rays and forces, then the simulation.
    void Step(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace bench
