#pragma once
// The packed box lying in the world: using it picks it up.

#include "engine/core/Component.h"
#include "game/shared/iInteraction.h"

namespace game {

class DeliverBox : public engine::Behaviour, public iInteraction {
public:
    /// Hands the box's own object to GameManager.HoldBoxInHand.
    void Interact() override;
};

void RegisterDeliverBox();

} // namespace game
