/*
 * Keeps a route's points in step with its two ends and holds the renderer's highlighted items.
 * StartRoute turns the route on and computes it at once, the late frame step computes it again
 * while it shows, and StopRoute empties it. Recalculate is the one place that fills the points.
 */
#include "packages/minimap/Minimap.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"

namespace packages::minimap {

void MinimapRoute::StartRoute() {
    // Set first, because Recalculate leaves the route empty while this is false.
    showing_ = true;
    Recalculate();
}

void MinimapRoute::StopRoute() {
    showing_ = false;
    points_.clear();
}

void MinimapRoute::Recalculate() {
    // Clearing before the checks drops the old line as soon as an end goes missing.
    points_.clear();
    if (!showing_ || !start || !destination) return;
    points_.push_back(start->Position());
    points_.push_back(destination->Position());
}

float MinimapRoute::Length() const {
    float total = 0;
    // Starting at 1 gives 0 for an empty route; points (0, 0, 0) and (3, 0, 4) give 5.
    for (std::size_t i = 1; i < points_.size(); ++i)
        total += glm::length(points_[i] - points_[i - 1]);
    return total;
}

void MinimapRoute::OnLateFrame() {
    // Both ends move (the player drives); the route follows them.
    if (showing_) Recalculate();
}

void MinimapRenderer::AddHighlightedItem(MinimapItem& item) {
    engine::Handle<MinimapItem> h(item);
    // Handles are compared, so adding the same item twice leaves one entry.
    if (std::find(highlightedItems.begin(), highlightedItems.end(), h) == highlightedItems.end())
        highlightedItems.push_back(h);
}

void RegisterMinimapTypes() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddComponent<MinimapRoute, engine::Behaviour>("MinimapRoute")
        .Field("start", &MinimapRoute::start)
        .Field("destination", &MinimapRoute::destination)
        .Field("color", &MinimapRoute::color)
        .Method("StartRoute", &MinimapRoute::StartRoute)
        .Method("StopRoute", &MinimapRoute::StopRoute);
    r.AddComponent<MinimapCamera, engine::Behaviour>("MinimapCamera")
        .Field("height", &MinimapCamera::height)
        .Field("halfWidth", &MinimapCamera::halfWidth);
    r.AddComponent<MinimapItem, engine::Behaviour>("MinimapItem")
        .Field("color", &MinimapItem::color)
        .Field("size", &MinimapItem::size);
    r.AddComponent<MinimapRenderer, engine::Behaviour>("MinimapRenderer")
        .Field("cameraToShow", &MinimapRenderer::cameraToShow)
        .Field("highlightedItems", &MinimapRenderer::highlightedItems);
}

} // namespace packages::minimap
