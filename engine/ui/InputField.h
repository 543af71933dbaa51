#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Graphic;
class Image;
class Node;
class Text;

// A single line of editable text. Selecting it starts editing: the platform's text input (and an
// on-screen keyboard on phones) starts, typed and composed text goes in at a blinking caret, the caret
// and a selection move with the arrows, Home and End (Shift extends), the pointer places the caret and
// a mouse drag selects. Numeric fields take only what keeps their text a number. Editing ends on Return,
// Escape or Back, or when something else is selected.
//
// The value is shown by a Text; a second graphic, the placeholder, shows while the value is empty. The
// caret and selection are drawn just behind the Text; text wider than its rectangle scrolls to keep the
// caret in view, so the Text should sit inside a RectMask.
class InputField : public ComponentOf<InputField, Selectable>,
                   public DragHandler,
                   public UpdateSelectedHandler,
                   public SubmitHandler,
                   public CancelHandler {
public:
    static constexpr const char* kTypeName = "InputField";
    // Integer numbers take digits after an optional leading minus; decimal numbers also one point (a
    // typed comma counts as the point).
    enum class ContentType { Standard, IntegerNumber, DecimalNumber };

    // After each edit that changed the text, once, and after text set by code with notification.
    UiEvent<const std::string&> onValueChanged;
    // When editing ends.
    UiEvent<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    // Kept to what the content type and character limit allow.
    void SetText(std::string text) { Assign(std::move(text), true); }
    void SetTextWithoutNotify(std::string text) { Assign(std::move(text), false); }

    ContentType GetContentType() const { return contentType_; }
    // The text is kept to the new rules, without notification.
    void SetContentType(ContentType type);
    // Characters at most; 0 for no limit.
    int CharacterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);
    bool SelectAllOnFocus() const { return selectAllOnFocus_; }
    void SetSelectAllOnFocus(bool value) { selectAllOnFocus_ = value; }
    // Blinks per second; 0 keeps the caret on.
    float CaretBlinkRate() const { return caretBlinkRate_; }
    void SetCaretBlinkRate(float rate);
    float CaretWidth() const { return caretWidth_; }
    void SetCaretWidth(float width);
    glm::vec4 CaretColor() const { return caretColor_; }
    void SetCaretColor(glm::vec4 color) { caretColor_ = color; }
    glm::vec4 SelectionColor() const { return selectionColor_; }
    void SetSelectionColor(glm::vec4 color) { selectionColor_ = color; }

    Text* TextComponent() const { return textComponent_.Get(); }
    void SetTextComponent(Text* text);
    Graphic* Placeholder() const { return placeholder_.Get(); }
    void SetPlaceholder(Graphic* placeholder);

    bool IsFocused() const { return editing_.focused; }
    // Selects the field (when it is not yet) and starts editing.
    void ActivateInputField();
    // Ends editing, keeping the selection.
    void DeactivateInputField();

    // Byte offsets into the text: the caret, and the other end of the selection.
    std::size_t CaretPosition() const { return editing_.caret; }
    std::size_t SelectionAnchor() const { return editing_.anchor; }
    void SetSelection(std::size_t anchor, std::size_t caret);
    void SelectAll() { SetSelection(0, text_.size()); }
    std::string SelectedText() const;
    // Whether the caret is drawn this frame.
    bool CaretShown() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    // Only the mouse selects by dragging; a finger's drag goes on to the scroll view around the field.
    bool AcceptsDrag(const PointerEventData& data) const override;
    void OnUpdateSelected() override;
    void OnSubmit() override;
    void OnCancel() override;
    void OnSelect() override;
    void OnDeselect() override;

    void RemapReferences(const CloneMap& map) override;
    void ReadProperties(const PropertyReader& reader) override;

protected:
    void OnDisable() override;
    void Update() override;

private:
    // What one editing session goes through; a copy of the field starts with none.
    struct Editing {
        Editing() = default;
        Editing(const Editing&) {}
        Editing& operator=(const Editing&) { return *this; }
        bool focused = false;
        std::size_t caret = 0;
        std::size_t anchor = 0;
        std::string composition;
        double blinkStart = 0;
        float scroll = 0;         // units the text is moved left to keep the caret in view
        float appliedScroll = 0;  // what of it the Text's position holds now
        Ref<Node> holder;
        Ref<Image> caretImage;
        Ref<Image> selectionImage;
        glm::ivec4 imeRect{-1};
    };

    void Assign(std::string text, bool notify);
    void StartEditing();
    void StopEditing();
    bool HasSelection() const { return editing_.caret != editing_.anchor; }
    // Filters and inserts typed text over the selection; whether the text changed.
    bool Insert(std::string_view typed);
    bool DeleteSelection();
    bool Backspace();
    bool ForwardDelete();
    void MoveCaret(std::size_t to, bool extend);
    bool HandleKeys();
    void Copy() const;
    std::string Clipboard() const;
    void ResetBlink();

    std::string ShownText() const;
    std::size_t ShownCaret() const;
    std::size_t TextIndexAt(glm::vec2 screen) const;
    void EnsureCaretNodes();
    void UpdateShown();
    void UpdateScroll();
    void UpdateCaretAndSelection();
    // Where the platform's input method shows its candidates: at the caret.
    void UpdateImeRect();

    std::string text_;
    ContentType contentType_ = ContentType::Standard;
    int characterLimit_ = 0;
    bool selectAllOnFocus_ = true;
    float caretBlinkRate_ = 0.94f;
    float caretWidth_ = 4;
    glm::vec4 caretColor_{0.16f, 0.42f, 0.96f, 1};
    glm::vec4 selectionColor_{0.16f, 0.42f, 0.96f, 0.28f};
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    Editing editing_;
};

}  // namespace engine
