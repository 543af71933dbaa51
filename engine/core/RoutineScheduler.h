#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Behaviour;

// Steps the routines of one scene once per frame, innermost awaited routine first.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine at once up to its first wait.
    RoutineHandle Start(Behaviour* host, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Behaviour* host);
    bool IsRunning(RoutineHandle handle) const;
    int Count() const;

    // The per-frame pass, and the pass after drawing for routines waiting for the end of the frame.
    void Step();
    void StepEndOfFrame();

private:
    struct Entry {
        std::uint64_t id;
        Behaviour* host;
        Routine routine;
    };
    bool IsReady(const RoutineWait& wait, bool endOfFramePass) const;
    void Resume(Routine::Handle root, bool endOfFramePass);
    void RemoveFinished();

    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    int stepping_ = 0;
};

}  // namespace engine
