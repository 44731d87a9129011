#pragma once
// Two linked parts that keep pointing at each other (a ram and its cylinder): after each frame's
// animation, and also while a scene is being edited (the scene tool runs EditStep before it
// saves). Without both parts set nothing turns.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace engine {
class World;
}

namespace game {

class kinematicHinge : public engine::Behaviour {
public:
    engine::Handle<engine::Transform> Hinge1;
    engine::Handle<engine::Transform> Hinge2;

    /// Turns each part's forward axis at the other, each with its own current up as the hint.
    void EditStep();
    /// The edit-time step of every hinge in the world, in creation order (authoring tools).
    static int EditStepAll(engine::World& world);

protected:
    void OnLateFrame() override;
};

void RegisterKinematicHinge();

} // namespace game
