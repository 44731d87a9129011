#pragma once
// The minimap: a route drawn between two transforms, a renderer that shows the view of one
// minimap camera with its highlighted items, item markers and the cameras themselves.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace packages::minimap {

/// A route between a start and a destination. While shown it follows both ends every frame.
/// Routes here are straight lines between the two ends (no street graph yet).
class MinimapRoute : public engine::Behaviour {
public:
    engine::Handle<engine::Transform> start;
    engine::Handle<engine::Transform> destination;
    engine::Color color{0.2f, 0.6f, 1.0f, 1.0f};

    /// Starts calculating and showing the route between `start` and `destination`.
    void StartRoute();
    /// Stops calculating and hides the route.
    void StopRoute();
    bool IsShowing() const { return showing_; }
    /// The route's points, start first (world, m); empty while hidden or when an end is missing.
    const std::vector<engine::Vec3>& Points() const { return points_; }
    /// Length of the route (m).
    float Length() const;

protected:
    void OnLateFrame() override;

private:
    void Recalculate();
    bool showing_ = false;
    std::vector<engine::Vec3> points_;
};

/// A camera looking down on the town for the minimap, carried by the walker and by each car.
class MinimapCamera : public engine::Behaviour {
public:
    /// Height above its object (m) and half the width of the area shown (m).
    float height = 60.0f;
    float halfWidth = 40.0f;
};

/// A marker of an object on the minimap.
class MinimapItem : public engine::Behaviour {
public:
    engine::Color color = engine::Color::White();
    /// Size on the map (m).
    float size = 3.0f;
};

/// Draws the minimap from one minimap camera, with the items it has been asked to highlight.
class MinimapRenderer : public engine::Behaviour {
public:
    engine::Handle<MinimapCamera> cameraToShow;
    std::vector<engine::Handle<MinimapItem>> highlightedItems;

    /// Adds an item to the highlighted ones (once).
    void AddHighlightedItem(MinimapItem& item);
};

void RegisterMinimapTypes();

} // namespace packages::minimap
