#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine::math {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegToRadD = kPi / 180.0;
constexpr double kRadToDegD = 180.0 / kPi;

// Below this cos(pitch) the yaw and roll axes coincide (gimbal lock).
constexpr double kGimbalCos = 1e-5;

Quat ToFloat(const glm::dquat& q) {
    return Quat(static_cast<float>(q.w), static_cast<float>(q.x), static_cast<float>(q.y),
                static_cast<float>(q.z));
}

glm::dquat ToDouble(const Quat& q) { return glm::dquat(q.w, q.x, q.y, q.z); }

double Dot(const Quat& a, const Quat& b) {
    return static_cast<double>(a.w) * b.w + static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
           static_cast<double>(a.z) * b.z;
}

// Degrees into [0, 360); float rounding just below 360 and -0 both read as 0.
float WrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    const float result = static_cast<float>(wrapped);
    return result >= 360.0f ? 0.0f : result + 0.0f;
}

// Shortest-arc rotation taking +z onto the unit vector f.
glm::dquat FromForward(const glm::dvec3& f) {
    if (f.z < -1.0 + 1e-9) return glm::dquat(0, 0, 1, 0); // half turn about y keeps up as up
    return glm::normalize(glm::dquat(1.0 + f.z, -f.y, f.x, 0.0));
}

} // namespace

Quat Euler(const Vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Quat Euler(float x, float y, float z) {
    const glm::dquat qx = glm::angleAxis(x * kDegToRadD, glm::dvec3(1, 0, 0));
    const glm::dquat qy = glm::angleAxis(y * kDegToRadD, glm::dvec3(0, 1, 0));
    const glm::dquat qz = glm::angleAxis(z * kDegToRadD, glm::dvec3(0, 0, 1));
    return ToFloat(qy * qx * qz);
}

Vec3 ToEuler(const Quat& q) {
    glm::dquat d = ToDouble(q);
    const double length = glm::length(d);
    if (length == 0) return Vec3(0);
    d /= length;
    const double w = d.w, x = d.x, y = d.y, z = d.z;
    const double m00 = 1 - 2 * (y * y + z * z), m01 = 2 * (x * y - w * z), m02 = 2 * (x * z + w * y);
    const double m12 = 2 * (y * z - w * x);
    const double m20 = 2 * (x * z - w * y), m21 = 2 * (y * z + w * x), m22 = 1 - 2 * (x * x + y * y);

    double pitch = 0, yaw = 0, roll = 0;
    if (std::hypot(m02, m22) < kGimbalCos) {
        // Yaw and roll turn about the same axis: keep roll at zero and put it all into yaw.
        pitch = m12 < 0 ? kPi / 2 : -kPi / 2;
        yaw = std::atan2(-m20, m00);
    } else {
        // Yaw first, then pitch and roll from the matrix with that yaw undone, which stays
        // well conditioned close to the poles.
        yaw = std::atan2(m02, m22);
        const double sy = std::sin(yaw), cy = std::cos(yaw);
        pitch = std::atan2(-m12, sy * m02 + cy * m22);
        roll = std::atan2(sy * m21 - cy * m01, cy * m00 - sy * m20);
    }
    return Vec3(WrapDegrees(pitch * kRadToDegD), WrapDegrees(yaw * kRadToDegD),
                WrapDegrees(roll * kRadToDegD));
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    const double length = glm::length(glm::dvec3(axis));
    if (length == 0) return kIdentity;
    return ToFloat(glm::angleAxis(degrees * kDegToRadD, glm::dvec3(axis) / length));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    if (Normalized(forward) == Vec3(0)) return kIdentity;
    const glm::dvec3 f = glm::normalize(glm::dvec3(forward));
    const double upLength = glm::length(glm::dvec3(up));
    const glm::dvec3 u = upLength > 0 ? glm::dvec3(up) / upLength : glm::dvec3(0);
    const glm::dvec3 right = glm::cross(u, f);
    const double rightLength = glm::length(right);
    // Forward along up leaves roll undefined: pitch straight there from +z instead.
    if (rightLength < 1e-6) return ToFloat(FromForward(f));
    const glm::dvec3 r = right / rightLength;
    return ToFloat(glm::quat_cast(glm::dmat3(r, glm::cross(f, r), f)));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    const double s = Clamp01(t);
    const glm::dquat qa = ToDouble(a);
    glm::dquat qb = ToDouble(b);
    double cosine = Dot(a, b);
    if (cosine < 0) { // q and -q are the same rotation; -q is the shorter way
        qb = -qb;
        cosine = -cosine;
    }
    double wa = 1 - s, wb = s;
    if (cosine < 0.9995) { // otherwise sin(angle) is too small to divide by; linear is exact enough
        const double angle = std::acos(cosine);
        const double sine = std::sin(angle);
        wa = std::sin((1 - s) * angle) / sine;
        wb = std::sin(s * angle) / sine;
    }
    return ToFloat(glm::normalize(qa * wa + qb * wb));
}

float Angle(const Quat& a, const Quat& b) {
    const double cosine = std::abs(Dot(a, b));
    if (cosine > 1 - 1e-6) return 0;
    return static_cast<float>(2 * std::acos(std::min(cosine, 1.0)) * kRadToDegD);
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle <= maxDegrees) return to;
    if (maxDegrees <= 0) return from; // never turns away
    return Slerp(from, to, maxDegrees / angle);
}

