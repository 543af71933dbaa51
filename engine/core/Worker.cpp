#include "engine/core/Worker.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

std::mutex g_mutex;
std::vector<std::thread> g_threads;
std::atomic<int> g_running{0};
std::atomic<int> g_finishDelayMs{0};

}  // namespace

void Worker::Launch(std::function<void()> work) {
    ++g_running;
    std::lock_guard lock(g_mutex);
    g_threads.emplace_back([work = std::move(work)] {
        work();
        if (int delay = g_finishDelayMs.load(); delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        --g_running;
    });
}

void Worker::JoinAll() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(g_mutex);
        threads.swap(g_threads);
    }
    for (auto& thread : threads) thread.join();
}

bool Worker::AllJoined() {
    std::lock_guard lock(g_mutex);
    return g_threads.empty();
}

void Worker::SetFinishDelay(std::chrono::milliseconds delay) {
    g_finishDelayMs = static_cast<int>(delay.count());
}

int Worker::Running() {
    return g_running.load();
}

}  // namespace engine
