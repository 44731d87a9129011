#pragma once
// Vectors, quaternions and colours with the engine's conventions.
// World units are metres; y is up, +z is forward, +x is right (left-handed).
// Angles in the public API are degrees unless a name says otherwise.
// Euler angles are applied z, then x, then y (rotation = Ry * Rx * Rz); read back with
// x in [-90, 90] (reported in [0, 360): [0, 90] or [270, 360)) and y, z in [0, 360).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat; // (w, x, y, z) storage; Quat(1, 0, 0, 0) is identity
using Mat4 = glm::mat4;

/// RGBA colour, each channel 0..1 (not clamped).
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

inline constexpr float kRad2Deg = 57.29578f;
inline constexpr float kDeg2Rad = 0.01745329f;
inline constexpr float kMaxFloat = 3.40282347e38f;

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

/// Rotation from Euler angles (degrees), applied z, then x, then y.
Quat Euler(const Vec3& degrees);
Quat Euler(float x, float y, float z);
/// Euler angles (degrees) of a rotation: x in [0, 90] or [270, 360), y and z in [0, 360).
/// A rotation turned past 90 degrees about x reads back as (180 - x, y + 180, z + 180).
Vec3 ToEuler(const Quat& q);
/// Rotation by `degrees` about `axis` (any length > 0).
Quat AngleAxis(float degrees, const Vec3& axis);
/// Rotation whose +z looks along `forward` with +y as close to `up` as possible.
/// Identity when `forward` is (almost) zero.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
/// Spherical interpolation along the shorter arc; t clamped to 0..1.
Quat Slerp(const Quat& a, const Quat& b, float t);
/// Angle between two rotations (degrees, 0..180).
float Angle(const Quat& a, const Quat& b);
/// Turns `from` toward `to` by at most `maxDegrees`; exactly `to` when closer.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

/// Angle between two vectors (degrees); 0 when either is (almost) zero.
float Angle(const Vec3& a, const Vec3& b);
/// Unit vector, or zero when the length is 0.00001 or less.
Vec3 Normalized(const Vec3& v);
/// Moves `current` toward `target` by at most `maxDelta`; exactly `target` when closer.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float MoveTowards(float current, float target, float maxDelta);
/// Linear interpolation with t clamped to 0..1.
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
Color Lerp(const Color& a, const Color& b, float t);

float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
/// Where v lies between a and b (0..1, clamped); 0 when a == b.
float InverseLerp(float a, float b, float v);
/// v wrapped into [0, length] (rounding can land on length itself).
float Repeat(float v, float length);
/// Shortest signed difference from `current` to `target` (degrees, in (-180, 180]).
float DeltaAngle(float current, float target);
/// |a - b| < max(1e-6 * max(|a|, |b|), 8 * smallest positive float).
bool Approximately(float a, float b);
/// Rounds to the nearest integer, ties to even (0.5 -> 0, 1.5 -> 2).
int RoundToInt(float v);

/// Critically damped spring toward `target`; `velocity` is carried between calls.
/// smoothTime (s) is clamped to at least 0.0001; no speed cap.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
/// As SmoothDamp, for angles in degrees: takes the shorter way round.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime);

} // namespace math
} // namespace engine
