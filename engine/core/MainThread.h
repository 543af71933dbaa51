#pragma once

#include <functional>

namespace engine {

// The main-thread dispatcher: an action posted on the main thread runs at once; one posted from any
// other thread runs at the next frame, in posting order.
class MainThread {
public:
    // Marks the calling thread as the main one (the engine does this when it starts).
    static void Bind();
    static bool IsCurrent();

    static void Post(std::function<void()> action);
    // The frame loop's pass over what other threads posted; actions they post meanwhile wait a frame.
    static void RunPending();
    // Whether another thread posted something that has not run yet.
    static bool HasPending();
    static void DiscardPending();
};

}  // namespace engine
