#pragma once

#include <glm/glm.hpp>

#include "app/MainScene.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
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
        engine::EventSystem::Reset();
        engine::Assets::ResetRoot();
        engine::Layouts::ClearCache();
        engine::Prefs::SetInt(quilby::AppController::kNumberOfPagesKey, pages);
        engine::Prefs::SetInt(quilby::AppController::kFirstTimeOpeningKey, 0);
        built = quilby::MainScene::Build(Scene());
        Step();
    }
    ~GridHomeScreen() override {
        engine::Layouts::ClearCache();
        engine::EventSystem::Reset();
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
        engine::Node* arrow = main ? main->Find(name) : nullptr;
        return arrow ? arrow->GetComponent<quilby::ArrowController>() : nullptr;
    }
    static glm::vec2 CentreOf(const engine::Node* node) {
        auto corners = engine::RectTransform::Of(node)->WorldCorners();
        return glm::vec2(corners[0] + corners[2]) * 0.5f;
    }
    // Where a world point is in design units from the top-left, as the injected pointer takes it.
    static glm::vec2 DesignOf(glm::vec2 world) {
        return {world.x + engine::Screen::kDesignWidth / 2, engine::Screen::DesignHeight() / 2 - world.y};
    }

    bool built = false;
};

}  // namespace testsupport
