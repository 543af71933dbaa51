/*
 * Drives coroutines frame by frame and checks when each one resumes, stops or fails. A routine is
 * started on a component, runs up to its first wait, and is resumed by the scene as the fixture
 * steps frames of 0.1 s. Most routines append to a shared trace or counter held by reference,
 * which must outlive them, and the tests compare it with the expected frames. The later tests
 * cover results and callbacks from other threads, which reach the main thread only when a frame is
 * stepped.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Node.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/Worker.h"
#include "support/CoreFrames.h"

using engine::Routine;

namespace {

class Host : public engine::ComponentOf<Host, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "Host";
};

class RoutineTest : public ::testing::Test {
protected:
    // The node hangs under the root of the stepped scene, so its routines advance with
    // frames.Step(). The fixture keeps only plain pointers to the node and its component.
    void SetUp() override {
        node = engine::Node::Create("host", frames.Root());
        host = node->AddComponent<Host>();
    }
    testsupport::CoreFrames frames;
    engine::Node* node = nullptr;
    Host* host = nullptr;
    std::vector<std::string> trace;
};

Routine Waits(std::vector<std::string>& trace) {
    trace.push_back("begin@" + std::to_string(engine::Time::frameCount()));
    co_await engine::WaitFrame();
    trace.push_back("frame@" + std::to_string(engine::Time::frameCount()));
    co_await engine::WaitForSeconds(0.3);
    trace.push_back("seconds@" + std::to_string(engine::Time::frameCount()));
    // Even a wait of zero seconds gives up the current frame: the trace goes from frame 5 to frame
    // 6.
    co_await engine::WaitForSeconds(0);
    trace.push_back("zero@" + std::to_string(engine::Time::frameCount()));
}

TEST_F(RoutineTest, WaitsResumeOnTheRightFrames) {
    frames.Step();  // frame 1
    host->StartRoutine(Waits(trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"begin@1"})) << "a routine runs at once up to its first wait";
    frames.Steps(6);
    // 0.3 s after frame 2 (t = 0.2) is t = 0.5: frame 5, even though 0.1 + 0.1 + ... is not exactly 0.5.
    EXPECT_EQ(trace, (std::vector<std::string>{"begin@1", "frame@2", "seconds@5", "zero@6"}));
}

Routine Inner(std::vector<std::string>& trace, int id) {
    trace.push_back("inner" + std::to_string(id) + " start");
    co_await engine::WaitForSeconds(0.2);
    trace.push_back("inner" + std::to_string(id) + " end@" + std::to_string(engine::Time::frameCount()));
}

// A nested routine starts within the await and its end resumes the outer one in the same frame.
// Started at frame 0, the first 0.2 s end at frame 2, where the second begins at once; it ends at
// frame 4 together with the outer routine.
Routine Outer(std::vector<std::string>& trace) {
    co_await Inner(trace, 1);
    co_await Inner(trace, 2);
    trace.push_back("outer end@" + std::to_string(engine::Time::frameCount()));
}

TEST_F(RoutineTest, NestedAwaitsRunInSequence) {
    host->StartRoutine(Outer(trace));
    frames.Steps(6);
    EXPECT_EQ(trace, (std::vector<std::string>{"inner1 start", "inner1 end@2", "inner2 start", "inner2 end@4",
                                               "outer end@4"}));
    EXPECT_EQ(frames.GetScene().Routines().Count(), 0);
}

// Counts before each wait, so it has ticked once at the start and once more for each frame it was
// resumed in: 1 + 3 = 4 after three steps.
Routine Forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await engine::WaitFrame();
    }
}

TEST_F(RoutineTest, RoutinesStopWithTheirHost) {
    int ticks = 0;
    auto handle = host->StartRoutine(Forever(ticks));
    frames.Steps(3);
    EXPECT_EQ(ticks, 4);
    node->SetActive(false);
    frames.Steps(3);
    EXPECT_EQ(ticks, 4) << "deactivating the host stops its routines";
    EXPECT_FALSE(frames.GetScene().Routines().IsRunning(handle));

    // Reactivating the node does not revive the stopped routine. From 4, the new start makes 5 and
    // the next frame 6; the old routine would have added ticks of its own.
    node->SetActive(true);
    host->StartRoutine(Forever(ticks));
    // Destruction is not immediate: the routine is still resumed in the next frame, then goes with
    // its host.
    engine::Destroy(node);
    frames.Steps(3);
    EXPECT_EQ(ticks, 6) << "one tick at start, one in the frame of the destroy";
    EXPECT_EQ(frames.GetScene().Routines().Count(), 0);
}

TEST_F(RoutineTest, StopRoutineAndInactiveStartAreSafe) {
    int ticks = 0;
    auto handle = host->StartRoutine(Forever(ticks));
    host->StopRoutine(handle);
    frames.Steps(2);
    // The single tick comes from the start itself; the two frames after the stop add none.
    EXPECT_EQ(ticks, 1);
    node->SetActive(false);
    engine::LogCapture log;
    EXPECT_FALSE(host->StartRoutine(Forever(ticks)));
    EXPECT_TRUE(log.Contains("inactive"));
}

Routine Until(bool& flag, std::vector<std::string>& trace) {
    co_await engine::WaitUntil([&] { return flag; });
    trace.push_back("until@" + std::to_string(engine::Time::frameCount()));
    co_await engine::WaitForEndOfFrame();
    trace.push_back("end of frame");
}

TEST_F(RoutineTest, WaitUntilPollsEachFrame) {
    bool flag = false;
    host->StartRoutine(Until(flag, trace));
    frames.Steps(2);
    EXPECT_TRUE(trace.empty());
    // Set between frames, so the third frame's poll is the first to see it. The wait for the end
    // of the frame then finishes within that same step.
    flag = true;
    frames.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"until@3", "end of frame"}));
}

Routine Throws() {
    // Waiting first makes the exception surface while a frame resumes the routine, not inside
    // StartRoutine.
    co_await engine::WaitFrame();
    throw std::runtime_error("broken sequence");
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndRemoved) {
    engine::LogCapture log;
    host->StartRoutine(Throws());
    frames.Steps(2);
    EXPECT_TRUE(log.Contains("broken sequence"));
    EXPECT_EQ(frames.GetScene().Routines().Count(), 0);
}

engine::Task<int> AddLater(engine::Task<int> first, int extra) {
    int value = co_await first;
    co_return value + extra;
}

Routine AwaitTask(engine::Task<int> task, std::vector<std::string>& trace) {
    int value = co_await task;
    trace.push_back(std::to_string(value) + (engine::MainThread::IsCurrent() ? " on main" : " elsewhere"));
}

TEST_F(RoutineTest, TasksFromWorkersResumeOnTheMainThread) {
    // Holds the worker back until both awaiters are set up, so they wait on a task that is
    // certainly unfinished. It must be released before JoinAll, which would otherwise wait for a
    // loop that never ends.
    std::atomic<bool> release{false};
    auto work = engine::Worker::Run([&] {
        while (!release) std::this_thread::yield();
        return 40;
    });
    // Copies of a task share one result: work and chained are passed on by value and still report
    // their outcome here, 40 + 2 = 42.
    auto chained = AddLater(work, 2);
    host->StartRoutine(AwaitTask(chained, trace));
    release = true;
    engine::Worker::JoinAll();
    EXPECT_FALSE(work.IsDone()) << "the result waits for the main thread's next frame";
    frames.Steps(2);
    ASSERT_TRUE(chained.IsDone());
    EXPECT_EQ(chained.Result(), 42);
    EXPECT_EQ(trace, (std::vector<std::string>{"42 on main"}));
}

TEST_F(RoutineTest, TaskFailureReachesTheAwaiter) {
    // The return type is spelled out because a body that only throws would be deduced as void, not
    // int.
    auto failing = engine::Worker::Run([]() -> int { throw std::runtime_error("no network"); });
    engine::Worker::JoinAll();
    frames.Step();
    ASSERT_TRUE(failing.Failed());
    EXPECT_THROW(failing.Result(), std::runtime_error);
}

TEST_F(RoutineTest, MainThreadPostRunsAtOnceOnMainAndInOrderFromWorkers) {
    std::vector<int> order;
    engine::MainThread::Post([&] { order.push_back(0); });
    EXPECT_EQ(order, (std::vector<int>{0}));
    std::thread worker([&] {
        // Each callback takes i by value, since the loop variable is gone when it runs. The vector
        // needs no lock: the worker only posts, and the main thread does the appending.
        for (int i = 1; i <= 5; ++i) engine::MainThread::Post([&order, i] { order.push_back(i); });
    });
    worker.join();
    EXPECT_EQ(order.size(), 1u) << "posts from a worker wait for the frame";
    frames.Step();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
