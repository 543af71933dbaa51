#pragma once

#include "app/MainScene.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "launcher/AppController.h"
#include "launcher/ArrowController.h"
#include "support/EngineFixture.h"

namespace testsupport {

// The launcher's real scene on the headless engine, drawn at a quarter of the pixels of the screen shape
// it stands for (the design space is what counts), with the page count set before the grid is built.
// It stops where the start screen would wait for a tap; StartHome() goes on to the home screen as the
// user meets it after a later run.
class GridHomeScreen : public EngineFixture {
protected:
    explicit GridHomeScreen(int width = 270, int height = 480, int pages = 4) : EngineFixture(width, height) {
        engine::Prefs::SetInt(quilby::AppController::kNumberOfPagesKey, pages);
        engine::Prefs::SetInt(quilby::AppController::kFirstTimeOpeningKey, 0);
        built = quilby::MainScene::Build(Scene());
        Step();
    }

    void StartHome() {
        quilby::AppController::ShowHomeScreen();
        quilby::AppController::StartMainMenu();
        Step();
    }

    static quilby::AppController& Grid() { return *quilby::AppController::_instance; }
    static engine::Node* MainView() {
        return Grid().GetNode()->GetScene()->Root()->Find("Main/GameCanvas/MainView");
    }
    static quilby::ArrowController* Arrow(const char* name) {
        engine::Node* main = MainView();
        return main ? main->Find<quilby::ArrowController>(name) : nullptr;
    }

    bool built = false;
};

}  // namespace testsupport
