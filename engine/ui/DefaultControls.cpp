/*
 * Builds complete widgets as small trees of nodes and connects their parts to the controlling
 * component. The helpers at the top make a node with a RectTransform, place or stretch it, and add
 * an image or label; the Create functions combine them and return the component on the widget's
 * root node. Purely decorative parts are taken out of raycasts, so the pointer reaches the surface
 * behind them.
 */
#include "engine/ui/DefaultControls.h"

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {
namespace {

constexpr glm::vec4 kSurface{1, 1, 1, 1};
constexpr glm::vec4 kPanel{0.96f, 0.97f, 0.98f, 1};
constexpr glm::vec4 kTrack{0.86f, 0.88f, 0.91f, 1};
constexpr glm::vec4 kAccent{0.16f, 0.42f, 0.96f, 1};
constexpr glm::vec4 kInk{0.13f, 0.15f, 0.18f, 1};
constexpr glm::vec4 kFaintInk{0.55f, 0.58f, 0.62f, 1};
constexpr float kCorner = 24;
constexpr float kFontSize = 42;

// Slightly cool tints read as a touch of light on white surfaces.
ColorBlock SurfaceColors() {
    // The normal and disabled tints and the fade time stay at ColorBlock's defaults.
    ColorBlock colors;
    colors.highlighted = {0.93f, 0.95f, 1, 1};
    colors.pressed = {0.80f, 0.85f, 0.94f, 1};
    colors.selected = {0.96f, 0.97f, 1, 1};
    return colors;
}

Node* MakeNode(Node* parent, const char* name) {
    Node* node = Node::Create(name, parent);
    // Added at once, because Placed and Stretched use the RectTransform without a null check.
    node->AddComponent<RectTransform>();
    return node;
}

Node* Placed(Node* parent, const char* name, glm::vec2 anchor, glm::vec2 size,
             glm::vec2 position = glm::vec2(0)) {
    Node* node = MakeNode(parent, name);
    RectTransform::Of(node)->Place(anchor, size, position);
    return node;
}

// Makes a child that follows its parent's size, less the insets. In the insets, x is the left side
// and z the right.
Node* Stretched(Node* parent, const char* name, glm::vec4 insets = glm::vec4(0)) {
    Node* node = MakeNode(parent, name);
    RectTransform::Of(node)->Stretch(insets);
    return node;
}

Image* RoundedImage(Node* node, glm::vec4 color, float radius) {
    auto* image = node->AddComponent<Image>();
    image->SetColor(color);
    image->SetRoundedRect(radius);
    return image;
}

Text* Label(Node* node, const std::string& content, Alignment alignment, glm::vec4 color = kInk) {
    auto* text = node->AddComponent<Text>();
    text->SetText(content);
    text->SetFontSize(kFontSize);
    text->SetAlignment(alignment);
    // Labels stay on one line, so a long text runs on sideways instead of growing in height.
    text->SetWrap(false);
    text->SetColor(color);
    // Labels let the pointer through by default; CreateToggle turns this on again for its own
    // label.
    text->SetRaycastTarget(false);
    return text;
}

// A thin rounded bar, for drawn glyphs such as the dropdown's arrow.
void Bar(Node* parent, const char* name, glm::vec2 position, float degrees) {
    Node* bar = Placed(parent, name, {0.5f, 0.5f}, {22, 5}, position);
    RectTransform::Of(bar)->SetLocalEulerAngles({0, 0, degrees});
    // A radius of 2.5 is half the bar's thickness of 5, which makes the ends fully round.
    RoundedImage(bar, kInk, 2.5f)->SetRaycastTarget(false);
}

// A list item: a highlight, a dot shown for the chosen option, and its label.
Toggle* DropdownItem(Node* content) {
    Node* item = MakeNode(content, "Item");
    auto* rect = RectTransform::Of(item);
    // Anchored along the content's top edge with the pivot on its own top, the item spans the full
    // width and hangs downwards, 88 units high and 4 below the edge.
    rect->SetAnchors({0, 1}, {1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({0, 88});
    rect->SetAnchoredPosition({0, -4});
    auto* toggle = item->AddComponent<Toggle>();
    Image* background = RoundedImage(Stretched(item, "Item Background", {4, 0, 4, 0}), kSurface, 16);
    // The item's own node has no graphic, so the toggle is told to tint the background child.
    toggle->SetTargetGraphic(background);
    toggle->SetColors(SurfaceColors());
    // The dot is centred 40 units from the left and is 20 wide, so it ends at 50 and leaves 26
    // units before the label, which starts at 76.
    Node* check = Placed(item, "Item Checkmark", {0, 0.5f}, {20, 20}, {40, 0});
    auto* dot = check->AddComponent<Image>();
    dot->SetCircle();
    dot->SetColor(kAccent);
    dot->SetRaycastTarget(false);
    toggle->SetCheckmark(dot);
    // The label is left empty here, as the item is only the pattern for the list's entries.
    Label(Stretched(item, "Item Label", {76, 0, 24, 0}), "", Alignment::MiddleLeft);
    return toggle;
}

}  // namespace

Button* DefaultControls::CreateButton(Node* parent, const std::string& label) {
    Node* node = Placed(parent, "Button", {0.5f, 0.5f}, {360, 110});
    RoundedImage(node, kSurface, kCorner);
    auto* button = node->AddComponent<Button>();
    button->SetColors(SurfaceColors());
    // The side insets of 16 leave the text 360 - 32 = 328 units at the default size.
    Label(Stretched(node, "Text", {16, 0, 16, 0}), label, Alignment::MiddleCenter);
    return button;
}

Toggle* DefaultControls::CreateToggle(Node* parent, const std::string& label) {
    Node* node = Placed(parent, "Toggle", {0.5f, 0.5f}, {480, 80});
    auto* toggle = node->AddComponent<Toggle>();
    // The box is 64 wide and centred 32 from the left, so its edge meets the row's. The label's
    // inset of 88 then leaves a gap of 24 after it.
    Node* box = Placed(node, "Background", {0, 0.5f}, {64, 64}, {32, 0});
    // Only the box is tinted, as the row's own node carries no graphic. The toggle keeps
    // ColorBlock's default tints, unlike the widgets with white surfaces.
    toggle->SetTargetGraphic(RoundedImage(box, kTrack, 16));
    Node* check = Placed(box, "Checkmark", {0.5f, 0.5f}, {40, 40});
    Image* mark = RoundedImage(check, kAccent, 10);
    // The mark lies over the box and would otherwise take the pointer in its place.
    mark->SetRaycastTarget(false);
    toggle->SetCheckmark(mark);
    // The whole row takes the tap, not only the box.
    Label(Stretched(node, "Label", {88, 0, 0, 0}), label, Alignment::MiddleLeft)->SetRaycastTarget(true);
    return toggle;
}

Slider* DefaultControls::CreateSlider(Node* parent) {
    Node* node = Placed(parent, "Slider", {0.5f, 0.5f}, {600, 60});
    auto* slider = node->AddComponent<Slider>();
    Node* track = MakeNode(node, "Background");
    // The track is anchored to the middle line across the full width, so it stays 14 units thick
    // whatever the slider's height.
    RectTransform::Of(track)->SetAnchors({0, 0.5f}, {1, 0.5f});
    RectTransform::Of(track)->SetSizeDelta({0, 14});
    RoundedImage(track, kTrack, 7);

    // Fill and handle move inside areas inset by the handle's radius, so the handle never leaves the track.
    Node* fillArea = MakeNode(node, "Fill Area");
    RectTransform::Of(fillArea)->SetAnchors({0, 0.5f}, {1, 0.5f});
    // The 56 units taken off are the handle's width, 28 at each end: a slider 600 wide gets a fill
    // area of 544.
    RectTransform::Of(fillArea)->SetSizeDelta({-56, 14});
    // The fill reaches under the handle at both ends, so the track is covered from its very start.
    Node* fill = Stretched(fillArea, "Fill");
    // This adds the 56 units back around the fill's anchors, so a full fill is 544 + 56 = 600
    // wide, the length of the track.
    RectTransform::Of(fill)->SetSizeDelta({56, 0});
    RoundedImage(fill, kAccent, 7)->SetRaycastTarget(false);
    slider->SetFillRect(RectTransform::Of(fill));

    // The insets of 28 match the fill area's, so handle and fill travel over the same 544 units.
    Node* handleArea = Stretched(node, "Handle Slide Area", {28, 0, 28, 0});
    Node* handle = Stretched(handleArea, "Handle");
    // The height is stretched over the slider's 60 units less 4, which gives 56, the same as the
    // width added here; the two must agree for the knob to be round. Changing the 56 also means
    // changing the insets of both areas.
    RectTransform::Of(handle)->SetSizeDelta({56, -4});
    auto* knob = handle->AddComponent<Image>();
    knob->SetCircle();
    slider->SetHandleRect(RectTransform::Of(handle));
    slider->SetTargetGraphic(knob);
    slider->SetColors(SurfaceColors());
    return slider;
}

ScrollRect* DefaultControls::CreateScrollView(Node* parent, glm::vec2 size) {
    Node* node = Placed(parent, "Scroll View", {0.5f, 0.5f}, size);
    RoundedImage(node, kPanel, kCorner);
    auto* scroll = node->AddComponent<ScrollRect>();
    Node* viewport = Stretched(node, "Viewport");
    viewport->AddComponent<RectMask>();
    Node* content = MakeNode(viewport, "Content");
    auto* contentRect = RectTransform::Of(content);
    // Held at the viewport's top with the pivot on its top edge, the content grows downwards when
    // its height changes, and its first rows stay in place.
    contentRect->SetAnchors({0, 1}, {1, 1});
    contentRect->SetPivot({0.5f, 1});
    // The content starts as high as the view, so there is nothing to scroll until the caller makes
    // it taller.
    contentRect->SetSizeDelta({0, size.y});
    scroll->SetViewport(RectTransform::Of(viewport));
    scroll->SetContent(contentRect);
    scroll->SetHorizontal(false);
    return scroll;
}

Dropdown* DefaultControls::CreateDropdown(Node* parent, const std::vector<std::string>& options) {
    Node* node = Placed(parent, "Dropdown", {0.5f, 0.5f}, {520, 100});
    RoundedImage(node, kSurface, kCorner);
    auto* dropdown = node->AddComponent<Dropdown>();
    dropdown->SetColors(SurfaceColors());
    // The right inset of 84 keeps the caption clear of the arrow, whose 40-unit box is centred 48
    // from the right edge and so reaches 68 units in.
    dropdown->SetCaptionText(Label(Stretched(node, "Label", {28, 0, 84, 0}), "", Alignment::MiddleLeft));
    Node* arrow = Placed(node, "Arrow", {1, 0.5f}, {40, 40}, {-48, 0});
    // Each bar is 22 long and covers about 15.6 units across at 45 degrees, so with centres 6.5
    // either side of the middle their lower ends just overlap and form a V pointing down.
    Bar(arrow, "Left", {-6.5f, 0}, -45);
    Bar(arrow, "Right", {6.5f, 0}, 45);

    Node* list = MakeNode(node, "Template");
    auto* listRect = RectTransform::Of(list);
    // The list is anchored to the dropdown's bottom edge with its pivot at its own top, so it
    // opens downwards, as wide as the dropdown and 8 units below it.
    listRect->SetAnchors({0, 0}, {1, 0});
    listRect->SetPivot({0.5f, 1});
    listRect->SetSizeDelta({0, 440});
    listRect->SetAnchoredPosition({0, -8});
    RoundedImage(list, kSurface, kCorner);
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->SetHorizontal(false);
    // Clamped movement stops the list at its ends.
    scroll->SetMovement(ScrollRect::MovementType::Clamped);
    Node* viewport = Stretched(list, "Viewport", {0, 8, 0, 8});
    viewport->AddComponent<RectMask>();
    Node* content = MakeNode(viewport, "Content");
    auto* contentRect = RectTransform::Of(content);
    contentRect->SetAnchors({0, 1}, {1, 1});
    contentRect->SetPivot({0.5f, 1});
    // One item of 88 with 4 units above and 4 below makes 96; a change of the item's height or
    // offset in DropdownItem has to be carried over here.
    contentRect->SetSizeDelta({0, 96});
    scroll->SetViewport(RectTransform::Of(viewport));
    scroll->SetContent(contentRect);
    DropdownItem(content);
    // The template is switched off after it is complete, so it does not show as part of the closed
    // dropdown.
    list->SetActive(false);

    dropdown->SetTemplate(list);
    dropdown->AddOptions(options);
    return dropdown;
}

InputField* DefaultControls::CreateInputField(Node* parent, const std::string& placeholder) {
    Node* node = Placed(parent, "InputField", {0.5f, 0.5f}, {600, 100});
    RoundedImage(node, kSurface, kCorner);
    auto* field = node->AddComponent<InputField>();
    field->SetColors(SurfaceColors());
    // The mask sits on this inner area, not on the field, so text too long for its single line is
    // cut at the 28-unit margins and not at the rounded border.
    Node* area = Stretched(node, "Text Area", {28, 8, 28, 8});
    area->AddComponent<RectMask>();
    // Placeholder and text fill the same area with the same size and alignment, so typed text
    // begins just where the fainter placeholder stood.
    field->SetPlaceholder(
        Label(Stretched(area, "Placeholder"), placeholder, Alignment::MiddleLeft, kFaintInk));
    field->SetTextComponent(Label(Stretched(area, "Text"), "", Alignment::MiddleLeft));
    return field;
}

}  // namespace engine
