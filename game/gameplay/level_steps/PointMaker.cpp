/*
 * Swaps box-named objects under this one for empty points. All boxes are gathered before anything
 * is created or destroyed, so the tree is not changed while it is being walked. The second pass
 * then skips boxes nested in other boxes and replaces the rest.
 */
#include "game/gameplay/level_steps/PointMaker.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace game {

bool NamesABox(const std::string& name) {
    std::string lower(name);
    // std::tolower is undefined for negative values, which a plain char may hold, hence the
    // unsigned char parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("box") != std::string::npos;
}

namespace {

// Depth first, parents before their children, inactive objects included.
void CollectBoxes(engine::Transform& parent, std::vector<engine::Handle<engine::GameObject>>& out) {
    for (engine::Transform* child : parent.Children()) {
        if (NamesABox(child->GetGameObject().name)) out.emplace_back(&child->GetGameObject());
        CollectBoxes(*child, out);
    }
}

} // namespace

int PointMaker::ReplaceBoxesWithPoints(Removal removal) {
    std::vector<engine::Handle<engine::GameObject>> boxes;
    CollectBoxes(GetTransform(), boxes);
    // Membership set for the nesting test below.
    std::unordered_set<const engine::GameObject*> collected;
    for (auto& b : boxes)
        collected.insert(b.Get());

    engine::World& world = GetGameObject().GetWorld();
    int made = 0;
    for (auto& handle : boxes) {
        engine::GameObject* box = handle.Get();
        if (!box) continue; // went with an outer box at once
        bool inner = false;
        // With EndOfFrame removal an outer box may still exist here, so nesting is found by
        // walking up to this object. For BoxA/Lid/box2, the walk from box2 passes Lid and meets
        // BoxA, so only BoxA gets a point.
        for (engine::Transform* up = box->GetTransform().Parent(); up && up != &GetTransform();
             up = up->Parent())
            inner = inner || collected.count(&up->GetGameObject()) > 0;
        if (inner) continue;

        engine::Transform& boxTransform = box->GetTransform();
        engine::Transform* parent = boxTransform.Parent();
        engine::GameObject& point = world.CreateObject(box->name + "_point");
        point.GetTransform().SetParent(parent, true);
        point.GetTransform().SetPositionAndRotation(boxTransform.Position(), boxTransform.Rotation());
        // Read while the box still exists, so the point takes over its place among the siblings.
        if (parent) point.GetTransform().SetSiblingIndex(boxTransform.GetSiblingIndex());
        ++made;
        if (removal == Removal::AtOnce)
            world.DestroyImmediate(*box);
        else
            world.Destroy(*box);
    }
    return made;
}

} // namespace game
