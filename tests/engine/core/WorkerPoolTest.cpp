#include "engine/core/WorkerPool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Worker.h"

namespace {

std::vector<std::function<void()>> Counting(std::atomic<int>& count, int jobs) {
    std::vector<std::function<void()>> made;
    for (int i = 0; i < jobs; ++i) made.emplace_back([&count] { ++count; });
    return made;
}

// A coordinator that runs on the pool splits its work onto the same pool: it works through the jobs
// itself instead of waiting for a thread that may be its own, so even one thread gets through.
TEST(WorkerPoolTest, RunAllDoesEveryJobAlsoFromInsideThePool) {
    engine::WorkerPool pool;
    std::atomic<int> inner{0};
    std::atomic<int> outer{0};
    std::vector<std::function<void()>> coordinators;
    for (int i = 0; i < engine::WorkerPool::kMaxThreads + 2; ++i)
        coordinators.emplace_back([&] {
            pool.RunAll(Counting(inner, 25));
            ++outer;
        });
    pool.RunAll(std::move(coordinators));
    EXPECT_EQ(outer.load(), engine::WorkerPool::kMaxThreads + 2);
    EXPECT_EQ(inner.load(), 25 * (engine::WorkerPool::kMaxThreads + 2));
    EXPECT_EQ(pool.Pending(), 0);
}

TEST(WorkerPoolTest, AJobThatThrowsIsLoggedAndTheOthersRun) {
    engine::LogCapture log;
    engine::WorkerPool pool;
    std::atomic<int> count{0};
    auto jobs = Counting(count, 3);
    jobs.emplace_back([] { throw std::runtime_error("broken picture"); });
    pool.RunAll(std::move(jobs));
    EXPECT_EQ(count.load(), 3);
    EXPECT_TRUE(log.Contains("broken picture"));
}

// The pool's jobs count as running workers (a fixed-step clock holds still for them), and joining the
// workers waits for them and ends the pool's threads.
TEST(WorkerPoolTest, TheSharedPoolsJobsCountAsWorkersUntilJoined) {
    std::atomic<bool> release{false};
    std::atomic<bool> ran{false};
    engine::Worker::Pool().Submit([&] {
        while (!release) std::this_thread::yield();
        ran = true;
    });
    EXPECT_GE(engine::Worker::Running(), 1);
    EXPECT_FALSE(engine::Worker::AllJoined());
    release = true;
    engine::Worker::JoinAll();
    EXPECT_TRUE(ran);
    EXPECT_EQ(engine::Worker::Running(), 0);
    EXPECT_TRUE(engine::Worker::AllJoined());
}

// min(processors this process may use, 4): a process pinned to one processor gets one thread.
TEST(WorkerPoolTest, ThreadsFollowTheProcessorsTheProcessMayUse) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(engine::WorkerPool::ThreadCount(),
              std::min(CPU_COUNT(&allowed), engine::WorkerPool::kMaxThreads));
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(engine::WorkerPool::ThreadCount(), 1);
    sched_setaffinity(0, sizeof allowed, &allowed);
}

}  // namespace
