/*
 * Hands the audio source and video player types to the component registry, one Register call for
 * each.
 */
#include "engine/playback/PlaybackComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/playback/AudioSource.h"
#include "engine/playback/VideoPlayer.h"

namespace engine {

void RegisterPlaybackComponents() {
    ComponentRegistry::Register<AudioSource>();
    ComponentRegistry::Register<VideoPlayer>();
}

}  // namespace engine
