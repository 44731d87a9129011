#pragma once
// One per level object: when the scene's first level starts, places the player at the level's
// start point and fires the level's start event.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace game {

class GameManager;
class PosRotSet;

class LevelManager : public engine::Behaviour {
public:
    engine::Handle<GameManager> gameManager;
    engine::Handle<PosRotSet> Player;
    engine::Handle<engine::Transform> pos;
    engine::EventList startEvent;

protected:
    void OnStart() override;
};

void RegisterLevelManager();

} // namespace game
