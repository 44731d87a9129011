#pragma once
// What the app adds to a frame beyond the engine's own components: highlights, lines on the
// ground and the minimap (the app gathers them from the packages, which the engine cannot see).

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/ui/Layout.h"

namespace engine {

class GameObject;

/// A highlight around every MeshRenderer at or under an object.
struct OutlineRequest {
    Handle<GameObject> object;
    Color color{1, 0.85f, 0.2f, 1};
    float width = 4.0f; ///< (pixels)
};

/// A polyline laid on the ground (a route).
struct PathLine {
    std::vector<Vec3> points; ///< world (m)
    Color color{0.2f, 0.6f, 1.0f, 1.0f};
    float width = 1.0f; ///< (m)
};

/// A top-down map around a point, with routes and markers drawn over it.
struct MinimapView {
    Vec3 center{0, 0, 0};    ///< world point at the middle of the map (m)
    float height = 60.0f;    ///< eye height above the centre (m)
    float halfWidth = 40.0f; ///< half the width of the area shown (m)
    struct Item {
        Vec3 position;
        Color color;
        float size; ///< (m)
    };
    std::vector<Item> items;
    /// Where on the screen; none = the top-right corner.
    std::optional<Rect> rect;
};

/// A marker over a point of the world, drawn on the HUD where the camera sees the point.
struct WorldMarker {
    Vec3 position; ///< world (m)
    std::string label;
    Color color = Color::White();
    /// Distance written under the marker (m); below 0 writes none.
    float distance = -1;
};

struct FrameExtras {
    std::vector<OutlineRequest> outlines;
    std::vector<WorldMarker> markers;
    std::vector<PathLine> paths;
    std::optional<MinimapView> minimap;
};

} // namespace engine
