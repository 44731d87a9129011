/*
 * Runs the core, UI, layout, log text, audio, render and animation registrations in that order, so
 * callers need one call for all of them.
 */
#include "engine/io/EngineTypes.h"

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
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
}

} // namespace engine
