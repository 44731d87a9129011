/*
 * Computes where UI objects lie on the screen and which one a pointer reaches. LayoutScreen walks
 * the hierarchy downward, handing each rect to the children, and its list order is both the
 * drawing order and, read backwards, the order of pointer tests. ScreenRect gets a single object's
 * rect by climbing its parents instead, so both paths must apply the same placing rule.
 */
#include "engine/ui/Layout.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

namespace engine {

// On a 1920×1080 screen at scale 1.5, the default layout has both anchors at (960, 540) and a full
// size of (150, 45), so the rect runs from (885, 517.5) to (1035, 562.5). Anchors stretched over a
// 200-pixel parent with size -20 at scale 1 leave 180 pixels, 10 in from each side.
Rect RectLayout::Place(const Rect& parent, float scale) const {
    Vec2 parentSize = parent.Size();
    Vec2 aMin = parent.min + anchorMin * parentSize;
    Vec2 aMax = parent.min + anchorMax * parentSize;
    Vec2 span = aMax - aMin;
    Vec2 fullSize = span + size * scale;
    Vec2 pivotAt = aMin + span * pivot + position * scale;
    Rect r;
    r.min = pivotAt - fullSize * pivot;
    r.max = r.min + fullSize;
    return r;
}

// Only the height counts: 1080 gives 1.5. A height of zero or less falls back to 1.
float UiScale(const Vec2& screenSize) { return screenSize.y > 0 ? screenSize.y / kReferenceHeight : 1.0f; }

// Unlike the walk, this takes no notice of whether objects are active.
Rect ScreenRect(const GameObject& object, const Vec2& screenSize) {
    const Transform* parent = object.GetTransform().Parent();
    Rect outer = parent ? ScreenRect(parent->GetGameObject(), screenSize) : Rect{{0, 0}, screenSize};
    const RectLayout* layout = object.GetComponent<RectLayout>();
    return layout ? layout->Place(outer, UiScale(screenSize)) : outer;
}

namespace {

void Walk(GameObject& g, const Rect& parentRect, float scale, std::vector<UiElement>& out) {
    // Leaving here skips the whole subtree.
    if (!g.ActiveInHierarchy()) return;
    Rect rect = parentRect;
    if (const RectLayout* layout = g.GetComponent<RectLayout>()) {
        rect = layout->Place(parentRect, scale);
        out.push_back({&g, rect});
    }
    for (Transform* child : g.GetTransform().Children())
        Walk(child->GetGameObject(), rect, scale, out);
}

template <class T>
T* Enabled(const GameObject& g) {
    for (T* c : g.GetComponents<T>())
        if (c->IsEnabled()) return c;
    return nullptr;
}

} // namespace

std::vector<UiElement> LayoutScreen(const World& world, const Vec2& screenSize) {
    std::vector<UiElement> out;
    Rect screen{{0, 0}, screenSize};
    float scale = UiScale(screenSize);
    for (GameObject* root : world.RootObjects())
        Walk(*root, screen, scale, out);
    return out;
}

PointerTarget FindPointerTarget(const std::vector<UiElement>& elements, const Vec2& point) {
    PointerTarget target;
    // Backwards, because later elements are drawn on top.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        const GameObject& g = *it->object;
        if (!it->rect.Contains(point)) continue;
        // An element that shows nothing lets the point through to those beneath it.
        if (!Enabled<Image>(g) && !Enabled<Label>(g) && !Enabled<Button>(g) && !Enabled<InputField>(g))
            continue;
        target.hit = it->object;
        break;
    }
    // Climbs from the hit object itself, so a label inside a button yields the button. Ancestors'
    // rects are not tested, and the climb stops at the first match, so at most one of button and
    // inputField is set; Button wins when one object has both.
    for (const Transform* t = target.hit ? &target.hit->GetTransform() : nullptr; t; t = t->Parent()) {
        GameObject& g = t->GetGameObject();
        if ((target.button = Enabled<Button>(g))) break;
        if ((target.inputField = Enabled<InputField>(g))) break;
    }
    return target;
}

void RegisterLayoutTypes() {
    TypeRegistry::Instance()
        .AddComponent<RectLayout, Component>("RectLayout")
        .Field("anchorMin", &RectLayout::anchorMin)
        .Field("anchorMax", &RectLayout::anchorMax)
        .Field("position", &RectLayout::position)
        .Field("size", &RectLayout::size)
        .Field("pivot", &RectLayout::pivot);
}

} // namespace engine
