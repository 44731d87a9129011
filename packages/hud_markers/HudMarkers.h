#pragma once
// On-screen markers: scene objects carry a marker; the marker system knows the player it
// measures from and the camera it projects through. The window draws what it reports.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace engine {
class Camera;
}

namespace packages::hud_markers {

/// A marker on its object (scene data).
class HudMarker : public engine::Behaviour {
public:
    std::string label;
    engine::Color color = engine::Color::White();
    /// Show the distance to the player under the marker.
    bool showDistance = true;
    /// Hidden farther than this from the player (m); 0 shows it at any distance.
    float maxDistance = 0;
};

class MarkerSystem : public engine::Behaviour {
public:
    /// What distances are measured from (the walker or the driven car).
    engine::Handle<engine::Transform> playerController;
    /// What markers are projected through.
    engine::Handle<engine::Camera> playerCamera;

    /// Active and enabled markers of the world, in creation order.
    std::vector<HudMarker*> Markers() const;
    /// From the player controller to the marker (m).
    float DistanceTo(const HudMarker& marker) const;
    /// Within its distance and in front of the player camera.
    bool IsShown(const HudMarker& marker) const;
};

/// Registers the marker system and the marker for scene files.
void RegisterHudMarkerTypes();

} // namespace packages::hud_markers
