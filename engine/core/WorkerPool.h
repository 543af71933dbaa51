#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// The threads that share the heavy work (decoding media, reading packages): min(hardware threads, 4),
// counting only the processors this process may run on. Started at the first job, stopped by Join.
// Jobs run in the order they were given; what a job throws is logged.
class WorkerPool {
public:
    static constexpr int kMaxThreads = 4;

    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    // Throws when no thread can be started.
    void Submit(std::function<void()> job);
    // Runs every job, the calling thread taking its share, and returns once all of them are done. Safe
    // from a pool thread too: the caller works instead of waiting for a thread that may be itself.
    void RunAll(std::vector<std::function<void()>> jobs);
    // Waits for every job given so far, then ends the threads.
    void Join();
    bool Stopped() const;
    // Jobs given and not yet finished.
    int Pending() const;

    static int ThreadCount();

private:
    struct Batch;
    // A job, and what runs (lock held) once it no longer counts as pending.
    struct Queued {
        std::function<void()> job;
        std::function<void()> retired;
    };
    void Enqueue(std::function<void()> job, std::function<void()> retired);
    void StartThreads();
    void ThreadLoop();
    // Takes the next job when there is one; false otherwise.
    bool RunOne(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Queued> queue_;
    std::vector<std::thread> threads_;
    int unfinished_ = 0;
    bool stopping_ = false;
};

}  // namespace engine
