/*
 * Finds the markers of the world and decides whether a given one is to be shown. Markers walks the
 * world's objects on each call and keeps no list, while IsShown judges a single marker by its
 * state, its distance and its side of the camera.
 */
#include "packages/hud_markers/HudMarkers.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace packages::hud_markers {

std::vector<HudMarker*> MarkerSystem::Markers() const {
    std::vector<HudMarker*> out;
    for (engine::GameObject* g : GetGameObject().GetWorld().Objects()) {
        if (!g->ActiveInHierarchy()) continue;
        for (HudMarker* m : g->GetComponents<HudMarker>())
            if (m->IsEnabled()) out.push_back(m);
    }
    return out;
}

// Needs playerController to be set; IsShown comes here only for markers with a distance limit.
float MarkerSystem::DistanceTo(const HudMarker& marker) const {
    return glm::length(marker.GetTransform().Position() - playerController->Position());
}

bool MarkerSystem::IsShown(const HudMarker& marker) const {
    if (!marker.IsActiveAndEnabled()) return false;
    if (marker.maxDistance > 0 && DistanceTo(marker) > marker.maxDistance) return false;
    const engine::Transform& eye = playerCamera->GetTransform();
    // A positive dot product means the marker lies on the forward side of the eye: 5 m ahead and
    // 20 m aside gives 5 and passes, so a marker beyond the screen's edge can still count as
    // shown.
    return glm::dot(marker.GetTransform().Position() - eye.Position(), eye.Forward()) > 0;
}

void RegisterHudMarkerTypes() {
    auto& r = engine::TypeRegistry::Instance();
    r.AddComponent<HudMarker, engine::Behaviour>("HudMarker")
        .Field("label", &HudMarker::label)
        .Field("color", &HudMarker::color)
        .Field("showDistance", &HudMarker::showDistance)
        .Field("maxDistance", &HudMarker::maxDistance);
    r.AddComponent<MarkerSystem, engine::Behaviour>("MarkerSystem")
        .Field("playerController", &MarkerSystem::playerController)
        .Field("playerCamera", &MarkerSystem::playerCamera);
}

} // namespace packages::hud_markers
