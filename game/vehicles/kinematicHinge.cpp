/*
 * Aims two transforms at each other, through one shared step that late frames and the editing
 * tools both run.
 */
#include "game/vehicles/kinematicHinge.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace game {

void kinematicHinge::EditStep() {
    if (!Hinge1 || !Hinge2) return;
    Hinge1->LookAt(Hinge2->Position(), Hinge1->Up());
    // The positions are read again here, after the first part has turned.
    Hinge2->LookAt(Hinge1->Position(), Hinge2->Up());
}

void kinematicHinge::OnLateFrame() { EditStep(); }

int kinematicHinge::EditStepAll(engine::World& world) {
    int count = 0;
    for (engine::GameObject* g : world.Objects())
        for (const auto& c : g->Components())
            if (auto* hinge = dynamic_cast<kinematicHinge*>(c.get())) {
                hinge->EditStep();
                // Counts every hinge found, also one with an unset part, for which `EditStep`
                // turned nothing.
                ++count;
            }
    return count;
}

void RegisterKinematicHinge() {
    engine::TypeRegistry::Instance()
        .AddComponent<kinematicHinge, engine::Behaviour>("kinematicHinge")
        .Field("Hinge1", &kinematicHinge::Hinge1)
        .Field("Hinge2", &kinematicHinge::Hinge2);
}

} // namespace game
