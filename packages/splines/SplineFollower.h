#pragma once
// Carries its object along a spline road each frame while `follow` is on, facing the way it
// travels. The road and the fraction are set from code; speed and direction are settings.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "packages/splines/SplineRoad.h"

namespace packages::splines {

class SplineFollower : public engine::Behaviour {
public:
    enum class Direction { Forward = 0, Backward = 1 };

    /// The road followed; set it through SetSpline.
    engine::Handle<SplineRoad> spline;
    /// Speed along the road (m/s).
    float followSpeed = 5.0f;
    /// Forward travels toward rising fractions.
    Direction direction = Direction::Forward;
    /// While on, the follower moves its object each frame.
    bool follow = true;

    /// Assigns a road; the follower carries on from the road point nearest its object.
    void SetSpline(SplineRoad* road);
    /// Current fraction (0..1).
    double Percent() const { return percent_; }
    /// Places the object at a fraction of its road at once.
    void SetPercent(double fraction);

protected:
    void OnFrame() override;

private:
    void Place();
    double percent_ = 0.0;
};

void RegisterSplineTypes();

} // namespace packages::splines
