#pragma once

namespace engine {

// The sound device and its mixer channels. It opens on first need; when no real device can be opened it
// falls back to a silent one, so clips still decode and sources still keep time on the engine clock.
// Every audio source holds one reserved channel; one-shot effects share a small pool.
// Open and the format queries may be called from any thread; channel calls belong to the main thread.
class AudioMixer {
public:
    // False only when not even the silent device could be opened.
    static bool Open();
    static void Close();
    static bool IsOpen();
    // Open, but on the silent fallback device.
    static bool IsSilent();

    // Bytes of decoded sound per second in the mixer's format; 0 while closed.
    static int BytesPerSecond();
    // Bytes of one sample frame (every channel of one instant); 0 while closed.
    static int BytesPerFrame();

    // A channel for one audio source until it is released; -1 when the mixer cannot open.
    static int ReserveChannel();
    static void ReleaseChannel(int channel);
    // A free channel of the effects pool, or the one that has played longest; -1 when closed.
    static int EffectChannel();
};

}  // namespace engine
