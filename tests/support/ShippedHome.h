#pragma once

#include "app/MainScene.h"
#include "channels/SaveManager.h"
#include "engine/core/Worker.h"
#include "launcher/PopupController.h"
#include "support/EngineFixture.h"

namespace testsupport {

// The launcher's real scene on a first start at a quarter of the pixels, taken to the home grid with the
// shipped channels by StartHome().
class ShippedHome : public EngineFixture {
protected:
    ShippedHome() : EngineFixture(270, 480) {}
    ~ShippedHome() override { engine::Worker::JoinAll(); }

    void StartHome() {
        ASSERT_TRUE(quilby::MainScene::Build(Scene()));
        StepSeconds(1.5);
        TapNode("Main/GameCanvas/WarningView/PressText");
        for (int frame = 0; frame < 1200 && quilby::SaveManager::_instance->isLoadingApps; ++frame) Step();
        ASSERT_FALSE(quilby::SaveManager::_instance->isLoadingApps);
        // The start screen fades away.
        StepSeconds(1.2);
    }
};

}  // namespace testsupport
