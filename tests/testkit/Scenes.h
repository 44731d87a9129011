#pragma once
// Scene pieces the tests share: a floor, a static block and a dynamic box (m, kg).

#include <string>

#include "engine/core/World.h"
#include "engine/math/Math.h"

namespace testkit {

/// A static box with its top face at `top` (m), `size` across, centred on `at` in x and z.
engine::GameObject& Floor(engine::World& world, float top = 0, const engine::Vec3& size = {40, 1, 40},
                          const engine::Vec3& at = {0, 0, 0});
/// A static box (m).
engine::GameObject& Block(engine::World& world, const std::string& name, const engine::Vec3& centre,
                          const engine::Vec3& size);
/// A dynamic box body (m, kg).
engine::GameObject& Box(engine::World& world, const std::string& name, const engine::Vec3& centre,
                        const engine::Vec3& size = {1, 1, 1}, float mass = 1);

} // namespace testkit
