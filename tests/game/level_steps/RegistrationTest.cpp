// Scene files can name every level-step type with its fields and scene-bindable operations,
// letter for letter, and the hub's day-and-night extension.

#include <gtest/gtest.h>

#include "engine/core/TypeRegistry.h"
#include "game/GameTypes.h"

namespace {

// Looks up a table of type names, fields and methods in the type registry, once
// game::RegisterGameTypes has filled it. A row with empty lists, such as SignBoard, still has to
// be found and be creatable. Registration is then run a second time to prove that repeating it
// does not pile up duplicate field entries, and a plain record name is looked up last.
TEST(LevelStepRegistration, EveryTypeFieldAndOperationCanBeNamedInASceneFile) {
    struct Case {
        const char* type;
        std::vector<const char*> fields;
        std::vector<const char*> methods;
    };
    const Case cases[] = {
        {"Door", {"manager", "forwardRef", "anim"}, {"OpenDoor"}},
        {"GarageDoor", {"Openangle", "duration", "garageAudio", "HUD"}, {"Interact"}},
        {"SignBoard", {}, {}},
        {"ActionTrigger",
         {"triggerTag", "onEnterEvent", "onExitEvent", "dontDetect"},
         {"setDetectionOn", "setDetectionOff"}},
        {"DelayTrigger", {"delay", "onDelay"}, {"CallDelayEvent"}},
        {"stateTrigger", {"onEnableDelay", "onEnableEvent", "onDisableEvent"}, {}},
        {"StayTrigger", {"tagName", "waitTime", "onWaitComplete", "fillImageParent", "fillImage"}, {}},
        {"StayTriggerTasks", {"tagname", "totalItems", "onComplete"}, {}},
        {"TaskCounter", {"totalTasks", "onTaskDone"}, {"TaskDone"}},
        {"TaskTrigger", {"TagName", "NegativeTag", "HintText", "onTagEnter", "parkPoint"}, {}},
        {"SkyboxTransition",
         {"morningSky", "nightSky", "transitionDuration", "dayExposure", "nightExposure", "dayAmbientColor",
          "nightAmbientColor"},
         {"MakeDay", "MakeNight"}},
        {"GameManager",
         {"weatherHandler", "rainEffect", "navsystem", "parkingDuration"},
         {"MakeDay", "MakeNight", "MakeRain", "NextLevel", "EnterVehicle"}},
        {"CameraHandler",
         {"orbitalFollow", "horizontalSpeed", "verticalSpeed", "swipeDuration"},
         {"CheckSwipeStatus"}},
        {"OrbitalFollow", {"followTarget", "targetOffset", "radius", "horizontalAxis", "verticalAxis"}, {}},
        {"RainEffect", {"drops", "color", "speed", "length", "slant", "gloom"}, {}},
    };
    // Registration comes before the first lookup, since Find would have nothing of the game's to
    // return.
    game::RegisterGameTypes();
    const auto& registry = engine::TypeRegistry::Instance();
    for (const Case& c : cases) {
        const engine::TypeInfo* type = registry.Find(c.type);
        // This has to be an ASSERT: the lines below dereference the pointer, so a missing type
        // must end the test here.
        ASSERT_NE(type, nullptr) << c.type;
        EXPECT_TRUE(type->CanCreate()) << c.type;
        for (const char* field : c.fields)
            EXPECT_NE(type->FindField(field), nullptr) << c.type << "." << field;
        for (const char* method : c.methods)
            EXPECT_NE(type->FindMethod(method), nullptr) << c.type << "." << method;
    }
    // Extending twice (as each registration pass does) keeps one entry per field.
    game::RegisterGameTypes();
    // Adds one for each match, so the total shows both mistakes: a field registered twice would
    // give 3 or more, a field lost on the second pass would give 1.
    int weather = 0;
    for (const auto& [owner, field] : registry.Find("GameManager")->AllFields())
        weather += field->name == "weatherHandler" || field->name == "rainEffect";
    EXPECT_EQ(weather, 2);
    // OrbitAxis is looked up through FindRecord, not through Find like the component types above.
    EXPECT_NE(registry.FindRecord("OrbitAxis"), nullptr);
}

} // namespace
