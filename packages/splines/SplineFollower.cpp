/*
 * Moves an object along a road by keeping a fraction of the road's length and turning it into a
 * position and a facing. OnFrame advances the fraction through the road's Travel, and Place then
 * applies it; SetPercent skips the travel and places at once. Without a road the object is left
 * alone.
 */
#include "packages/splines/SplineFollower.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace packages::splines {

void SplineFollower::SetSpline(SplineRoad* road) {
    spline = road;
    // Updates just the fraction; the object moves onto the road at the next Place.
    if (road) percent_ = road->Project(GetTransform().Position());
}

void SplineFollower::SetPercent(double fraction) {
    percent_ = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
    Place();
}

void SplineFollower::OnFrame() {
    if (!follow) return;
    SplineRoad* road = spline.Get();
    if (!road) return;
    double step = static_cast<double>(followSpeed) * engine::Time::DeltaTime();
    // At 5 m/s a frame of 0.02 s gives 0.1 m, which on a 50 m road adds 0.002, or takes it off
    // when going backward.
    percent_ = road->Travel(percent_, direction == Direction::Forward ? step : -step);
    Place();
}

void SplineFollower::Place() {
    SplineRoad* road = spline.Get();
    if (!road) return;
    engine::Vec3 along = road->Direction(percent_);
    if (direction == Direction::Backward) along = -along;
    engine::Transform& t = GetTransform();
    // A degenerate road has no direction to face, so the object is moved and keeps its rotation.
    if (along == engine::Vec3{0, 0, 0})
        t.SetPosition(road->Evaluate(percent_));
    else
        t.SetPositionAndRotation(road->Evaluate(percent_), engine::math::LookRotation(along));
}

void RegisterSplineTypes() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddComponent<SplineRoad, engine::Behaviour>("SplineRoad")
        .Field("points", &SplineRoad::points)
        .Field("closed", &SplineRoad::closed);
    r.AddEnum<SplineFollower::Direction>("SplineDirection", {{"Forward", 0}, {"Backward", 1}});
    r.AddComponent<SplineFollower, engine::Behaviour>("SplineFollower")
        .Field("spline", &SplineFollower::spline)
        .Field("followSpeed", &SplineFollower::followSpeed)
        .Field("direction", &SplineFollower::direction)
        .Field("follow", &SplineFollower::follow);
}

} // namespace packages::splines
