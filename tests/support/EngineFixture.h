#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtility.h"
#include "support/AssetFolder.h"
#include "support/HeadlessSettings.h"
#include "support/TempDir.h"

namespace testsupport {

// Assets of the test's own instead of the shipped ones: a folder that starts with copies of the shipped
// files named here.
struct OwnAssets {
    std::vector<std::string> shipped;
};

// The real engine, headless, on a stepped clock of 1/60 s frames, with a data folder of its own, and
// pointer input in design units from the top-left (as input scripts give it), aimed at nodes by name.
// Windowed, it opens a window on the tests' display driver (a dummy one) instead, for what only a window
// shows, such as full screen and the window's size.
class EngineFixture : public ::testing::Test {
protected:
    explicit EngineFixture(int width = 1080, int height = 1920, std::optional<OwnAssets> own = std::nullopt,
                           bool windowed = false) {
        engine::EngineSettings settings = HeadlessSettings(dataDir.Path(), width, height);
        settings.headless = !windowed;
        if (own) {
            assets.emplace();
            for (const auto& shipped : own->shipped) assets->CopyShipped(shipped);
            settings.assetRoot = assets->Path();
        }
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

    // The node at a path from the scene's root ("Main/GameCanvas/MainView"); a failure when there is none.
    engine::Node* NodeAt(std::string_view path) {
        engine::Node* node = Scene().Root()->Find(path);
        if (!node) ADD_FAILURE() << "No node at " << path;
        return node;
    }
    // Where the centre of a node's rectangle is drawn, in design units from the top-left: through its
    // canvas and the main camera, as the pointer's raycast sees it.
    static glm::vec2 CentreOf(const engine::Node* node) {
        const engine::RectTransform* rect = engine::RectTransform::Of(node);
        glm::vec2 screen{0};
        if (!rect || !engine::RectUtility::LocalToScreen(*rect, rect->GetRect().Center(), screen))
            ADD_FAILURE() << "No rectangle on a canvas at " << (node ? node->Path() : "a missing node");
        return engine::Screen::ToDesignTopLeft(screen);
    }
    glm::vec2 CentreOf(std::string_view path) { return CentreOf(NodeAt(path)); }

    // A design point from the top-left to the screen pixels input takes.
    static glm::vec2 At(float x, float y) { return engine::Screen::FromDesignTopLeft({x, y}); }
    void PressMouse(glm::vec2 at, engine::MouseButton button = engine::MouseButton::Left) {
        engine::Input::InjectMouseButton(button, true, At(at.x, at.y));
    }
    void ReleaseMouse(glm::vec2 at, engine::MouseButton button = engine::MouseButton::Left) {
        engine::Input::InjectMouseButton(button, false, At(at.x, at.y));
    }
    void MoveMouse(glm::vec2 at) { engine::Input::InjectMouseMove(At(at.x, at.y)); }

    // A press for one frame, then the release.
    void Tap(glm::vec2 at) {
        PressMouse(at);
        Step();
        ReleaseMouse(at);
        Step();
    }
    // A press held this long, then the release.
    void Hold(glm::vec2 at, double seconds) {
        PressMouse(at);
        StepSeconds(seconds);
        ReleaseMouse(at);
        Step();
    }
    // Presses at from, moves to to in even steps of one frame each, and releases there.
    void Drag(glm::vec2 from, glm::vec2 to, int steps) {
        PressMouse(from);
        Step();
        for (int i = 1; i <= steps; ++i) {
            MoveMouse(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            Step();
        }
        ReleaseMouse(to);
        Step();
    }
    // The same gestures at a node's centre, the node given by its path from the scene's root or itself.
    void TapNode(std::string_view path) { Tap(CentreOf(path)); }
    void TapNode(const engine::Node* node) { Tap(CentreOf(node)); }
    void HoldNode(std::string_view path, double seconds) { Hold(CentreOf(path), seconds); }
    void HoldNode(const engine::Node* node, double seconds) { Hold(CentreOf(node), seconds); }
    void DragNode(std::string_view path, glm::vec2 to, int steps) { Drag(CentreOf(path), to, steps); }
    void DragNode(const engine::Node* node, glm::vec2 to, int steps) { Drag(CentreOf(node), to, steps); }

    TempDir dataDir;
    // The test's own assets, which the engine reads (with OwnAssets).
    std::optional<AssetFolder> assets;

private:
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testsupport