float Angle(const Vec3& a, const Vec3& b) {
    const glm::dvec3 da(a), db(b);
    const double denominator = std::sqrt(glm::dot(da, da) * glm::dot(db, db));
    if (denominator < 1e-15) return 0;
    const double cosine = std::clamp(glm::dot(da, db) / denominator, -1.0, 1.0);
    return static_cast<float>(std::acos(cosine) * kRadToDegD);
}

Vec3 Normalized(const Vec3& v) {
    // Length in double so huge vectors do not overflow to infinity.
    const double length = glm::length(glm::dvec3(v));
    if (length <= 0.00001) return Vec3(0);
    return Vec3(glm::dvec3(v) / length);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const glm::dvec3 delta = glm::dvec3(target) - glm::dvec3(current);
    const double distance = glm::length(delta);
    if (distance == 0 || distance <= maxDelta) return target;
    // A negative maxDelta moves away from the target.
    return Vec3(glm::dvec3(current) + delta * (maxDelta / distance));
}

float MoveTowards(float current, float target, float maxDelta) {
    const float delta = target - current;
    if (std::abs(delta) <= maxDelta) return target;
    // A negative maxDelta moves away from the target (and stays put when already there).
    const float direction = delta > 0 ? 1.0f : (delta < 0 ? -1.0f : 0.0f);
    return current + direction * maxDelta;
}

// std::lerp is exact at both ends and monotonic, so Lerp(a, b, 1) == b.
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    const float s = Clamp01(t);
    return Vec3(std::lerp(a.x, b.x, s), std::lerp(a.y, b.y, s), std::lerp(a.z, b.z, s));
}

float Lerp(float a, float b, float t) { return std::lerp(a, b, Clamp01(t)); }

float LerpUnclamped(float a, float b, float t) { return std::lerp(a, b, t); }

Color Lerp(const Color& a, const Color& b, float t) {
    const float s = Clamp01(t);
    return {std::lerp(a.r, b.r, s), std::lerp(a.g, b.g, s), std::lerp(a.b, b.b, s), std::lerp(a.a, b.a, s)};
}

float Clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

int Clamp(int v, int lo, int hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

float InverseLerp(float a, float b, float v) {
    if (a == b) return 0;
    return Clamp01((v - a) / (b - a));
}

float Repeat(float v, float length) {
    if (!(length > 0)) return 0; // an empty range has nowhere to wrap into
    // In double so large v keeps its fraction; rounding can still land on length itself.
    const double wrapped = v - std::floor(static_cast<double>(v) / length) * length;
    return Clamp(static_cast<float>(wrapped), 0.0f, length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

bool Approximately(float a, float b) {
    constexpr float kTiny = 8 * std::numeric_limits<float>::denorm_min();
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), kTiny);
}

int RoundToInt(float v) {
    if (std::isnan(v)) return 0;
    const float below = std::floor(v);
    const float fraction = v - below; // exact for every float
    float rounded = below;
    if (fraction > 0.5f || (fraction == 0.5f && std::fmod(below, 2.0f) != 0)) rounded = below + 1;
    // Saturate instead of overflowing the conversion.
    if (rounded >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (rounded < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    if (!(deltaTime > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Polynomial fit of exp(-x).
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    if ((target - current > 0.0f) == (output > target)) { // landed on or passed the target
        output = target;
        velocity = 0;
    }
    return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, deltaTime);
}

} // namespace engine::math
