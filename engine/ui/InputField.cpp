/*
 * Keeps an editable UTF-8 string with a caret and an anchor, and mirrors it into a text graphic
 * with caret and selection images. Assigned, typed and pasted text all pass through Insert, which
 * applies the content type and character limit one character at a time. While focused,
 * OnUpdateSelected applies keys, typed text and the composition, then notifies listeners. Update
 * then refreshes the visuals in a fixed order, since the caret's place depends on the text shown
 * and on its scroll. Text offsets are bytes and must lie on character boundaries; the composition
 * is shown at the caret but is not part of the value.
 */
#include "engine/ui/InputField.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtility.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

constexpr const char* kHolderName = "Caret Holder";

bool IsContinuationByte(char byte) {
    // UTF-8 continuation bytes have the form 10xxxxxx. In "é" (C3 A9) the second byte matches and
    // the first does not.
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Steps over one whole character: in "aé", index 1 leads to 3, not to 2 in the middle of the "é".
// At or past the end it stays at the end.
std::size_t NextBoundary(std::string_view text, std::size_t index) {
    if (index >= text.size()) return text.size();
    ++index;
    while (index < text.size() && IsContinuationByte(text[index])) ++index;
    return index;
}

// The mirror of NextBoundary: in "aé", index 3 leads back to 1. An index past the end is first
// brought to the end.
std::size_t PreviousBoundary(std::string_view text, std::size_t index) {
    if (index == 0) return 0;
    index = std::min(index, text.size()) - 1;
    while (index > 0 && IsContinuationByte(text[index])) --index;
    return index;
}

// Counts the bytes that start a character, so "é" is one towards the limit although it takes two
// bytes. A combining mark counts separately.
int CharacterCount(std::string_view text) {
    return static_cast<int>(
        std::count_if(text.begin(), text.end(), [](char byte) { return !IsContinuationByte(byte); }));
}

// Whether the text is a number of the type, or the beginning of one as it is being typed.
bool IsValid(InputField::ContentType type, std::string_view text) {
    if (type == InputField::ContentType::Standard) return true;
    // A minus is accepted at the front and nowhere else. Unfinished input such as "", "-" or "."
    // passes too, or a number could not be typed from its start.
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.' && type == InputField::ContentType::DecimalNumber && !point) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

// Newlines and tabs are among these, which keeps pasted text on a single line. The character must
// not be empty; Insert passes at least one byte.
bool IsControl(std::string_view character) {
    unsigned char byte = static_cast<unsigned char>(character[0]);
    return byte < 0x20 || byte == 0x7F;
}

bool VideoRunning() {
    // The clipboard and text input calls belong to SDL's video subsystem, so they are skipped when
    // it is not initialised.
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

bool CommandHeld() {
    // Both Control and the GUI key (Command on a Mac) count, whatever the platform.
    return Input::GetKey(SDLK_LCTRL) || Input::GetKey(SDLK_RCTRL) || Input::GetKey(SDLK_LGUI) ||
           Input::GetKey(SDLK_RGUI);
}

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): a copy, since callers pass the field's own text too
void InputField::Assign(std::string text, bool notify) {
    // The old value is kept for the comparison at the end. Refilling an empty string through
    // Insert filters it by the typing rules: "12a3" in an integer field becomes "123".
    std::string previous = std::move(text_);
    text_.clear();
    editing_.caret = editing_.anchor = 0;
    Insert(text);
    editing_.caret = editing_.anchor = text_.size();
    UpdateShown();
    // Raised last, when text, caret and shown text already agree, so a listener may read or set
    // the field.
    if (notify && text_ != previous) onValueChanged.Invoke(text_);
}

void InputField::SetContentType(ContentType type) {
    contentType_ = type;
    // Assigning the text to itself runs it through the new filter.
    SetTextWithoutNotify(text_);
}

void InputField::SetCharacterLimit(int limit) {
    // Negative limits become 0, meaning none. A lower limit cuts existing text at its end, since
    // Insert keeps characters from the front until the limit is reached.
    characterLimit_ = std::max(0, limit);
    SetTextWithoutNotify(text_);
}

void InputField::SetCaretBlinkRate(float rate) {
    caretBlinkRate_ = std::max(0.0f, rate);
}

void InputField::SetCaretWidth(float width) {
    caretWidth_ = std::max(0.0f, width);
}

void InputField::SetTextComponent(Text* text) {
    textComponent_ = text;
    UpdateShown();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    placeholder_ = placeholder;
    UpdateShown();
}

void InputField::SetSelection(std::size_t anchor, std::size_t caret) {
    // Brings an offset past the end to the end, and one inside a character back to its start:
    // offset 1 in "é" becomes 0.
    auto onBoundary = [&](std::size_t index) {
        index = std::min(index, text_.size());
        while (index > 0 && index < text_.size() && IsContinuationByte(text_[index])) --index;
        return index;
    };
    editing_.anchor = onBoundary(anchor);
    editing_.caret = onBoundary(caret);
    ResetBlink();
}

std::string InputField::SelectedText() const {
    // The caret may lie before the anchor, as after Shift+Left, so the ends are ordered first.
    std::size_t start = std::min(editing_.caret, editing_.anchor),
                end = std::max(editing_.caret, editing_.anchor);
    return text_.substr(start, end - start);
}

bool InputField::Insert(std::string_view typed) {
    bool changed = false;
    // Characters are judged singly, so a refused one is skipped and the rest still go in.
    for (std::size_t i = 0; i < typed.size();) {
        std::size_t next = NextBoundary(typed, i);
        std::string character(typed.substr(i, next - i));
        i = next;
        if (IsControl(character)) continue;
        // Converted before validation, so "1,5" is accepted as "1.5".
        if (character == "," && contentType_ == ContentType::DecimalNumber) character = ".";
        std::size_t start = std::min(editing_.caret, editing_.anchor),
                    end = std::max(editing_.caret, editing_.anchor);
        // The candidate leaves out the selection, so replaced characters do not count towards the
        // limit. With limit 5, typing "abcd" over "ell" in "hello" gives "habco"; the "d" would
        // make six.
        std::string candidate = text_.substr(0, start) + character + text_.substr(end);
        if (!IsValid(contentType_, candidate)) continue;
        if (characterLimit_ > 0 && CharacterCount(candidate) > characterLimit_) continue;
        text_ = std::move(candidate);
        // The first accepted character uses up the selection and later ones follow it. If none is
        // accepted, the selection and its text stay.
        editing_.caret = editing_.anchor = start + character.size();
        changed = true;
    }
    return changed;
}

bool InputField::DeleteSelection() {
    if (!HasSelection()) return false;
    std::size_t start = std::min(editing_.caret, editing_.anchor),
                end = std::max(editing_.caret, editing_.anchor);
    // What is left of a number is still a number, or the beginning of one.
    text_.erase(start, end - start);
    // Both ends collapse to the start of the gap; an end left behind could point past the
    // shortened text.
    editing_.caret = editing_.anchor = start;
    return true;
}

bool InputField::Backspace() {
    if (HasSelection()) return DeleteSelection();
    if (editing_.caret == 0) return false;
    // Selects the character before the caret, so the deletion removes it whole, with all its
    // bytes.
    editing_.anchor = PreviousBoundary(text_, editing_.caret);
    return DeleteSelection();
}

bool InputField::ForwardDelete() {
    if (HasSelection()) return DeleteSelection();
    if (editing_.caret >= text_.size()) return false;
    // As in Backspace, but the temporary selection reaches over the character after the caret.
    editing_.anchor = NextBoundary(text_, editing_.caret);
    return DeleteSelection();
}

void InputField::MoveCaret(std::size_t to, bool extend) {
    // Stored as given, without the clamping of SetSelection, so callers must pass an offset on a
    // character boundary. Keeping the anchor is what extends the selection.
    editing_.caret = to;
    if (!extend) editing_.anchor = to;
    ResetBlink();
}

void InputField::Copy() const {
    // With nothing selected the clipboard keeps what it had.
    if (VideoRunning() && HasSelection()) SDL_SetClipboardText(SelectedText().c_str());
}

std::string InputField::Clipboard() const {
    if (!VideoRunning() || !SDL_HasClipboardText()) return {};
    // SDL hands over a buffer the caller must release with SDL_free, so it is copied into a string
    // first.
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

void InputField::ResetBlink() {
    // Restarts the cycle at its visible half, so the caret does not vanish just as it moves or
    // text is typed.
    editing_.blinkStart = Time::time();
}

bool InputField::CaretShown() const {
    if (!editing_.focused || HasSelection()) return false;
    if (caretBlinkRate_ <= 0) return true;
    // The caret is on for the first half of each period: at 2 blinks per second, 0.25 seconds on
    // and 0.25 off.
    double period = 1.0 / caretBlinkRate_;
    return std::fmod(Time::time() - editing_.blinkStart, period) < period * 0.5;
}

bool InputField::HandleKeys() {
    bool shift = Input::ShiftHeld();
    bool command = CommandHeld();
    bool changed = false;
    if (command && Input::GetKeyDown(SDLK_a)) SelectAll();
    // Cut copies here, before the next step deletes the selection; the other order would leave
    // nothing to copy.
    if (command && (Input::GetKeyDown(SDLK_c) || Input::GetKeyDown(SDLK_x))) Copy();
    if (command && Input::GetKeyDown(SDLK_x)) changed |= DeleteSelection();
    if (command && Input::GetKeyDown(SDLK_v)) changed |= Insert(Clipboard());
    if (Input::GetKeyDown(SDLK_BACKSPACE)) changed |= Backspace();
    if (Input::GetKeyDown(SDLK_DELETE)) changed |= ForwardDelete();
    // Taken after the edits above, which may have moved both ends. Without Shift an arrow
    // collapses a selection to its edge: with 2 to 5 selected, Left goes to 2 and Right to 5.
    std::size_t start = std::min(editing_.caret, editing_.anchor),
                end = std::max(editing_.caret, editing_.anchor);
    if (Input::GetKeyDown(SDLK_LEFT))
        MoveCaret(HasSelection() && !shift ? start : PreviousBoundary(text_, editing_.caret), shift);
    if (Input::GetKeyDown(SDLK_RIGHT))
        MoveCaret(HasSelection() && !shift ? end : NextBoundary(text_, editing_.caret), shift);
    if (Input::GetKeyDown(SDLK_HOME)) MoveCaret(0, shift);
    if (Input::GetKeyDown(SDLK_END)) MoveCaret(text_.size(), shift);
    // Reports text edits only; caret moves reset the blink themselves and must not raise
    // onValueChanged.
    return changed;
}

void InputField::OnUpdateSelected() {
    if (!editing_.focused) return;
    bool changed = HandleKeys();
    if (!Input::InputString().empty()) changed |= Insert(Input::InputString());
    // Replaced on each call, so a finished or cancelled composition disappears from the shown
    // text.
    editing_.composition = Input::CompositionString();
    if (changed) ResetBlink();
    UpdateShown();
    // Keys, paste and typed text of one call share this single notification, sent after the shown
    // text is up to date.
    if (changed) onValueChanged.Invoke(text_);
}

void InputField::StartEditing() {
    // Selection, submit and pointer presses can all lead here, so a second call during a session
    // must not reset the caret or selection.
    if (editing_.focused || !IsActiveAndEnabled() || !IsInteractable()) return;
    editing_.focused = true;
    editing_.composition.clear();
    // A value no real caret rectangle has, as its width is 1, so the first UpdateImeRect of the
    // session reports the position.
    editing_.imeRect = glm::ivec4(-1);
    if (selectAllOnFocus_)
        SetSelection(0, text_.size());
    else
        SetSelection(text_.size(), text_.size());
    if (VideoRunning()) SDL_StartTextInput();
    UpdateShown();
}

void InputField::StopEditing() {
    if (!editing_.focused) return;
    editing_.focused = false;
    // Uncommitted composition is dropped; it never entered text_.
    editing_.composition.clear();
    if (VideoRunning()) SDL_StopTextInput();
    UpdateShown();
}

void InputField::ActivateInputField() {
    // Selecting leads to OnSelect, which starts editing. A field that is already selected needs
    // the direct call.
    if (!IsSelected())
        Select();
    else
        StartEditing();
}

void InputField::DeactivateInputField() {
    // Makes onEndEdit fire once per session: after Return ends editing, the later loss of
    // selection finds the field unfocused and does nothing.
    if (!editing_.focused) return;
    StopEditing();
    onEndEdit.Invoke(text_);
}

void InputField::OnSelect() {
    StartEditing();
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::OnSubmit() {
    // Submit toggles: the field stays selected when Return ends editing, so the next Return
    // resumes it.
    if (editing_.focused)
        DeactivateInputField();
    else
        StartEditing();
}

void InputField::OnCancel() {
    DeactivateInputField();
}

std::size_t InputField::TextIndexAt(glm::vec2 screen) const {
    Text* text = textComponent_.Get();
    glm::vec2 local;
    // If the point cannot be converted, the caret's own offset is returned, which leaves it in
    // place.
    if (!text || !text->Rect() || !RectUtility::ScreenToLocal(*text->Rect(), screen, local))
        return editing_.caret;
    std::size_t shown = text->IndexAt(local);
    // A point inside the text being composed puts the caret where the composition sits.
    std::size_t composed = editing_.composition.size();
    // Maps an offset in the shown text back to text_. For "hello" with the caret at 2 and three
    // composed bytes, shown offset 1 stays 1, 4 falls in the composition and gives 2, and 6 gives
    // 3.
    if (shown <= editing_.caret) return shown;
    if (shown <= editing_.caret + composed) return editing_.caret;
    return std::min(shown - composed, text_.size());
}

void InputField::OnPointerDown(PointerEventData& data) {
    // Read before the base class handles the press, since that may select the field and start
    // editing.
    bool wasFocused = editing_.focused;
    Selectable::OnPointerDown(data);
    // A field still selected after Return or Escape edits again when pressed.
    if (data.button == PointerButton::Left && !editing_.focused && IsInteractable() &&
        EventSystem::Current().CurrentSelected() == GetNode())
        StartEditing();
    if (data.button != PointerButton::Left || !editing_.focused) return;
    // The press that starts editing keeps the select-all of the focus; later ones place the caret.
    if (wasFocused || !selectAllOnFocus_) MoveCaret(TextIndexAt(data.position), Input::ShiftHeld());
}

bool InputField::AcceptsDrag(const PointerEventData& data) const {
    return !data.IsTouch() && data.button == PointerButton::Left;
}

void InputField::OnDrag(PointerEventData& data) {
    // The anchor stays where the press put it, so the selection grows from there to the pointer.
    if (editing_.focused && data.button == PointerButton::Left) MoveCaret(TextIndexAt(data.position), true);
}

std::string InputField::ShownText() const {
    if (editing_.composition.empty()) return text_;
    // Bounded because substr throws when its start lies past the end.
    std::size_t caret = std::min(editing_.caret, text_.size());
    return text_.substr(0, caret) + editing_.composition + text_.substr(caret);
}

std::size_t InputField::ShownCaret() const {
    // Behind the composed text, where the next composed character appears. Meant for positions in
    // the shown text, not for indexing text_.
    return editing_.caret + editing_.composition.size();
}

void InputField::UpdateShown() {
    std::string shown = ShownText();
    // Tests the shown text, not the value, so the placeholder gives way as soon as composing
    // begins. It comes before the move below, which empties the string.
    if (Graphic* placeholder = placeholder_.Get()) placeholder->SetEnabled(shown.empty());
    if (Text* text = textComponent_.Get()) text->SetText(std::move(shown));
}

void InputField::EnsureCaretNodes() {
    Text* text = textComponent_.Get();
    Node* textNode = text ? text->GetNode() : nullptr;
    Node* parent = textNode ? textNode->Parent() : nullptr;
    // Without a parent there is nowhere to put the nodes yet, and Update tries again. If the text
    // moves to another parent, the check fails and a holder is found or made there.
    if (!parent || (editing_.holder && editing_.holder->Parent() == parent)) return;
    // A copied field starts without a holder reference although its parent may already contain the
    // node; searching by name avoids a second one.
    Node* holder = parent->Find(kHolderName);
    if (!holder) {
        holder = Node::Create(kHolderName, parent);
        holder->AddComponent<RectTransform>();
        // Just behind the text, so the selection shades the glyphs without hiding them.
        holder->SetSiblingIndex(textNode->SiblingIndex());
        for (const char* name : {"Selection", "Caret"}) {
            Node* part = Node::Create(name, holder);
            part->AddComponent<RectTransform>();
            // The images must not catch presses meant for the field.
            part->AddComponent<Image>()->SetRaycastTarget(false);
        }
    }
    editing_.holder = holder;
    // A holder found by name may lack either part; the reference is then null and placing it is
    // skipped.
    editing_.selectionImage =
        holder->Find("Selection") ? holder->Find("Selection")->GetComponent<Image>() : nullptr;
    editing_.caretImage = holder->Find("Caret") ? holder->Find("Caret")->GetComponent<Image>() : nullptr;
}

void InputField::UpdateScroll() {
    Text* text = textComponent_.Get();
    RectTransform* rect = text ? text->Rect() : nullptr;
    if (!rect) return;
    RectTransform::Rect area = rect->GetRect();
    float left = text->CaretPosition(0).top.x;
    float right = text->CaretPosition(ShownText().size()).top.x;
    float caret = text->CaretPosition(ShownCaret()).top.x;
    // Positive values move the text left. With a rectangle from 0 to 100 and the caret at 130, the
    // allowed range is 30 to 130, so a scroll of 0 becomes 30, just enough to show the caret.
    float& scroll = editing_.scroll;
    // While editing the caret stays in view; otherwise the text shows from its beginning.
    if (editing_.focused)
        scroll = std::clamp(scroll, caret - area.Max().x, caret - area.min.x);
    else
        scroll = 0;
    // Never scrolled further than the text reaches past its rectangle.
    scroll = std::clamp(scroll, std::min(0.0f, left - area.min.x), std::max(0.0f, right - area.Max().x));
    if (scroll == editing_.appliedScroll) return;
    glm::vec2 position = rect->AnchoredPosition();
    // Applies the difference, not an absolute position, so the text's own placement survives:
    // going from 0 to 30 moves it 30 units left, and returning to 0 moves it back.
    position.x += editing_.appliedScroll - scroll;
    rect->SetAnchoredPosition(position);
    editing_.appliedScroll = scroll;
}

void InputField::UpdateCaretAndSelection() {
    Text* text = textComponent_.Get();
    RectTransform* textRect = text ? text->Rect() : nullptr;
    Node* holder = editing_.holder.Get();
    // Nothing can be placed until EnsureCaretNodes has found or made the holder.
    if (!textRect || !holder) return;
    // The holder lies exactly over the text, so both share their units.
    auto* holderRect = RectTransform::Of(holder);
    holderRect->SetAnchors(textRect->AnchorMin(), textRect->AnchorMax());
    holderRect->SetPivot(textRect->Pivot());
    holderRect->SetSizeDelta(textRect->SizeDelta());
    holderRect->SetAnchoredPosition(textRect->AnchoredPosition());
    holderRect->SetLocalScale(textRect->LocalScale());
    holderRect->SetLocalRotation(textRect->LocalRotation());

    auto place = [&](Image* image, glm::vec2 min, glm::vec2 size, glm::vec4 color, bool shown) {
        if (!image) return;
        image->SetEnabled(shown);
        image->SetColor(color);
        image->Rect()->Place(textRect->Pivot(), size, min, glm::vec2(0));
    };
    Text::Caret caret = text->CaretPosition(ShownCaret());
    // The caret is centred on the gap between characters: 4 units wide at x 50, it covers 48 to
    // 52. Subtracting the height turns its top into the lower corner.
    place(editing_.caretImage.Get(), {caret.top.x - caretWidth_ * 0.5f, caret.top.y - caret.height},
          {caretWidth_, caret.height}, caretColor_, CaretShown());
    std::size_t start = std::min(editing_.caret, editing_.anchor),
                end = std::max(editing_.caret, editing_.anchor);
    Text::Caret from = text->CaretPosition(start), to = text->CaretPosition(end);
    // Offsets outlive the editing session, so focus is checked as well; otherwise a field left
    // with a selection would stay shaded.
    place(editing_.selectionImage.Get(), {from.top.x, from.top.y - from.height},
          {to.top.x - from.top.x, from.height}, selectionColor_, editing_.focused && HasSelection());
}

void InputField::UpdateImeRect() {
    Text* text = textComponent_.Get();
    if (!editing_.focused || !VideoRunning() || !text || !text->Rect()) return;
    Text::Caret caret = text->CaretPosition(ShownCaret());
    glm::vec2 top, bottom;
    // If either end of the caret cannot be projected, the input method keeps the last rectangle it
    // was given.
    if (!RectUtility::LocalToScreen(*text->Rect(), caret.top, top) ||
        !RectUtility::LocalToScreen(*text->Rect(), caret.top - glm::vec2(0, caret.height), bottom))
        return;
    glm::vec2 pixelsTop = RectUtility::ScreenToPixels(top),
              pixelsBottom = RectUtility::ScreenToPixels(bottom);
    // Pixel y grows downwards here, so the height is bottom minus top. It is at least 1, even when
    // a small caret rounds to nothing.
    glm::ivec4 rect(static_cast<int>(pixelsTop.x), static_cast<int>(pixelsTop.y), 1,
                    std::max(1, static_cast<int>(pixelsBottom.y - pixelsTop.y)));
    // Told only when it moves: input methods may redraw their window on every call.
    if (rect == editing_.imeRect) return;
    editing_.imeRect = rect;
    SDL_Rect sdlRect{rect.x, rect.y, rect.z, rect.w};
    SDL_SetTextInputRect(&sdlRect);
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // Quietly: a field going away mid-edit is no decision about its text.
    StopEditing();
    // Hides the caret and selection now that focus is gone, without waiting for another Update.
    UpdateCaretAndSelection();
}

void InputField::Update() {
    Selectable::Update();
    // Ends a session whose selection went elsewhere without OnDeselect having ended it.
    if (editing_.focused && !IsSelected()) DeactivateInputField();
    EnsureCaretNodes();
    UpdateShown();
    // Needs the text just set, to measure it, and must run before the caret is placed, because the
    // holder copies the text's scrolled position. The input method's rectangle depends on that
    // position too.
    UpdateScroll();
    UpdateCaretAndSelection();
    UpdateImeRect();
}

void InputField::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    // Points a cloned field at the Text and placeholder of its own copy. The caret nodes are
    // absent here because a copied session holds no references; EnsureCaretNodes finds them again.
    textComponent_ = map.Remap(textComponent_);
    placeholder_ = map.Remap(placeholder_);
}

void InputField::ReadProperties(const PropertyReader& reader) {
    Selectable::ReadProperties(reader);
    if (Node* node = reader.NodeRef("textComponent")) SetTextComponent(node->GetComponent<Text>());
    if (Node* node = reader.NodeRef("placeholder")) SetPlaceholder(node->GetComponent<Graphic>());
    // Type and limit are stored directly, since their setters would refilter the old text before
    // the new one is read.
    contentType_ = static_cast<ContentType>(reader.Choice(
        "contentType", {"standard", "integerNumber", "decimalNumber"}, static_cast<int>(contentType_)));
    characterLimit_ = std::max(0, reader.Int("characterLimit", characterLimit_));
    SetSelectAllOnFocus(reader.Bool("selectAllOnFocus", selectAllOnFocus_));
    SetCaretBlinkRate(reader.Float("caretBlinkRate", caretBlinkRate_));
    SetCaretWidth(reader.Float("caretWidth", caretWidth_));
    SetCaretColor(reader.Color("caretColor", caretColor_));
    SetSelectionColor(reader.Color("selectionColor", selectionColor_));
    // Comes last so that the text is filtered by the type and limit just read. The current text is
    // the fallback, so it is brought under the new rules too, and loading raises no
    // onValueChanged.
    SetTextWithoutNotify(reader.String("text", text_));
}

}  // namespace engine
