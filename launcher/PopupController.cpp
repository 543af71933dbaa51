/*
 * Shows one popup at a time on a layer above the launcher. Show makes a popup from the template,
 * fills and sizes it, binds its buttons, slides it in from below and dims the background. Close
 * slides it out at the top in a routine and destroys it when the slide is over. currentPopup_ is
 * the state they share: as a new popup may replace it during a slide, the routine and the button
 * callbacks each remember the popup they belong to and compare it first.
 */
#include "launcher/PopupController.h"

#include <algorithm>
#include <utility>

#include "engine/assets/Layouts.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTweens.h"
#include "engine/ui/Text.h"
#include "launcher/CameraController.h"
#include "launcher/SingleInstance.h"
#include "launcher/TextController.h"

namespace quilby {
namespace {

using engine::Node;

constexpr const char* kTextPath = "Middle/Elements/Text";
constexpr const char* kOkButtonPath = "Middle/Elements/Button_OK";
constexpr const char* kYesNoPath = "Middle/Elements/ButtonsYesNo";

// A named part of a popup with the component asked for; logged when the template lacks it.
template <class T>
T* Part(const Node& popup, const char* path) {
    // T needs a kTypeName, which the message uses. Callers must be ready for null, unless
    // MakePopup has already checked the part.
    Node* node = popup.Find(path);
    T* component = node ? node->GetComponent<T>() : nullptr;
    if (!component)
        engine::Log::Error(std::string("PopupController: the popup template has no ") + T::kTypeName +
                           " at " + path);
    return component;
}

void Resize(Node& node, float width, float height) {
    if (auto* rect = engine::RectTransform::Of(&node)) rect->SetSize({width, height});
}

}  // namespace

PopupController* PopupController::Instance(const char* operation) {
    return SingleInstance<PopupController>::Require(operation);
}

void PopupController::Awake() {
    if (!SingleInstance<PopupController>::Claim(this)) return;
}

void PopupController::OnDestroy() {
    SingleInstance<PopupController>::Release(this);
}

void PopupController::ReadProperties(const engine::PropertyReader& reader) {
    // A missing property gives null here and leaves the earlier reference in place.
    if (Node* view = reader.NodeRef("popupView")) popupView_ = view;
    if (auto* background = reader.ComponentRef<engine::Image>("popupBackground"))
        popupBackground_ = background;
}

void PopupController::RemapReferences(const engine::CloneMap& map) {
    popupView_ = map.Remap(popupView_);
    popupBackground_ = map.Remap(popupBackground_);
}

Node* PopupController::CurrentPopup() const {
    return currentPopup_.Get();
}

// Null when there is no controller or the popup could not be made, so callers must check before
// they use the node.
Node* PopupController::ShowPopup(const std::string& id, PopupOptions options) {
    PopupController* controller = Instance("ShowPopup");
    return controller ? controller->Show(id, std::move(options)) : nullptr;
}

void PopupController::ClosePopup() {
    if (PopupController* controller = Instance("ClosePopup")) controller->Close();
}

bool PopupController::IsPopupOpen() {
    // Stays true while a closing popup slides out, as currentPopup_ is cleared only when the slide
    // ends. Keys that ask this therefore do not reach the channel behind it too early.
    return _instance && _instance->currentPopup_;
}

void PopupController::ShowBlocker() {
    PopupController* controller = Instance("ShowBlocker");
    // Turns on the layer without a popup, so that it takes the taps meant for what is below.
    if (controller && controller->popupView_) controller->popupView_->SetActive(true);
}

void PopupController::CloseBlocker() {
    // With no popup open, the closing routine just turns the layer off at once. An open popup
    // would be closed as well.
    ClosePopup();
}

// Removes the popup without the slide that ClosePopup plays.
void PopupController::DestroyCurrentPopup() {
    PopupController* controller = Instance("DestroyCurrentPopup");
    if (!controller) return;
    controller->DestroyPopup();
    // The layer goes with it, or it would go on taking the taps meant for what is below.
    if (controller->popupView_) controller->popupView_->SetActive(false);
}

Node* PopupController::Show(const std::string& id, PopupOptions options) {
    engine::Log::Info("Showing popup! " + id);
    // The earlier popup goes first, even if the new one then cannot be made.
    DestroyPopup();
    if (!popupView_) {
        engine::Log::Error("PopupController.ShowPopup: no popupView is set");
        return nullptr;
    }
    popupView_->SetActive(true);
    Node* popup = MakePopup();
    if (!popup) return nullptr;
    // Set before the buttons are bound, as their callbacks compare their own popup with this one.
    currentPopup_ = popup;
    // Starts one screen height below its resting place: on a 1920-unit screen it goes from y -1920
    // to 0, and closing takes it on to 1920.
    if (auto* rect = engine::RectTransform::Of(popup))
        rect->SetLocalPosition({0, -CameraController::GetFixedHeight(), 0});

    // The text must be in place before SizePopup measures it. Part cannot give null here, because
    // MakePopup turns down a template without this text.
    Part<engine::Text>(*popup, kTextPath)
        ->SetText(TextController::FillPlaceholders(TextController::GetTranslation(id), options.replacements));
    SizePopup(*popup, ExtraSizeOf(options));
    // One of the two callbacks is enough to show both buttons, and they take precedence over
    // okButton.
    if (options.onYes || options.onNo)
        ShowYesNoButtons(*popup, std::move(options.onYes), std::move(options.onNo));
    else if (options.okButton)
        ShowOkButton(*popup, std::move(options.onOk), options.closeOnOk);
    SlidePopup(*popup, 0, false);
    DimBackground(kDimmedAlpha, false);
    return popup;
}

float PopupController::ExtraSizeOf(const PopupOptions& options) {
    const bool buttons = options.okButton || options.onYes || options.onNo;
    // A size given in the options wins; otherwise the popup reserves room according to whether it
    // has buttons.
    return options.extraSize.value_or(buttons ? kButtonsExtraSize : kNoButtonExtraSize);
}

void PopupController::ShowOkButton(Node& popup, std::function<void()> onOk, bool closeOnOk) {
    auto* ok = Part<engine::Button>(popup, kOkButtonPath);
    if (!ok) return;
    ok->GetNode()->SetActive(true);
    // The callbacks hold a Ref to this popup instead of a plain pointer, so that a late click can
    // be told apart from one on the popup now showing.
    engine::Ref<Node> shown(&popup);
    if (!onOk) {
        // Without a callback, the listeners the template's button already has are kept and closing
        // is added to them.
        if (closeOnOk) ok->onClick.AddListener([shown] { ClosePopupIfCurrent(shown); });
        return;
    }
    // With a callback, the template's own listeners are dropped, so the click runs just what was
    // asked for.
    ok->onClick.RemoveAllListeners();
    ok->onClick.AddListener([onOk = std::move(onOk), closeOnOk, shown] {
        onOk();
        // The callback may have shown a popup of its own, which stays.
        if (closeOnOk) ClosePopupIfCurrent(shown);
    });
}

void PopupController::ShowYesNoButtons(Node& popup, std::function<void()> onYes, std::function<void()> onNo) {
    Node* buttons = popup.Find(kYesNoPath);
    if (!buttons) {
        engine::Log::Error(std::string("PopupController: the popup template has no ") + kYesNoPath);
        return;
    }
    buttons->SetActive(true);
    auto bind = [&buttons](const char* name, std::function<void()> callback) {
        auto* button = Part<engine::Button>(*buttons, name);
        // An empty callback adds no listener. No closing is added either, so a callback that
        // should end the popup has to call ClosePopup itself.
        if (button && callback) button->onClick.AddListener(std::move(callback));
    };
    bind("Button_Yes", std::move(onYes));
    bind("Button_No", std::move(onNo));
}

Node* PopupController::MakePopup() {
    Node* popup = engine::Layouts::Instantiate(kPopupLayout, kPopupTemplate, popupView_.Get());
    if (!popup) return nullptr;
    // Checked once here, so that Show and SizePopup can use the text without testing it again.
    if (!Part<engine::Text>(*popup, kTextPath)) {
        engine::Destroy(popup);
        return nullptr;
    }
    return popup;
}

// The text keeps its preferred height up to what the buttons leave; the card grows with it, never past
// the tallest popup.
// A popup is modal: its buttons must stay on a short screen too, so it is never taller than the screen
// less the margin a 1920-unit screen leaves around the tallest one.
float PopupController::MaxHeight() {
    // From 1920 units up the limit is kMaxHeight. On a screen of 1600 units it is 1600 - (1920 -
    // kMaxHeight), which is 320 less.
    return std::min(kMaxHeight, CameraController::GetFixedHeight() - (kReferenceHeight - kMaxHeight));
}

void PopupController::SizePopup(Node& popup, float extraSize) const {
    auto* text = Part<engine::Text>(popup, kTextPath);
    // Measured at the width the text will get, since the line breaks decide the height.
    const float preferred = text->PreferredHeight(kTextWidth);
    const float maxHeight = MaxHeight();
    // With a maximum of 1000 and an extra size of 200, a preferred height of 500 gives a text of
    // 500 and a card of 700; a preferred height of 900 is cut to 800 and the card stops at 1000.
    Resize(*text->GetNode(), kTextWidth, std::min(preferred, maxHeight - extraSize));
    const float cardHeight = std::min(preferred + extraSize, maxHeight);
    if (Node* middle = popup.Find("Middle")) Resize(*middle, kMiddleWidth, cardHeight);
    if (Node* elements = popup.Find("Middle/Elements")) Resize(*elements, kElementsWidth, cardHeight);
}

void PopupController::ClosePopupIfCurrent(const engine::Ref<Node>& popup) {
    // An empty reference is turned down first, as it could otherwise equal an empty currentPopup_
    // and start a close with nothing to close.
    if (_instance && popup && _instance->currentPopup_ == popup) ClosePopup();
}

void PopupController::Close() {
    engine::Log::Info("Closing popup!!");
    // The routine gets its own copy of the reference, so it still knows which popup it is closing
    // if currentPopup_ changes during the slide.
    StartRoutine(ClosePopupRoutine(currentPopup_));
}

engine::Routine PopupController::ClosePopupRoutine(engine::Ref<Node> popup) {
    // Nothing to slide out: this is how CloseBlocker takes away a layer that was shown alone.
    if (!popup) {
        if (popupView_) popupView_->SetActive(false);
        co_return;
    }
    SlidePopup(*popup, CameraController::GetFixedHeight(), true);
    DimBackground(0, true);
    // As long as the slide itself, so the popup is gone from the screen before it is destroyed.
    co_await engine::WaitForSeconds(kSlideSeconds);
    // Only the popup that is still current may take the layer with it; otherwise the newer one
    // would be hidden too.
    if (currentPopup_ == popup) {
        DestroyPopup();
        if (popupView_) popupView_->SetActive(false);
    } else {
        // A newer popup took the layer while this one left.
        engine::Destroy(popup.Get());
    }
}

// Hidden at once: the node itself goes at the end of the frame, as a button of it may be the one being
// clicked.
void PopupController::DestroyPopup() {
    Node* popup = currentPopup_.Get();
    // Cleared before the node is destroyed, so IsPopupOpen is false at once although the node
    // lasts until the end of the frame.
    currentPopup_ = nullptr;
    if (!popup) return;
    popup->SetActive(false);
    engine::Destroy(popup);
}

void PopupController::SlidePopup(Node& popup, float y, bool leaving) {
    auto* rect = engine::RectTransform::Of(&popup);
    if (!rect) return;
    // Two tweens on the layer's popups must not run together. Closing a popup that is still
    // arriving stops that slide, and the new one goes on from where the popup is.
    if (slideTween_) slideTween_->Kill();
    auto tween = engine::RectTweens::LocalMove(rect, {0, y, 0}, kSlideSeconds);
    // A leaving popup starts slowly and speeds up; an arriving one keeps the tween's default ease.
    if (tween && leaving) tween->SetEase(engine::Ease::InQuad);
    slideTween_ = tween;
}

void PopupController::DimBackground(float alpha, bool leaving) {
    if (!popupBackground_) return;
    // The earlier fade is stopped for the same reason: a popup shown while another leaves must not
    // have its dimming pulled back to 0.
    if (dimTween_) dimTween_->Kill();
    auto tween = engine::RectTweens::Fade(popupBackground_.Get(), alpha, kSlideSeconds);
    if (tween && leaving) tween->SetEase(engine::Ease::InQuad);
    dimTween_ = tween;
}

}  // namespace quilby
