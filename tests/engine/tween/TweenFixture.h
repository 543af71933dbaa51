#pragma once

#include <gtest/gtest.h>

#include "engine/tween/TweenManager.h"

namespace tweentest {

// A clean tween library per test, stepped by hand in frames of dt seconds.
class TweenFixture : public ::testing::Test {
protected:
    TweenFixture() { engine::TweenManager::Instance().Reset(); }
    ~TweenFixture() override { engine::TweenManager::Instance().Reset(); }

    static void Frames(int count, float dt = 0.25f) {
        for (int i = 0; i < count; ++i) engine::TweenManager::Instance().Update(dt);
    }
    static int ActiveCount() { return engine::TweenManager::Instance().ActiveCount(); }
};

}  // namespace tweentest
