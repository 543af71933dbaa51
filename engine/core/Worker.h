#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <type_traits>

#include "engine/core/Task.h"

namespace engine {

class WorkerPool;

// Runs work off the main thread. Every worker is joined when the engine stops; a finished one is joined
// at the next launch, so its thread does not linger. A launched worker coordinates; the heavy work it
// splits up (decoding media) goes to the one pool of min(hardware threads, 4) threads.
class Worker {
public:
    // The pool; its jobs count as running workers, and JoinAll waits for them and ends its threads.
    static WorkerPool& Pool();
    // What the work throws is logged and goes no further. Throws when no thread can be started.
    static void Launch(std::function<void()> work);
    static void JoinAll();
    // No worker has been launched, and no job given to the pool, since the last JoinAll.
    static bool AllJoined();
    static int Running();
    // Keeps every worker counted as running for this long after its work is done: scripted runs use it
    // to show that their results do not hang on how fast the workers are.
    static void SetFinishDelay(std::chrono::milliseconds delay);
    // Asked once the engine is stopping: long work checks it and leaves early, so the join is short.
    static void RequestStop();
    static bool StopRequested();
    static void ClearStopRequest();

    // Runs fn on a worker; the task finishes on the main thread with fn's result or failure, also when no
    // worker could be started.
    template <class F, class R = std::invoke_result_t<F>>
    static Task<R> Run(F fn) {
        TaskSource<R> source;
        try {
            Launch([source, fn = std::move(fn)]() mutable {
                try {
                    if constexpr (std::is_void_v<R>) {
                        fn();
                        source.SetResult();
                    } else {
                        source.SetResult(fn());
                    }
                } catch (...) {
                    source.SetError(std::current_exception());
                }
            });
        } catch (...) {
            source.SetError(std::current_exception());
        }
        return source.GetTask();
    }
};

}  // namespace engine
