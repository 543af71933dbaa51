#include "engine/core/Worker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/WorkerPool.h"

namespace engine {
namespace {

// A worker thread and whether its work has returned, so that a later launch can join it at once.
struct WorkerThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
};

std::mutex g_mutex;
std::vector<WorkerThread> g_threads;
std::atomic<int> g_running{0};
std::atomic<int> g_finishDelayMs{0};
std::atomic<bool> g_stopRequested{false};

// Work that throws must not end the program: its failure is logged and the thread ends as usual.
void RunCaught(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        Log::Error(std::string("A worker's work failed: ") + error.what());
    } catch (...) {
        Log::Error("A worker's work failed");
    }
}

// Finished threads hold their stacks until joined; called with the lock held.
void ReapFinished() {
    auto finished = std::partition(g_threads.begin(), g_threads.end(),
                                   [](const WorkerThread& worker) { return !worker.finished->load(); });
    for (auto it = finished; it != g_threads.end(); ++it) it->thread.join();
    g_threads.erase(finished, g_threads.end());
}

}  // namespace

WorkerPool& Worker::Pool() {
    static WorkerPool pool;
    return pool;
}

void Worker::Launch(std::function<void()> work) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    ++g_running;
    std::lock_guard lock(g_mutex);
    ReapFinished();
    try {
        // Room first: once the thread runs, nothing may fail before it is kept.
        g_threads.reserve(g_threads.size() + 1);
        std::thread thread([work = std::move(work), finished] {
            RunCaught(work);
            if (int delay = g_finishDelayMs.load(); delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            --g_running;
            *finished = true;
        });
        g_threads.push_back({std::move(thread), std::move(finished)});
    } catch (...) {
        --g_running;
        throw;
    }
}

void Worker::JoinAll() {
    std::vector<WorkerThread> threads;
    {
        std::lock_guard lock(g_mutex);
        threads.swap(g_threads);
    }
    for (auto& worker : threads) worker.thread.join();
    Pool().Join();
}

bool Worker::AllJoined() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_threads.empty()) return false;
    }
    return Pool().Stopped();
}

void Worker::SetFinishDelay(std::chrono::milliseconds delay) {
    g_finishDelayMs = static_cast<int>(delay.count());
}

int Worker::Running() {
    return g_running.load() + Pool().Pending();
}

void Worker::RequestStop() {
    g_stopRequested = true;
}

bool Worker::StopRequested() {
    return g_stopRequested.load();
}

void Worker::ClearStopRequest() {
    g_stopRequested = false;
}

}  // namespace engine
