/*
 * Hands registration on to the playback, render and UI layers in turn, keeping no state of its
 * own.
 */
#include "engine/runtime/EngineComponents.h"

#include "engine/playback/PlaybackComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UiComponents.h"

namespace engine {

void RegisterEngineComponents() {
    RegisterPlaybackComponents();
    RegisterRenderComponents();
    RegisterUiComponents();
}

}  // namespace engine
