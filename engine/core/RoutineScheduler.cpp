/*
 * Runs root routines and whatever they await. Start runs a routine to its first wait; Step and
 * StepEndOfFrame then resume those whose innermost wait is ready. Stopping an entry just nulls its
 * host, and RemoveFinished later erases it and destroys its coroutine frame. While stepping_ is
 * above zero, Start and the stop methods put that removal off, because a routine may be running
 * and a pass may be walking the entries.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Stepped clocks add up frame durations in floating point: a wait of 0.3 s over 0.1 s frames must not
// slip a frame because the sum is 0.30000000000000004 short.
constexpr double kTimeTolerance = 1e-6;

// Call this on a suspended root that is not done: child links are renewed at each suspension, so a
// finished routine may still hold a link to a destroyed child.
Routine::Handle Innermost(Routine::Handle handle) {
    while (handle.promise().child) handle = handle.promise().child;
    return handle;
}

void LogRoutineError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine failed: ") + e.what());
    } catch (...) {
        Log::Error("Routine failed with an unknown error");
    }
}

}  // namespace

RoutineScheduler::~RoutineScheduler() {
    // Destroying the frames runs the destructors of their locals, here while the scheduler's other
    // members still exist.
    entries_.clear();
}

RoutineHandle RoutineScheduler::Start(Behaviour* host, Routine routine) {
    if (!routine.Valid() || routine.Done()) return {};
    std::uint64_t id = nextId_++;
    // The handle stays good when the routine is moved into the vector and when the vector grows.
    Routine::Handle root = routine.GetHandle();
    entries_.push_back({id, host, std::move(routine)});
    ++stepping_;
    Resume(root, false);
    --stepping_;
    // Read before RemoveFinished, which may destroy the frame.
    bool finished = root.done();
    if (stepping_ == 0) RemoveFinished();
    return finished ? RoutineHandle{} : RoutineHandle{id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto& entry : entries_) {
        // Takes effect at once for IsRunning and the passes, yet leaves the frame intact, so a
        // routine can stop itself.
        if (entry.id == handle.id) entry.host = nullptr;
    }
    if (stepping_ == 0) RemoveFinished();
}

void RoutineScheduler::StopAll(const Behaviour* host) {
    for (auto& entry : entries_) {
        if (entry.host == host) entry.host = nullptr;
    }
    if (stepping_ == 0) RemoveFinished();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.id == handle.id && entry.host && !entry.routine.Done();
    });
}

int RoutineScheduler::Count() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& entry) {
        return entry.host && !entry.routine.Done();
    }));
}

bool RoutineScheduler::IsReady(const RoutineWait& wait, bool endOfFramePass) const {
    if (wait.kind == RoutineWait::Kind::EndOfFrame) return endOfFramePass && Time::frameCount() >= wait.frame;
    // A new routine's default wait has frame 0 and kind NextFrame, so the Resume in Start lets it
    // through at once.
    if (endOfFramePass || Time::frameCount() < wait.frame) return false;
    switch (wait.kind) {
        case RoutineWait::Kind::Seconds:
            return Time::time() + kTimeTolerance >= wait.until;
        case RoutineWait::Kind::Until:
            return !wait.predicate || wait.predicate();
        default:
            return true;
    }
}

// Takes the root's handle, not its entry: the routine may start others and so move the entries.
void RoutineScheduler::Resume(Routine::Handle root, bool endOfFramePass) {
    Routine::Handle leaf = Innermost(root);
    if (leaf.done() || !IsReady(leaf.promise().wait, endOfFramePass)) return;
    // Cleared before resuming, because the routine stores its next wait while it runs and clearing
    // afterwards would erase it.
    leaf.promise().wait = {};
    leaf.resume();
    // A child's error is rethrown in the routine awaiting it, which may catch it; what is left on
    // a finished root was caught by none.
    if (root.done() && root.promise().error) LogRoutineError(root.promise().error);
}

void RoutineScheduler::Step() {
    ++stepping_;
    // Routines started during this pass ran up to their first wait already.
    size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        // Indexed afresh each time, since a resumed routine may grow the vector or stop a later
        // entry.
        if (entries_[i].host && !entries_[i].routine.Done()) Resume(entries_[i].routine.GetHandle(), false);
    }
    --stepping_;
    RemoveFinished();
}

void RoutineScheduler::StepEndOfFrame() {
    ++stepping_;
    size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].host && !entries_[i].routine.Done()) Resume(entries_[i].routine.GetHandle(), true);
    }
    --stepping_;
    RemoveFinished();
}

void RoutineScheduler::RemoveFinished() {
    std::erase_if(entries_, [](const Entry& entry) { return !entry.host || entry.routine.Done(); });
}

}  // namespace engine
