#include "engine/core/Worker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/Log.h"

namespace {

// The process's address space in kB, as the kernel counts it.
long VirtualKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    }
    return -1;
}

void WaitUntilIdle() {
    while (engine::Worker::Running() > 0) std::this_thread::yield();
}

// A finished thread keeps its stack until it is joined: one launch after another must not pile them up.
TEST(WorkerTest, FinishedWorkersAreJoinedSoTheirStacksDoNotPileUp) {
    engine::Worker::JoinAll();
    const long before = VirtualKilobytes();
    ASSERT_GT(before, 0);
    for (int run = 0; run < 200; ++run) {
        engine::Worker::Launch([] {});
        WaitUntilIdle();
    }
    const long grownMegabytes = (VirtualKilobytes() - before) / 1024;
    engine::Worker::JoinAll();
    // Unjoined, 200 stacks would take well over a gigabyte.
    EXPECT_LT(grownMegabytes, 256);
}

TEST(WorkerTest, WhatTheWorkThrowsIsLoggedAndGoesNoFurther) {
    engine::LogCapture log;
    engine::Worker::Launch([] { throw std::runtime_error("the disk went away"); });
    engine::Worker::Launch([] { throw 7; });
    engine::Worker::JoinAll();
    EXPECT_EQ(engine::Worker::Running(), 0);
    EXPECT_TRUE(log.Contains("A worker's work failed: the disk went away"));
    EXPECT_EQ(log.Count("A worker's work failed"), 2);
}

}  // namespace
