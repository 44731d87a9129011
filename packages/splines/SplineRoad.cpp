/*
 * Turns control points into a curve that can be walked at even speed. Curve works in local space
 * by segment number, where equal steps cover unequal lengths, so Refresh samples it into a table
 * of world points and running lengths. ParamAt reads that table to turn a length fraction into a
 * curve parameter for Evaluate and Direction, and Project searches it for the nearest point. Const
 * calls may rebuild the table, so they must not run at the same time on one road.
 */
#include "packages/splines/SplineRoad.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace packages::splines {

using engine::Vec3;

namespace {

// Samples per segment for the length table: the polyline through them is within a few
// millimetres of the curve for town-sized segments.
constexpr int kSamplesPerSegment = 24;

} // namespace

void SplineRoad::SetPoints(std::vector<Vec3> local) {
    points = std::move(local);
    dirty_ = true;
}

Vec3 SplineRoad::GetPoint(int index) const { return GetTransform().TransformPoint(points.at(index)); }

Vec3 SplineRoad::Curve(double param) const {
    const int n = PointCount();
    if (n == 0) return {0, 0, 0};
    if (n == 1) return points[0];
    const int segments = closed ? n : n - 1;
    // The end of the road belongs to the last segment: with 4 open points there are 3 segments,
    // and 3.0 gives segment 2 with u = 1, which is the fourth point.
    int i = std::clamp(static_cast<int>(std::floor(param)), 0, segments - 1);
    float u = static_cast<float>(param - i);
    auto at = [&](int k) -> Vec3 {
        // The remainder of a negative number is negative in C++, hence the second step: for k = -1
        // and n = 4 it turns -1 into 3, the last point.
        if (closed) return points[static_cast<std::size_t>(((k % n) + n) % n)];
        // Open ends: mirror the neighbour so that the curve leaves the end point straight.
        if (k < 0) return points[0] * 2.0f - points[1];
        if (k >= n)
            return points[static_cast<std::size_t>(n - 1)] * 2.0f - points[static_cast<std::size_t>(n - 2)];
        return points[static_cast<std::size_t>(k)];
    };
    Vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    float u2 = u * u, u3 = u2 * u;
    // At u = 0 this reduces to p1 and at u = 1 to p2, so neighbouring segments meet at the control
    // points; p0 and p3 shape only the bend between them.
    return 0.5f * ((2.0f * p1) + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

void SplineRoad::Refresh() const {
    // The table holds world points and lengths, so moving or scaling the object makes it stale
    // just as new control points do.
    const std::uint64_t version = GetTransform().Version();
    if (!dirty_ && version == tableVersion_) return;
    table_.clear();
    const int n = PointCount();
    const int segments = n < 2 ? 0 : (closed ? n : n - 1);
    const int count = segments * kSamplesPerSegment;
    table_.reserve(static_cast<std::size_t>(count + 1));
    double length = 0;
    // The end is included, so 3 segments give 72 steps and 73 samples.
    for (int k = 0; k <= count; ++k) {
        double param = static_cast<double>(k) / kSamplesPerSegment;
        Vec3 p = GetTransform().TransformPoint(Curve(param));
        if (!table_.empty()) length += glm::length(p - table_.back().point);
        table_.push_back({param, length, p});
    }
    if (table_.empty() && n == 1) table_.push_back({0, 0, GetPoint(0)});
    tableVersion_ = version;
    dirty_ = false;
}

float SplineRoad::Length() const {
    Refresh();
    return table_.empty() ? 0.0f : static_cast<float>(table_.back().length);
}

double SplineRoad::ParamAt(double fraction) const {
    Refresh();
    if (table_.size() < 2) return 0;
    // On a 100 m road, 0.5 asks for 50 m; between samples at 48 m and 52 m the result lies halfway
    // between their parameters.
    double s = std::clamp(fraction, 0.0, 1.0) * table_.back().length;
    auto it = std::lower_bound(table_.begin(), table_.end(), s,
                               [](const Sample& a, double v) { return a.length < v; });
    if (it == table_.begin()) return 0;
    if (it == table_.end()) return table_.back().param;
    const Sample& b = *it;
    const Sample& a = *(it - 1);
    double span = b.length - a.length;
    double t = span > 0 ? (s - a.length) / span : 0;
    return a.param + (b.param - a.param) * t;
}

Vec3 SplineRoad::Evaluate(double fraction) const {
    Refresh();
    if (table_.empty()) return GetTransform().Position();
    // The table supplies just the parameter; the point comes from the curve itself, not from the
    // straight line between samples.
    return GetTransform().TransformPoint(Curve(ParamAt(fraction)));
}

Vec3 SplineRoad::Direction(double fraction) const {
    if (PointCount() < 2) return {0, 0, 0};
    // A small step along the curve in both directions, clamped to the road.
    double param = ParamAt(fraction);
    const int segments = closed ? PointCount() : PointCount() - 1;
    // At the start this measures from 0 to 0.001, a one-sided step, so the ends have a direction
    // too.
    double lo = std::max(0.0, param - 1e-3), hi = std::min(static_cast<double>(segments), param + 1e-3);
    Vec3 d = GetTransform().TransformPoint(Curve(hi)) - GetTransform().TransformPoint(Curve(lo));
    return engine::math::Normalized(d);
}

double SplineRoad::Project(const Vec3& world, double from, double to) const {
    Refresh();
    if (table_.size() < 2) return 0;
    const double total = table_.back().length;
    if (total <= 0) return 0;
    from = std::clamp(from, 0.0, 1.0);
    // An upper bound below the lower one is raised to it, which narrows the search to a single
    // fraction.
    to = std::clamp(to, from, 1.0);
    double bestFraction = from;
    float best = engine::math::kMaxFloat;
    for (std::size_t k = 0; k + 1 < table_.size(); ++k) {
        const Sample& a = table_[k];
        const Sample& b = table_[k + 1];
        // Drops stretches wholly outside the range; one that straddles a bound is still measured,
        // which is why the result is clamped at the end.
        if (b.length / total < from || a.length / total > to) continue;
        Vec3 ab = b.point - a.point;
        float len2 = glm::dot(ab, ab);
        // Position of the nearest point on the stretch, from 0 at a to 1 at b. Two samples at the
        // same place would divide by zero, so a is taken.
        float t = len2 > 0 ? std::clamp(glm::dot(world - a.point, ab) / len2, 0.0f, 1.0f) : 0.0f;
        float d = glm::length(world - (a.point + ab * t));
        // On a tie the earlier stretch wins, so the smaller fraction is returned.
        if (d < best) {
            best = d;
            bestFraction = (a.length + (b.length - a.length) * t) / total;
        }
    }
    return std::clamp(bestFraction, from, to);
}

double SplineRoad::Travel(double fraction, double distance) const {
    double total = Length();
    // A road without length can't turn metres into a fraction.
    if (total <= 0) return fraction;
    double f = fraction + distance / total;
    if (closed) {
        // Wraps both ways: 1.2 becomes 0.2, and -0.2 becomes 0.8.
        f -= std::floor(f);
        return f;
    }
    return std::clamp(f, 0.0, 1.0);
}

} // namespace packages::splines
