/*
 * Runs an action at once when the caller is on the main thread, and otherwise queues it until
 * RunPending takes the queue. A std::exception from an action is logged, so the actions behind it
 * still run.
 */
#include "engine/core/MainThread.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::mutex g_mutex;
std::vector<std::function<void()>> g_pending;
// Until Bind is called, the thread that initialised this variable counts as the main one.
std::thread::id g_mainThread = std::this_thread::get_id();

void RunCaught(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        Log::Error(std::string("Main-thread action failed: ") + e.what());
    }
}

}  // namespace

void MainThread::Bind() {
    g_mainThread = std::this_thread::get_id();
}

bool MainThread::IsCurrent() {
    return std::this_thread::get_id() == g_mainThread;
}

void MainThread::Post(std::function<void()> action) {
    if (IsCurrent()) {
        RunCaught(action);
        return;
    }
    std::lock_guard lock(g_mutex);
    g_pending.push_back(std::move(action));
}

void MainThread::RunPending() {
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard lock(g_mutex);
        // Swapped out so that the actions run without the lock: they may call HasPending, and
        // other threads can post meanwhile.
        actions.swap(g_pending);
    }
    for (auto& action : actions) RunCaught(action);
}

bool MainThread::HasPending() {
    std::lock_guard lock(g_mutex);
    return !g_pending.empty();
}

void MainThread::DiscardPending() {
    std::lock_guard lock(g_mutex);
    g_pending.clear();
}

}  // namespace engine
