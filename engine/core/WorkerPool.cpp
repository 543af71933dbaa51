#include "engine/core/WorkerPool.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "engine/core/Log.h"

namespace engine {
namespace {

void RunCaught(const std::function<void()>& job) {
    try {
        job();
    } catch (const std::exception& error) {
        Log::Error(std::string("A worker's work failed: ") + error.what());
    } catch (...) {
        Log::Error("A worker's work failed");
    }
}

}  // namespace

WorkerPool::~WorkerPool() {
    Join();
}

int WorkerPool::ThreadCount() {
    int processors = static_cast<int>(std::thread::hardware_concurrency());
#ifdef __linux__
    // A process pinned to some processors (taskset, a phone's little cores) gets that many threads.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) processors = CPU_COUNT(&allowed);
#endif
    return std::clamp(processors, 1, kMaxThreads);
}

void WorkerPool::Submit(std::function<void()> job) {
    Enqueue(std::move(job), nullptr);
}

void WorkerPool::Enqueue(std::function<void()> job, std::function<void()> retired) {
    std::lock_guard lock(mutex_);
    if (threads_.empty()) StartThreads();
    queue_.push_back({std::move(job), std::move(retired)});
    ++unfinished_;
    wake_.notify_one();
}

// Called with the lock held. Nothing runs yet, so a thread that cannot start leaves the pool as it was.
void WorkerPool::StartThreads() {
    stopping_ = false;
    const int count = ThreadCount();
    threads_.reserve(static_cast<std::size_t>(count));
    try {
        for (int i = 0; i < count; ++i) threads_.emplace_back([this] { ThreadLoop(); });
    } catch (...) {
        if (threads_.empty()) throw;
    }
}

void WorkerPool::ThreadLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        RunOne(lock);
    }
}

bool WorkerPool::RunOne(std::unique_lock<std::mutex>& lock) {
    if (queue_.empty()) return false;
    Queued queued = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    RunCaught(queued.job);
    queued.job = nullptr;
    lock.lock();
    if (--unfinished_ == 0) idle_.notify_all();
    if (queued.retired) queued.retired();
    return true;
}

// Each job of the batch counts down the batch's own counter once it no longer counts as pending, so the
// caller waits for these jobs alone and finds them gone from Pending().
struct WorkerPool::Batch {
    std::mutex mutex;
    std::condition_variable done;
    std::size_t left = 0;
};

void WorkerPool::RunAll(std::vector<std::function<void()>> jobs) {
    if (jobs.empty()) return;
    auto batch = std::make_shared<Batch>();
    batch->left = jobs.size();
    for (auto& job : jobs) {
        Enqueue(std::move(job), [batch] {
            std::lock_guard lock(batch->mutex);
            if (--batch->left == 0) batch->done.notify_all();
        });
    }
    {
        std::unique_lock lock(mutex_);
        while (RunOne(lock)) {
            std::lock_guard batchLock(batch->mutex);
            if (batch->left == 0) break;
        }
    }
    std::unique_lock lock(batch->mutex);
    batch->done.wait(lock, [&] { return batch->left == 0; });
}

void WorkerPool::Join() {
    std::vector<std::thread> threads;
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return unfinished_ == 0; });
        stopping_ = true;
        wake_.notify_all();
        threads.swap(threads_);
    }
    for (auto& thread : threads) thread.join();
}

bool WorkerPool::Stopped() const {
    std::lock_guard lock(mutex_);
    return threads_.empty();
}

int WorkerPool::Pending() const {
    std::lock_guard lock(mutex_);
    return unfinished_;
}

}  // namespace engine
