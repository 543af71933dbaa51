/*
 * Keeps the one sound device of the process and hands out its channel numbers, with all state
 * behind a single lock. Open does the set-up once and falls back to SDL's dummy driver;
 * ReserveChannel and EffectChannel call it themselves. Close keeps the channel count and the free
 * list, from which the next Open rebuilds the same layout.
 */
#include "engine/media/AudioMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kEffectChannels = 8;
constexpr int kEffectsGroup = 1;
constexpr int kChunkFrames = 2048;

struct MixerState {
    // Recursive because ReserveChannel and EffectChannel call Open while they hold it.
    std::recursive_mutex mutex;
    bool open = false;
    bool silent = false;
    int frequency = 0;
    int bytesPerFrame = 0;
    // The effects pool comes first; source channels follow and are never given back to SDL, so their
    // numbers stay valid across a close and reopen.
    int channelCount = kEffectChannels;
    std::vector<int> freeChannels;
};

MixerState& State() {
    static MixerState state;
    return state;
}

bool OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, kChunkFrames) != 0) {
        // SDL picks the audio driver when the subsystem starts, so it has to be shut down again
        // for a retry with another driver to take effect.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void InitDecoders() {
    const int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
    // A missing decoder is no reason to fail: WAV needs neither of these two.
    if ((Mix_Init(wanted) & wanted) != wanted)
        Log::Warning(std::string("Some sound formats cannot be decoded: ") + Mix_GetError());
}

}  // namespace

bool AudioMixer::Open() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (state.open) return true;
    InitDecoders();
    if (!OpenDevice()) {
        Log::Warning(std::string("No sound device could be opened (") + SDL_GetError() +
                     "); sound stays silent");
        // Close undoes neither this hint nor the silent flag, so a later reopen uses the dummy
        // driver again.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!OpenDevice()) {
            Log::Error(std::string("Could not open a silent sound device either: ") + SDL_GetError());
            return false;
        }
        state.silent = true;
    }
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    // The device may run at another rate or channel count than requested, so sizes come from what
    // it reports.
    Mix_QuerySpec(&frequency, &format, &channels);
    state.frequency = frequency;
    // 16-bit stereo gives 16 / 8 * 2 = 4 bytes; at 44100 Hz that is 176400 bytes per second.
    state.bytesPerFrame = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    Mix_AllocateChannels(state.channelCount);
    // Tags channels 0 to 7, so that the group queries in EffectChannel cannot pick a source's
    // channel.
    Mix_GroupChannels(0, kEffectChannels - 1, kEffectsGroup);
    state.open = true;
    return true;
}

void AudioMixer::Close() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.open) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state.open = false;
}

bool AudioMixer::IsOpen() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.open;
}

bool AudioMixer::IsSilent() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.open && state.silent;
}

int AudioMixer::BytesPerSecond() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.open ? state.frequency * state.bytesPerFrame : 0;
}

int AudioMixer::BytesPerFrame() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.open ? state.bytesPerFrame : 0;
}

int AudioMixer::ReserveChannel() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!Open()) return -1;
    if (!state.freeChannels.empty()) {
        const int channel = state.freeChannels.back();
        state.freeChannels.pop_back();
        return channel;
    }
    // The first source gets channel 8 and the count becomes 9.
    const int channel = state.channelCount++;
    Mix_AllocateChannels(state.channelCount);
    return channel;
}

void AudioMixer::ReleaseChannel(int channel) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Ignores effect channels and the -1 of a failed reservation. Release a reserved channel once:
    // a second release would list it twice and give it to two sources.
    if (channel < kEffectChannels || channel >= state.channelCount) return;
    if (state.open) {
        Mix_HaltChannel(channel);
        // Volume belongs to the channel, so the next source would otherwise inherit this one's.
        Mix_Volume(channel, MIX_MAX_VOLUME);
    }
    state.freeChannels.push_back(channel);
}

int AudioMixer::EffectChannel() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!Open()) return -1;
    const int available = Mix_GroupAvailable(kEffectsGroup);
    // With all eight busy the first query gives -1; playing on the oldest channel then cuts its
    // effect off.
    return available >= 0 ? available : Mix_GroupOldest(kEffectsGroup);
}

}  // namespace engine
