/*
 * Gathers the register calls of the engine's modules into one function, which Runtime::Begin runs
 * before any scene is read when the settings bring no register function of their own.
 */
#include "engine/runtime/EngineTypes.h"

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/timeline/Timeline.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LogText.h"
#include "engine/ui/Widgets.h"

namespace engine {

void RegisterEngineTypes() {
    RegisterCoreTypes();
    RegisterUiTypes();
    RegisterLayoutTypes();
    RegisterLogText();
    RegisterAudioTypes();
    RegisterRenderTypes();
    RegisterAnimTypes();
    RegisterPhysicsTypes();
    RegisterTimelineTypes();
    RegisterNavigationTypes();
}

} // namespace engine
