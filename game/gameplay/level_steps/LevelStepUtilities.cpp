/*
 * Enters the level-step helper components in the type registry, tying each name to a component
 * type with its fields and callable methods.
 */
#include "game/gameplay/level_steps/LevelStepUtilities.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/level_steps/ConsistentData.h"
#include "game/gameplay/level_steps/EventPasser.h"
#include "game/gameplay/level_steps/LookAt.h"
#include "game/gameplay/level_steps/PointMaker.h"
#include "packages/minimap/Minimap.h"

namespace game {

void RegisterLevelStepUtilities() {
    auto& r = engine::TypeRegistry::Instance();
    // The registry gets these strings, not the C++ identifiers, so data that refers to a member by
    // name depends on the string staying the same.
    r.AddComponent<EventPasser, engine::Behaviour>("EventPasser")
        .Field("interactButton", &EventPasser::interactButton)
        .Field("eventstoPass", &EventPasser::eventstoPass)
        .Method("PassEvents", &EventPasser::PassEvents);
    r.AddComponent<animationBasics, engine::Behaviour>("animationBasics")
        .Field("animationEndEvent", &animationBasics::animationEndEvent)
        .Method("turnOff", &animationBasics::turnOff)
        .Method("callEvent", &animationBasics::callEvent);
    r.AddComponent<FadeEvent, engine::Behaviour>("FadeEvent")
        .Field("Fade", &FadeEvent::Fade)
        .Field("duringFade", &FadeEvent::duringFade)
        .Method("PassEvents", &FadeEvent::PassEvents);
    r.AddComponent<LookAt, engine::Behaviour>("LookAt").Field("Manager", &LookAt::Manager);
    r.AddComponent<rotator, engine::Behaviour>("rotator").Field("angles", &rotator::angles);
    r.AddComponent<ConsistentData, engine::Behaviour>("ConsistentData").Field("Map", &ConsistentData::Map);
    // No fields to set: the map is reached through ConsistentData::Instance, which must be
    // registered before a MapIdentifier is enabled.
    r.AddComponent<MapIdentifier, engine::Behaviour>("MapIdentifier");
    // PointMaker has two overloads of this name, so the cast picks the one without arguments,
    // which removes boxes at the end of the frame.
    r.AddComponent<PointMaker, engine::Behaviour>("PointMaker")
        .Method("ReplaceBoxesWithPoints",
                static_cast<void (PointMaker::*)()>(&PointMaker::ReplaceBoxesWithPoints));
}

} // namespace game
