#pragma once

#include "engine/core/MainThread.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace testsupport {

// The core's share of a frame, in the engine's order, on a stepped clock: for tests of the core alone.
class CoreFrames {
public:
    CoreFrames() {
        engine::Time::Reset();
        engine::MainThread::Bind();
    }
    ~CoreFrames() { engine::Time::Reset(); }

    engine::Scene& GetScene() { return scene_; }
    engine::Node* Root() { return scene_.Root(); }

    void Step(double dt = 0.1) {
        engine::Time::BeginFrame(dt);
        scene_.Update();
        scene_.Routines().Step();
        engine::MainThread::RunPending();
        scene_.FlushDestroyed();
        scene_.Routines().StepEndOfFrame();
    }
    void Steps(int count, double dt = 0.1) {
        for (int i = 0; i < count; ++i) Step(dt);
    }

private:
    engine::Scene scene_;
};

}  // namespace testsupport
