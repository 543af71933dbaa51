#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/Worker.h"
#include "engine/runtime/Engine.h"
#include "support/HeadlessSettings.h"
#include "support/TempDir.h"

namespace {

class Host : public engine::ComponentOf<Host, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "FixedStepHost";
};

engine::Routine AwaitWorker(double& resumedAt) {
    engine::Task<int> work = engine::Worker::Run([] { return 1; });
    co_await work;
    resumedAt = engine::Time::time();
}

// The engine time at which a routine awaiting a worker resumes, with the worker lingering that long.
double ResumeTime(std::chrono::milliseconds linger) {
    testsupport::TempDir dataDir;
    engine::EngineSettings settings = testsupport::HeadlessSettings(dataDir.Path(), 64, 64);
    settings.runFor = 0.5;
    engine::Worker::SetFinishDelay(linger);
    double resumedAt = -1;
    {
        engine::Engine run(settings);
        engine::Node* node = engine::Node::Create("host", run.GetScene().Root());
        node->AddComponent<Host>()->StartRoutine(AwaitWorker(resumedAt));
        run.Run();
    }
    engine::Worker::SetFinishDelay(std::chrono::milliseconds(0));
    return resumedAt;
}

// The routine resumes the frame after the result is posted; a quick worker must not let the clock step
// in between, or the result lands a frame later than a slow worker's.
TEST(FixedStepWorkersTest, ARoutineAwaitingAWorkerResumesAtTheSameTimeHoweverLongTheWorkerTakes) {
    const double quick = ResumeTime(std::chrono::milliseconds(0));
    const double slow = ResumeTime(std::chrono::milliseconds(40));
    ASSERT_GE(quick, 0) << "the routine resumed";
    EXPECT_DOUBLE_EQ(quick, slow);
}

}  // namespace
