#pragma once
// The office computer: opens the orders panel.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/shared/iInteraction.h"

namespace game {

class PC : public engine::Behaviour, public iInteraction {
public:
    /// The computer's own marker, hidden at the first use.
    engine::Handle<engine::GameObject> Hud;

    void Interact() override;
};

void RegisterPC();

} // namespace game
