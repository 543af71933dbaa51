#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quilby::service {

// A lock that is handed to its waiters in the order they asked for it, and that the thread holding it
// may take again (nested transactions). With many workers on few cores, a plain mutex goes to whichever
// thread runs when it is freed, so a worker that was made to wait once can keep losing it for a long time.
class TurnLock {
public:
    void lock() {
        std::unique_lock guard(mutex_);
        const auto self = std::this_thread::get_id();
        if (held_ && owner_ == self) {
            ++depth_;
            return;
        }
        if (held_) {
            Waiter waiter;
            waiters_.push_back(&waiter);
            waiter.turn.wait(guard, [&] { return waiter.given; });
        }
        held_ = true;
        owner_ = self;
        depth_ = 1;
    }

    void unlock() {
        std::lock_guard guard(mutex_);
        if (--depth_ > 0) return;
        owner_ = {};
        if (waiters_.empty()) {
            held_ = false;
            return;
        }
        // Handed over while still held, so no thread that arrives meanwhile can take it first.
        Waiter* next = waiters_.front();
        waiters_.pop_front();
        next->given = true;
        next->turn.notify_one();
    }

private:
    struct Waiter {
        std::condition_variable turn;
        bool given = false;
    };

    std::mutex mutex_;
    std::deque<Waiter*> waiters_;
    bool held_ = false;
    std::thread::id owner_;
    int depth_ = 0;
};

}  // namespace quilby::service
