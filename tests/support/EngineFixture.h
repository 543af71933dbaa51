#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/TempDir.h"

namespace testsupport {

// The real engine, headless, on a stepped clock of 1/60 s frames, with a data folder of its own.
class EngineFixture : public ::testing::Test {
protected:
    explicit EngineFixture(int width = 1080, int height = 1920) {
        engine::EngineSettings settings;
        settings.headless = true;
        settings.width = width;
        settings.height = height;
        settings.fixedStep = 1.0 / 60.0;
        settings.dataDir = dataDir.Path();
        engine_ = std::make_unique<engine::Engine>(settings);
    }

    engine::Engine& Engine() { return *engine_; }
    engine::Scene& Scene() { return engine_->GetScene(); }

    void Step(int frames = 1) { engine_->StepFrames(frames); }
    void StepSeconds(double seconds) { engine_->StepSeconds(seconds); }

    // An overlay canvas stretched over the design space (1080 wide, origin at the centre, y up).
    engine::Node* MakeCanvas(const char* name = "Canvas", int order = 0) {
        engine::Node* node = engine::Node::Create(name, Scene().Root());
        auto* canvas = node->AddComponent<engine::Canvas>();
        canvas->SetSortingOrder(order);
        node->AddComponent<engine::RectTransform>()->SetSizeDelta(
            {engine::Screen::kDesignWidth, engine::Screen::DesignHeight()});
        return node;
    }
    engine::Node* MakeCamera() {
        engine::Node* node = engine::Node::Create("Main Camera", Scene().Root());
        node->AddComponent<engine::Camera>()->SetOrthographicSize(engine::Screen::DesignHeight() / 2);
        return node;
    }
    // A child rectangle placed at the centre of its parent, at an offset.
    static engine::Node* MakeRect(engine::Node* parent, const char* name, glm::vec2 size,
                                  glm::vec2 position = {0, 0}) {
        engine::Node* node = engine::Node::Create(name, parent);
        node->AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, size, position);
        return node;
    }

    // Pointer input in design units from the top-left, as input scripts give it.
    static glm::vec2 At(float x, float y) { return engine::Screen::FromDesignTopLeft({x, y}); }
    void PressMouse(glm::vec2 designTopLeft, engine::MouseButton button = engine::MouseButton::Left) {
        engine::Input::InjectMouseButton(button, true, At(designTopLeft.x, designTopLeft.y));
    }
    void ReleaseMouse(glm::vec2 designTopLeft, engine::MouseButton button = engine::MouseButton::Left) {
        engine::Input::InjectMouseButton(button, false, At(designTopLeft.x, designTopLeft.y));
    }
    void MoveMouse(glm::vec2 designTopLeft) {
        engine::Input::InjectMouseMove(At(designTopLeft.x, designTopLeft.y));
    }

    TempDir dataDir;

private:
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testsupport
