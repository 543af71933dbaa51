/*
 * Lets the user pick one of several options through a list that exists only while it is open. Show
 * finds the item inside the template as child indices, copies the template onto a canvas of its
 * own, fills it with an item per option and then fits it to the screen. A tapped item goes through
 * OnItemChosen to Set, which updates the caption and notifies listeners. Closing is gradual: Hide
 * marks open_ as hiding, and Update fades the canvas and destroys it once invisible.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {
namespace {

// Child indices from ancestor down to node; false when node is not below ancestor.
bool PathBelow(const Node* ancestor, const Node* node, std::vector<int>& path) {
    // Walking up collects the deepest index first, hence the reversal: child 2 of the ancestor's
    // child 0 is gathered as {2, 0} and returned as {0, 2}. A node equal to the ancestor gives
    // true and an empty path, which Follow resolves to its starting node.
    path.clear();
    for (; node && node != ancestor; node = node->Parent()) path.push_back(node->SiblingIndex());
    std::reverse(path.begin(), path.end());
    return node == ancestor;
}

Node* Follow(Node* node, const std::vector<int>& path) {
    for (int index : path) {
        if (!node || index < 0 || index >= node->ChildCount()) return nullptr;
        node = node->Child(index);
    }
    return node;
}

// A rectangle's axis-aligned bounds in another node's units, through the pixels both are drawn at.
bool BoundsIn(const Node& target, const RectTransform& rect, glm::vec2& min, glm::vec2& max) {
    glm::mat4 rectToPixels, targetToPixels;
    if (!RectUtility::NodeToPixels(*rect.GetNode(), rectToPixels) ||
        !RectUtility::NodeToPixels(target, targetToPixels))
        return false;
    RectTransform::Rect area = rect.GetRect();
    glm::vec2 far = area.Max();
    const glm::vec2 corners[4] = {area.min, {area.min.x, far.y}, far, {far.x, area.min.y}};
    min = glm::vec2(1e30f);
    max = glm::vec2(-1e30f);
    for (glm::vec2 corner : corners) {
        glm::vec2 local;
        if (!RectUtility::PixelsToLocal(targetToPixels, glm::vec2(rectToPixels * glm::vec4(corner, 0, 1)),
                                        local))
            return false;
        min = glm::min(min, local);
        max = glm::max(max, local);
    }
    return true;
}

}  // namespace

void Dropdown::SetOptions(std::vector<Option> options) {
    options_ = std::move(options);
    // The inner max keeps the upper bound at 0 for an empty list, as std::clamp needs ordered
    // bounds. With three options a value of 5 becomes 2, and listeners are not told.
    value_ = std::clamp(value_, 0, std::max(0, static_cast<int>(options_.size()) - 1));
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& text : texts) options_.push_back({text, nullptr});
    RefreshShownValue();
}

// Clamping comes before the comparison, so with three options Set(7) does nothing while option 2
// is chosen. Value and caption change before the event, so listeners see the new state.
void Dropdown::Set(int value, bool notify) {
    value = std::clamp(value, 0, std::max(0, static_cast<int>(options_.size()) - 1));
    if (value == value_) return;
    value_ = value;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
    const Option* shown = options_.empty() ? nullptr : &options_[static_cast<size_t>(value_)];
    if (Text* caption = captionText_.Get()) caption->SetText(shown ? shown->text : std::string());
    if (Image* image = captionImage_.Get()) {
        image->SetTexture(shown ? shown->image : nullptr);
        image->SetEnabled(shown && shown->image);
    }
}

void Dropdown::SetCaptionText(Text* text) {
    captionText_ = text;
    RefreshShownValue();
}

void Dropdown::SetCaptionImage(Image* image) {
    captionImage_ = image;
    RefreshShownValue();
}

void Dropdown::SetTemplate(Node* templateNode) {
    template_ = templateNode;
}

void Dropdown::SetItemText(Text* text) {
    itemText_ = text;
}

void Dropdown::SetItemImage(Image* image) {
    itemImage_ = image;
}

bool Dropdown::IsExpanded() const {
    return open_.canvas && !open_.hiding;
}

// Records the item, its label and its picture as paths rather than pointers, because FillItems
// needs them in the copy. Without a template or an item the list does not open; a missing label or
// picture is just left unfilled.
bool Dropdown::FindItemPaths(ItemPaths& paths) const {
    Node* templateNode = template_.Get();
    if (!templateNode) {
        Log::Error("The dropdown " + GetNode()->Path() + " has no template to make its list from");
        return false;
    }
    auto toggles = templateNode->GetComponentsInChildren<Toggle>(true);
    Node* item = nullptr;
    for (Toggle* toggle : toggles) {
        Node* node = toggle->GetNode();
        // With an item text set, only a Toggle on that text's node or above it can be the item;
        // otherwise the first one below the template is taken.
        bool holdsText =
            !itemText_ || itemText_->GetNode() == node || itemText_->GetNode()->IsDescendantOf(node);
        if (node != templateNode && holdsText) {
            item = node;
            break;
        }
    }
    if (!item || !PathBelow(templateNode, item, paths.item)) {
        Log::Error("The dropdown template " + templateNode->Path() + " holds no item with a Toggle below it");
        return false;
    }
    Text* text = itemText_ ? itemText_.Get() : item->GetComponentInChildren<Text>(true);
    paths.hasText = text && PathBelow(item, text->GetNode(), paths.text);
    paths.hasImage = itemImage_ && PathBelow(item, itemImage_->GetNode(), paths.image);
    if (itemImage_ && !paths.hasImage)
        Log::Warning("The dropdown's item image is not inside its item; it is left out");
    return true;
}

void Dropdown::Show() {
    if (!IsActiveAndEnabled() || !IsInteractable() || IsExpanded()) return;
    ItemPaths paths;
    if (!FindItemPaths(paths)) return;
    // A list still fading out does not count as expanded, so one may be left here when the
    // dropdown is reopened; it goes before open_ is reused.
    DestroyList();
    Node* canvas = BuildListCanvas();
    if (!canvas) return;
    Node* list = Instantiate(*template_.Get(), canvas);
    list->SetName("List");
    list->SetActive(true);
    open_.list = list;
    if (!PlaceOverTemplate(list, canvas)) return;
    // Filling has to precede fitting, which compares the content height set here with the
    // viewport's.
    FillItems(list, paths);
    FitOnScreen(list, canvas);
}

Node* Dropdown::BuildListCanvas() {
    Scene* scene = GetNode()->GetScene();
    if (!scene) return nullptr;
    Node* canvasNode = Node::Create("Dropdown List", scene->Root());
    auto* canvas = canvasNode->AddComponent<Canvas>();
    canvas->SetSortingOrder(kListSortingOrder);
    canvasNode->AddComponent<RectTransform>()->SetSizeDelta({Screen::kDesignWidth, Screen::DesignHeight()});
    auto* group = canvasNode->AddComponent<CanvasGroup>();
    group->SetAlpha(0);

    // Takes every tap outside the list, and closes it.
    Node* blocker = Node::Create("Blocker", canvasNode);
    blocker->AddComponent<RectTransform>()->Stretch();
    // EventSystem::Raycast finds only graphics, so the button needs an image even though its
    // colour is fully transparent.
    blocker->AddComponent<Image>()->SetColor(glm::vec4(0));
    Ref<Dropdown> self(this);
    blocker->AddComponent<Button>()->onClick.AddListener([self] {
        if (self) self->Hide();
    });

    open_.canvas = canvasNode;
    open_.group = group;
    open_.hiding = false;
    return canvasNode;
}

void Dropdown::FillItems(Node* list, const ItemPaths& paths) {
    Node* prototype = Follow(list, paths.item);
    auto* prototypeRect = RectTransform::Of(prototype);
    auto* contentRect = RectTransform::Of(prototype->Parent());
    if (!prototypeRect || !contentRect) {
        Log::Error("The dropdown's item and its parent need rectangles");
        return;
    }
    float itemHeight = prototypeRect->Size().y;
    glm::vec2 first = prototypeRect->AnchoredPosition();
    Ref<Dropdown> self(this);
    for (size_t i = 0; i < options_.size(); ++i) {
        const Option& option = options_[i];
        Node* item = Instantiate(*prototype, prototype->Parent());
        item->SetName("Item " + std::to_string(i) + ": " + option.text);
        item->SetActive(true);
        // Items stack downwards from the prototype's place: with a height of 40 and the first at y
        // -20, item 2 lands at -100.
        RectTransform::Of(item)->SetAnchoredPosition(first -
                                                     glm::vec2(0, itemHeight * static_cast<float>(i)));
        if (Node* label = paths.hasText ? Follow(item, paths.text) : nullptr) {
            if (auto* text = label->GetComponent<Text>()) text->SetText(option.text);
        }
        if (Node* picture = paths.hasImage ? Follow(item, paths.image) : nullptr) {
            if (auto* image = picture->GetComponent<Image>()) {
                image->SetTexture(option.image);
                image->SetEnabled(option.image != nullptr);
            }
        }
        auto* toggle = item->GetComponent<Toggle>();
        // Set silently and before the listener is added, so opening the list does not count as a
        // choice.
        toggle->SetIsOnWithoutNotify(static_cast<int>(i) == value_);
        Ref<Toggle> toggleRef(toggle);
        int index = static_cast<int>(i);
        // The toggle's new state is ignored, because a tap that turns the chosen option's toggle
        // off still chooses that option.
        toggle->onValueChanged.AddListener([self, index, toggleRef](bool) {
            if (self) self->OnItemChosen(index, toggleRef.Get());
        });
    }
    prototype->SetActive(false);
    // The template's content holds one item and its padding; it grows by an item per further option.
    float padding = contentRect->Size().y - itemHeight;
    // A content of 60 with an item of 40 has 20 of padding, so three options need 140; with none,
    // only the padding remains.
    contentRect->SetSizeAlongAxis(1, padding + itemHeight * static_cast<float>(options_.size()));
}

bool Dropdown::PlaceOverTemplate(Node* list, const Node* canvas) {
    auto* listRect = RectTransform::Of(list);
    auto* templateRect = RectTransform::Of(template_.Get());
    glm::vec2 min, max;
    if (!listRect || !templateRect || !BoundsIn(*canvas, *templateRect, min, max)) {
        Log::Error("The dropdown's template needs a rectangle on a canvas to place its list");
        return false;
    }
    // The measured bounds already include the template's scale and rotation, so the copy must not
    // apply them a second time.
    listRect->SetLocalScale(glm::vec3(1));
    listRect->SetLocalEulerAngles(glm::vec3(0));
    listRect->Place({0.5f, 0.5f}, max - min, (min + max) * 0.5f);
    return true;
}

// Works on the list's edges in canvas units, with the origin at the screen's centre and y upwards.
// If the dropdown itself cannot be measured, the list stays where PlaceOverTemplate put it.
void Dropdown::FitOnScreen(Node* list, const Node* canvas) {
    auto* listRect = RectTransform::Of(list);
    auto* ownRect = RectTransform::Of(GetNode());
    glm::vec2 ownMin, ownMax;
    if (!ownRect || !BoundsIn(*canvas, *ownRect, ownMin, ownMax)) return;
    RectTransform::Rect area = listRect->GetRect();
    glm::vec2 min = glm::vec2(listRect->LocalPosition()) + area.min;
    glm::vec2 max = min + area.size;

    // Fewer options than the template has room for make it shorter, keeping its top edge.
    auto* scroll = list->GetComponent<ScrollRect>();
    RectTransform* viewport = scroll ? scroll->Viewport() : nullptr;
    RectTransform* content = scroll ? scroll->Content() : nullptr;
    if (viewport && content) {
        // A viewport of 160 around a content of 100 leaves 60 to spare, so the bottom edge rises
        // by 60, though never past the top.
        float spare = viewport->Size().y - content->Size().y;
        if (spare > 0) min.y = std::min(min.y + spare, max.y);
    }
    // Past the bottom of the screen, it opens above the dropdown instead.
    glm::vec2 screenHalf = glm::vec2(Screen::kDesignWidth, Screen::DesignHeight()) * 0.5f;
    float height = max.y - min.y;
    if (min.y < -screenHalf.y) {
        // The gap is kept on the other side: if the dropdown spans -300 to -260 and the list's top
        // is at -304, the gap is 4 and the list's new bottom is -256.
        float gap = ownMin.y - max.y;
        min.y = ownMax.y + gap;
        max.y = min.y + height;
    }
    // And it stays on screen.
    glm::vec2 shift = glm::max(glm::vec2(0), -screenHalf - min) - glm::max(glm::vec2(0), max - screenHalf);
    min += shift;
    max += shift;
    listRect->Place({0.5f, 0.5f}, max - min, (min + max) * 0.5f);

    if (scroll) {
        int count = static_cast<int>(options_.size());
        // 1 is the top and 0 the bottom, so option 1 of five gives 0.75. A single option would
        // divide by zero and uses 1 instead.
        float shown = count > 1 ? 1 - static_cast<float>(value_) / static_cast<float>(count - 1) : 1;
        scroll->SetVerticalNormalizedPosition(shown);
    }
}

void Dropdown::OnItemChosen(int index, Toggle* toggle) {
    // Choosing the option already chosen turns its toggle off; it stays on.
    if (toggle && !toggle->IsOn()) toggle->SetIsOnWithoutNotify(true);
    // Listeners run here while the list is still open. Choosing the current option again notifies
    // nobody but still closes the list.
    SetValue(index);
    Hide();
}

// Only starts the closing, and lets taps through to what lies beneath during the fade. Calls while
// closed or already fading do nothing.
void Dropdown::Hide() {
    if (!IsExpanded()) return;
    open_.hiding = true;
    if (CanvasGroup* group = open_.group.Get()) group->SetBlocksRaycasts(false);
    Select();
}

// Removes the list at once, without a fade. The blocker and the list are children of the canvas
// and go with it.
void Dropdown::DestroyList() {
    if (Node* canvas = open_.canvas.Get()) Destroy(canvas);
    open_.canvas = nullptr;
    open_.group = nullptr;
    open_.list = nullptr;
    open_.hiding = false;
}

void Dropdown::OnPointerClick(PointerEventData& data) {
    if (data.button == PointerButton::Left) Show();
}

void Dropdown::OnSubmit() {
    Show();
}

void Dropdown::OnCancel() {
    Hide();
}

void Dropdown::OnEnable() {
    Selectable::OnEnable();
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // The fade relies on Update, so a dropdown being disabled drops its list outright.
    DestroyList();
}

void Dropdown::OnDestroy() {
    DestroyList();
}

void Dropdown::Update() {
    Selectable::Update();
    CanvasGroup* group = open_.group.Get();
    if (!group) return;
    // A frame of 0.03 seconds moves the alpha by 0.2, so a full fade takes five of them. Hiding
    // during the fade-in continues from the alpha reached.
    float step = Time::deltaTime() / kFadeSeconds;
    group->SetAlpha(std::clamp(group->Alpha() + (open_.hiding ? -step : step), 0.0f, 1.0f));
    if (open_.hiding && group->Alpha() <= 0) DestroyList();
}

// Points a copied dropdown at the matching parts of its own copy. The open list needs no
// remapping, since OpenList copies as empty.
void Dropdown::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    captionText_ = map.Remap(captionText_);
    captionImage_ = map.Remap(captionImage_);
    template_ = map.Remap(template_);
    itemText_ = map.Remap(itemText_);
    itemImage_ = map.Remap(itemImage_);
}

void Dropdown::ReadProperties(const PropertyReader& reader) {
    Selectable::ReadProperties(reader);
    // A reference missing from the properties leaves the current one in place; a node without the
    // wanted component clears it.
    if (Node* node = reader.NodeRef("captionText")) SetCaptionText(node->GetComponent<Text>());
    if (Node* node = reader.NodeRef("captionImage")) SetCaptionImage(node->GetComponent<Image>());
    if (Node* node = reader.NodeRef("template")) SetTemplate(node);
    if (Node* node = reader.NodeRef("itemText")) SetItemText(node->GetComponent<Text>());
    if (Node* node = reader.NodeRef("itemImage")) SetItemImage(node->GetComponent<Image>());
    // Options usually come from code after loading, so the value is kept within them only then.
    value_ = std::max(0, reader.Int("value", value_));
}

}  // namespace engine
