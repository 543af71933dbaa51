/*
 * Times the drawing of one home page, headless at 1080 x 1920, once with square masks and once
 * with rounded ones. Both benchmarks go through DrawHomePage, which builds the page, steps the
 * engine once and then times DrawScene alone, so the engine's update is not part of the result.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/media/Texture.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RoundedMask.h"
#include "engine/ui/Text.h"
#include "support/TempDir.h"

namespace {

using engine::Node;
using engine::RectTransform;

// A square RGBA picture whose red grows to the right and green downwards, while the seed shifts
// the red and sets the blue. The red wraps at 256: with size 256 and seed 2, the last column has
// 254 + 80 = 334, stored as 78. Seed 0 is opaque and other seeds have alpha 180, so layers above
// the first have to be blended.
std::shared_ptr<engine::Texture> Gradient(int size, int seed) {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            size_t at = static_cast<size_t>((y * size + x) * 4);
            pixels[at] = static_cast<std::uint8_t>((x * 255 / size + seed * 40) & 255);
            pixels[at + 1] = static_cast<std::uint8_t>(y * 255 / size);
            pixels[at + 2] = static_cast<std::uint8_t>((seed * 70) & 255);
            pixels[at + 3] = static_cast<std::uint8_t>(seed == 0 ? 255 : 180);
        }
    }
    return engine::Texture::FromPixels(size, size, std::move(pixels));
}

Node* Rect(Node* parent, const char* name, glm::vec2 size, glm::vec2 position) {
    Node* node = Node::Create(name, parent);
    node->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, size, position);
    return node;
}

// One home page: 10 tiles two to a row, each a masked frame of 5 picture layers and a name tag; the masks
// square, or rounded.
void BuildHomePage(engine::Scene& scene, bool rounded) {
    Node* cameraNode = Node::Create("Main Camera", scene.Root());
    // The orthographic size is half the height seen, so the camera takes in the whole design
    // height.
    cameraNode->AddComponent<engine::Camera>()->SetOrthographicSize(engine::Screen::DesignHeight() / 2);
    Node* canvas = Node::Create("Canvas", scene.Root());
    canvas->AddComponent<engine::Canvas>()->SetMode(engine::Canvas::Mode::World);
    canvas->AddComponent<RectTransform>()->SetSizeDelta({1080, engine::Screen::DesignHeight()});
    std::vector<std::shared_ptr<engine::Texture>> layers;
    // The ten tiles share these five textures, so 50 images are drawn from five pictures.
    for (int i = 0; i < 5; ++i) layers.push_back(Gradient(256, i));
    for (int tile = 0; tile < 10; ++tile) {
        // Even tiles go left and odd ones right; the integer division gives the row. Tile 5 is in
        // row 2, at x 260 and y 700 - 2 * 330 = 40.
        glm::vec2 position((tile % 2 == 0 ? -1 : 1) * 260.0f, 700.0f - static_cast<float>(tile / 2) * 330.0f);
        Node* frame = Rect(canvas, "Tile", {500, 300}, position);
        frame->AddComponent<engine::Image>()->SetRoundedRect(28);
        Node* mask = Rect(frame, "Mask", {480, 280}, {0, 0});
        if (rounded) {
            mask->AddComponent<engine::RoundedMask>()->SetCornerRadius(28);
        } else {
            mask->AddComponent<engine::RectMask>();
        }
        for (int layer = 0; layer < 5; ++layer) {
            // Each layer is 40 narrower than the one before and 10 further right: layer 4 is 240
            // wide at x 40. They all fit the mask's width of 480.
            Node* node = Rect(mask, "Layer", {400.0f - layer * 40.0f, 260}, {layer * 10.0f, 0});
            node->AddComponent<engine::Image>()->SetTexture(layers[static_cast<size_t>(layer)]);
        }
        // The tag hangs from the frame and not from the mask, so the mask does not clip it.
        Node* tag = Rect(frame, "Name", {460, 60}, {0, -120});
        tag->AddComponent<engine::Text>()->SetText("Channel " + std::to_string(tile + 1));
    }
}

void DrawHomePage(benchmark::State& state, bool rounded) {
    engine::EngineSettings settings;
    settings.headless = true;
    settings.width = 1080;
    settings.height = 1920;
    settings.fixedStep = 1.0 / 60;
    // Declared before the engine, so that the folder is removed only after the engine is gone.
    const testsupport::TempDir folder;
    settings.dataDir = folder.Path();
    engine::Engine engine(settings);
    BuildHomePage(engine.GetScene(), rounded);
    engine.Step();
    for (auto _ : state) engine.DrawScene();
    state.counters["draw_calls"] = engine.GetRenderer()->DrawCallsLastFrame();
    state.counters["layer_pictures"] = static_cast<double>(engine.GetRenderer()->LayerTargetCount());
}

void BM_DrawHomePage(benchmark::State& state) {
    DrawHomePage(state, false);
}
BENCHMARK(BM_DrawHomePage)->Unit(benchmark::kMillisecond);

void BM_DrawHomePageRounded(benchmark::State& state) {
    DrawHomePage(state, true);
}
BENCHMARK(BM_DrawHomePageRounded)->Unit(benchmark::kMillisecond);

}  // namespace
