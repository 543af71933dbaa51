#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class CanvasGroup;
class Image;
class Node;
class Text;
class Texture;
class Toggle;

// A choice among options. The caption shows the chosen option; a tap opens a list of all of them, made
// from a template: an inactive node below the dropdown holding one item with a Toggle (its label the
// first Text below it, or the one set as item text). The list opens on an overlay canvas of its own that
// sorts above everything, and closes when an option is chosen or when the screen is tapped outside it.
class Dropdown : public ComponentOf<Dropdown, Selectable>,
                 public PointerClickHandler,
                 public SubmitHandler,
                 public CancelHandler {
public:
    static constexpr const char* kTypeName = "Dropdown";
    static constexpr int kListSortingOrder = 30000;
    // Seconds the list takes to fade in or out.
    static constexpr float kFadeSeconds = 0.15f;

    struct Option {
        std::string text;
        std::shared_ptr<Texture> image;
    };

    UiEvent<int> onValueChanged;

    const std::vector<Option>& Options() const { return options_; }
    void SetOptions(std::vector<Option> options);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions() { SetOptions({}); }

    // The index of the chosen option, kept within the options.
    int Value() const { return value_; }
    void SetValue(int value) { Set(value, true); }
    void SetValueWithoutNotify(int value) { Set(value, false); }
    // Shows the chosen option in the caption.
    void RefreshShownValue();

    Text* CaptionText() const { return captionText_.Get(); }
    void SetCaptionText(Text* text);
    Image* CaptionImage() const { return captionImage_.Get(); }
    void SetCaptionImage(Image* image);
    Node* Template() const { return template_.Get(); }
    void SetTemplate(Node* templateNode);
    Text* ItemText() const { return itemText_.Get(); }
    void SetItemText(Text* text);
    Image* ItemImage() const { return itemImage_.Get(); }
    void SetItemImage(Image* image);

    void Show();
    void Hide();
    bool IsExpanded() const;
    // The open list's root (its items are the "Item ..." nodes below it), or null.
    Node* List() const { return open_.list.Get(); }

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit() override;
    void OnCancel() override;
    void RemapReferences(const CloneMap& map) override;
    void ReadProperties(const PropertyReader& reader) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    // Where the item's parts sit below the template, as child indices, so they can be found in a copy.
    struct ItemPaths {
        std::vector<int> item;
        std::vector<int> text;
        std::vector<int> image;
        bool hasText = false;
        bool hasImage = false;
    };

    void Set(int value, bool notify);
    bool FindItemPaths(ItemPaths& paths) const;
    Node* BuildListCanvas();
    void FillItems(Node* list, const ItemPaths& paths);
    // The list takes the template's place and size, in the list canvas's units.
    bool PlaceOverTemplate(Node* list, const Node* canvas);
    void FitOnScreen(Node* list, const Node* canvas);
    void OnItemChosen(int index, Toggle* toggle);
    void DestroyList();

    std::vector<Option> options_;
    int value_ = 0;
    Ref<Text> captionText_;
    Ref<Image> captionImage_;
    Ref<Node> template_;
    Ref<Text> itemText_;
    Ref<Image> itemImage_;

    // The open list; a copy of the dropdown starts closed.
    struct OpenList {
        OpenList() = default;
        OpenList(const OpenList&) {}
        OpenList& operator=(const OpenList&) { return *this; }
        Ref<Node> canvas;
        Ref<CanvasGroup> group;
        Ref<Node> list;
        bool hiding = false;
    } open_;
};

}  // namespace engine
