#pragma once
// Spline roads: a smooth curve through control points (Catmull-Rom), open or closed, measured
// by arc length. Fractions run from 0 (the first point) to 1 (the last point, or back at the
// first on a closed road) and are spread evenly along the length.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace packages::splines {

class SplineRoad : public engine::Behaviour {
public:
    /// Control points in the object's local space (m). After changing them in code call
    /// SetPoints, so that the length table is measured again.
    std::vector<engine::Vec3> points;
    /// A closed road runs from its last point back to its first.
    bool closed = false;

    void SetPoints(std::vector<engine::Vec3> local);
    int PointCount() const { return static_cast<int>(points.size()); }
    /// Control point `index` in world space (m).
    engine::Vec3 GetPoint(int index) const;

    /// Length along the road (m).
    float Length() const;
    /// World point at a fraction (clamped to 0..1).
    engine::Vec3 Evaluate(double fraction) const;
    /// Unit direction of travel at a fraction (toward rising fractions); zero on a degenerate road.
    engine::Vec3 Direction(double fraction) const;
    /// Fraction of the road point nearest to `world`, searched between `from` and `to`.
    double Project(const engine::Vec3& world, double from = 0.0, double to = 1.0) const;
    /// Fraction reached after `distance` metres from `fraction` (negative: backward); a closed
    /// road wraps around, an open one stops at its ends.
    double Travel(double fraction, double distance) const;

private:
    struct Sample {
        double param;  // segment index + position within it (0..1)
        double length; // arc length from the start (m)
        engine::Vec3 point;
    };
    void Refresh() const;
    engine::Vec3 Curve(double param) const; // local space
    double ParamAt(double fraction) const;
    double FractionAtParam(double param) const;

    mutable std::vector<Sample> table_;
    mutable std::uint64_t tableVersion_ = ~0ull;
    mutable bool dirty_ = true;
};

} // namespace packages::splines
