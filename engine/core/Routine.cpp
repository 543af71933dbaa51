/*
 * Builds the waits that routines co_await. The returned awaiter moves its RoutineWait into the
 * routine's promise on suspension, where RoutineScheduler tests it on each pass.
 */
#include "engine/core/Routine.h"

#include "engine/core/Time.h"

namespace engine {
namespace {

RoutineWait NextFrameWait(RoutineWait::Kind kind) {
    RoutineWait wait;
    wait.kind = kind;
    // The earliest frame that may resume the routine, so even WaitForSeconds(0) skips the current
    // one.
    wait.frame = Time::frameCount() + 1;
    return wait;
}

}  // namespace

detail::WaitAwaiter WaitForSeconds(double seconds) {
    RoutineWait wait = NextFrameWait(RoutineWait::Kind::Seconds);
    wait.until = Time::time() + seconds;
    return {std::move(wait)};
}

detail::WaitAwaiter WaitFrame() {
    return {NextFrameWait(RoutineWait::Kind::NextFrame)};
}

detail::WaitAwaiter WaitForEndOfFrame() {
    RoutineWait wait;
    wait.kind = RoutineWait::Kind::EndOfFrame;
    // The current frame, so this frame's own end pass can resume it.
    wait.frame = Time::frameCount();
    return {std::move(wait)};
}

detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    RoutineWait wait = NextFrameWait(RoutineWait::Kind::Until);
    wait.predicate = std::move(predicate);
    return {std::move(wait)};
}

}  // namespace engine
