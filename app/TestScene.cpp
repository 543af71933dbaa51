/*
 * Builds a fixed scene of a camera and one canvas of plain shapes, most of them still and one
 * moved by a tween. AddShape makes each shape under a given parent, and Build then rounds,
 * rotates, masks or animates it through the returned image. Order matters where shapes overlap, as
 * later ones are drawn over earlier ones.
 */
#include "app/TestScene.h"

#include <glm/glm.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTweens.h"

namespace quilby {
namespace {

using engine::Image;
using engine::Node;
using engine::RectTransform;

Image* AddShape(Node* parent, const char* name, glm::vec2 size, glm::vec2 position, glm::vec4 color) {
    Node* node = Node::Create(name, parent);
    node->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, size, position);
    auto* image = node->AddComponent<Image>();
    image->SetColor(color);
    return image;
}

}  // namespace

void TestScene::Build(engine::Scene& scene) {
    Node* cameraNode = Node::Create("Main Camera", scene.Root());
    auto* camera = cameraNode->AddComponent<engine::Camera>();
    // The orthographic size is half the visible height, so the view covers the full design height.
    camera->SetOrthographicSize(engine::Screen::DesignHeight() / 2);
    camera->SetBackgroundColor({0.04f, 0.05f, 0.09f, 1});

    Node* canvas = Node::Create("Canvas", scene.Root());
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<RectTransform>()->SetSizeDelta(
        {engine::Screen::kDesignWidth, engine::Screen::DesignHeight()});

    Image* backdrop = AddShape(canvas, "Backdrop", {0, 0}, {0, 0}, {0.09f, 0.11f, 0.18f, 1});
    // The zero size given above is not what shows: stretching ties the rect to the canvas with 40
    // on each side.
    backdrop->Rect()->Stretch({40, 40, 40, 40});
    backdrop->SetRoundedRect(48);

    // Three tinted cards fanned out around the centre; the last drawn is on top.
    const glm::vec4 colors[3] = {
        {0.95f, 0.42f, 0.38f, 1}, {0.98f, 0.77f, 0.30f, 1}, {0.22f, 0.78f, 0.72f, 1}};
    // The upright card comes last, so it lies over the two tilted ones.
    const float angles[3] = {-18, 18, 0};
    for (int i = 0; i < 3; ++i) {
        Image* card = AddShape(canvas, "Card", {420, 560}, {0, 120}, colors[i]);
        card->SetRoundedRect(36);
        card->Rect()->SetLocalEulerAngles({0, 0, angles[i]});
    }
    AddShape(canvas, "Ring", {260, 260}, {0, 120}, {1, 1, 1, 0.9f})->SetCircle(14);

    // A window that clips a rotated stripe wider than itself.
    Image* window = AddShape(canvas, "Window", {640, 220}, {0, -420}, {0.16f, 0.19f, 0.30f, 1});
    window->GetNode()->AddComponent<engine::RectMask>();
    // The stripe is a child of the window so that the mask clips it; at 1000 wide against 640 it
    // overhangs on both sides.
    Image* stripe = AddShape(window->GetNode(), "Stripe", {1000, 90}, {0, 0}, {0.62f, 0.48f, 0.98f, 1});
    stripe->Rect()->SetLocalEulerAngles({0, 0, 12});

    // A bar that slides across in two seconds: half-way at one second.
    Image* bar = AddShape(canvas, "Bar", {120, 60}, {-400, -700}, {1, 1, 1, 1});
    bar->SetRoundedRect(30);
    // Linear easing keeps the position easy to check: 800 units in 2 seconds is 400 a second, so x
    // is 0 after one second.
    engine::RectTweens::AnchorMove(bar->Rect(), {400, -700}, 2.0f)->SetEase(engine::Ease::Linear);
}

}  // namespace quilby
