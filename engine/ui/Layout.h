#pragma once
// Anchored rects for UI widgets. Screen coordinates are pixels from the top-left corner, y
// downward. A RectLayout places its object's rect inside its parent's rect (an object without
// one passes its parent's rect on; a root's parent rect is the whole screen):
//   anchors   = parent.min + anchorMin..anchorMax × parent size   (0..1 of the parent rect)
//   size      = anchors' span + size × scale                      (the full size when anchors meet)
//   pivot at  = anchors.min + anchors' span × pivot + position × scale
//   rect.min  = pivot at − size × pivot
// Offsets and sizes are in reference pixels: scale = screen height / 720, so the HUD keeps its
// proportions at any window size.

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Button;
class GameObject;
class InputField;
class World;

/// Screen height (pixels) at which reference pixels are screen pixels.
inline constexpr float kReferenceHeight = 720.0f;

/// An axis-aligned screen rect (pixels, y downward).
struct Rect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};

    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    /// Inside or on the edge.
    bool Contains(const Vec2& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

class RectLayout : public Component {
public:
    /// Corners of the anchor area as fractions of the parent rect ((0, 0) = top-left).
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// Offset of the pivot from its place in the anchor area (reference pixels, y downward).
    Vec2 position{0, 0};
    /// Added to the anchor area's size (reference pixels): the full size when the anchors meet,
    /// a margin (negative) when they stretch.
    Vec2 size{100, 30};
    /// The point of the rect that `position` places, as fractions of the rect ((0.5, 0.5) = centre).
    Vec2 pivot{0.5f, 0.5f};

    /// This rect inside `parent` at a UI scale (screen pixels per reference pixel).
    Rect Place(const Rect& parent, float scale) const;
};

/// Screen pixels per reference pixel for a screen of this size.
float UiScale(const Vec2& screenSize);

/// The screen rect of an object: its RectLayout placed in its parent's rect, recursively. An
/// object without a RectLayout has its parent's rect (a root: the whole screen).
Rect ScreenRect(const GameObject& object, const Vec2& screenSize);

/// An object with a RectLayout that is active in hierarchy, and where it is on the screen.
struct UiElement {
    GameObject* object;
    Rect rect;
};
/// Every active object with a RectLayout, in drawing order: roots in creation order, each
/// object before its children, children in sibling order (later ones on top).
std::vector<UiElement> LayoutScreen(const World& world, const Vec2& screenSize);

/// What a pointer at a screen point reaches: the topmost element whose rect holds the point and
/// that shows something (an enabled Image, Label, Button or InputField), then the nearest
/// Button or InputField at or above it. A non-interactable button still catches the point.
struct PointerTarget {
    GameObject* hit = nullptr;
    Button* button = nullptr;
    InputField* inputField = nullptr;
};
PointerTarget FindPointerTarget(const std::vector<UiElement>& elements, const Vec2& point);

/// Registers RectLayout for scene files.
void RegisterLayoutTypes();

} // namespace engine
