#include "launcher/PopupController.h"

#include <algorithm>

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

Node* PopupController::ShowPopup(const std::string& id, bool addOkButton,
                                 const std::vector<std::string>& replacements, float extraSize,
                                 bool closePopupAfter) {
    PopupController* controller = Instance("ShowPopup");
    return controller ? controller->Show(id, addOkButton, replacements, extraSize, closePopupAfter) : nullptr;
}

Node* PopupController::ShowPopup(const std::string& id, std::function<void()> okCallback, bool closePopup,
                                 const std::vector<std::string>& replacements) {
    if (!okCallback) return ShowPopup(id, false, replacements, kNoButtonExtraSize, false);
    Node* popup = ShowPopup(id, true, replacements, kButtonsExtraSize, false);
    auto* ok = popup ? Part<engine::Button>(*popup, kOkButtonPath) : nullptr;
    if (!ok) return popup;
    engine::Ref<Node> shown(popup);
    ok->onClick.RemoveAllListeners();
    ok->onClick.AddListener([okCallback = std::move(okCallback), closePopup, shown] {
        okCallback();
        // The callback may have shown a popup of its own, which stays.
        if (closePopup) ClosePopupIfCurrent(shown);
    });
    return popup;
}

Node* PopupController::ShowYesNoPopup(const std::string& id, std::function<void()> yesCallback,
                                      std::function<void()> noCallback,
                                      const std::vector<std::string>& replacements) {
    Node* popup = ShowPopup(id, false, replacements, kButtonsExtraSize, false);
    Node* buttons = popup ? popup->Find(kYesNoPath) : nullptr;
    if (!buttons) {
        if (popup)
            engine::Log::Error(std::string("PopupController: the popup template has no ") + kYesNoPath);
        return popup;
    }
    buttons->SetActive(true);
    auto bind = [&buttons](const char* name, std::function<void()> callback) {
        auto* button = Part<engine::Button>(*buttons, name);
        if (button && callback) button->onClick.AddListener(std::move(callback));
    };
    bind("Button_Yes", std::move(yesCallback));
    bind("Button_No", std::move(noCallback));
    return popup;
}

void PopupController::ClosePopup() {
    if (PopupController* controller = Instance("ClosePopup")) controller->Close();
}

bool PopupController::IsPopupOpen() {
    return _instance && _instance->currentPopup_;
}

void PopupController::ShowBlocker() {
    PopupController* controller = Instance("ShowBlocker");
    if (controller && controller->popupView_) controller->popupView_->SetActive(true);
}

void PopupController::CloseBlocker() {
    ClosePopup();
}

void PopupController::DestroyCurrentPopup() {
    if (PopupController* controller = Instance("DestroyCurrentPopup")) controller->DestroyPopup();
}

Node* PopupController::Show(const std::string& id, bool addOkButton,
                            const std::vector<std::string>& replacements, float extraSize,
                            bool closePopupAfter) {
    engine::Log::Info("Showing popup! " + id);
    DestroyPopup();
    if (!popupView_) {
        engine::Log::Error("PopupController.ShowPopup: no popupView is set");
        return nullptr;
    }
    popupView_->SetActive(true);
    Node* popup = MakePopup();
    if (!popup) return nullptr;
    currentPopup_ = popup;
    if (auto* rect = engine::RectTransform::Of(popup))
        rect->SetLocalPosition({0, -CameraController::GetFixedHeight(), 0});

    Part<engine::Text>(*popup, kTextPath)
        ->SetText(TextController::FillPlaceholders(TextController::GetTranslation(id), replacements));
    SizePopup(*popup, extraSize);
    if (addOkButton) {
        if (auto* ok = Part<engine::Button>(*popup, kOkButtonPath)) {
            ok->GetNode()->SetActive(true);
            if (closePopupAfter)
                ok->onClick.AddListener([shown = engine::Ref<Node>(popup)] { ClosePopupIfCurrent(shown); });
        }
    }
    SlidePopup(*popup, 0, false);
    DimBackground(kDimmedAlpha, false);
    return popup;
}

Node* PopupController::MakePopup() {
    Node* popup = engine::Layouts::Instantiate(kPopupLayout, kPopupTemplate, popupView_.Get());
    if (!popup) return nullptr;
    if (!Part<engine::Text>(*popup, kTextPath)) {
        engine::Destroy(popup);
        return nullptr;
    }
    return popup;
}

// The text keeps its preferred height up to what the buttons leave; the card grows with it, never past
// the tallest popup.
void PopupController::SizePopup(Node& popup, float extraSize) const {
    auto* text = Part<engine::Text>(popup, kTextPath);
    const float preferred = text->PreferredHeight(kTextWidth);
    Resize(*text->GetNode(), kTextWidth, std::min(preferred, kMaxHeight - extraSize));
    const float cardHeight = std::min(preferred + extraSize, kMaxHeight);
    if (Node* middle = popup.Find("Middle")) Resize(*middle, kMiddleWidth, cardHeight);
    if (Node* elements = popup.Find("Middle/Elements")) Resize(*elements, kElementsWidth, cardHeight);
}

void PopupController::ClosePopupIfCurrent(const engine::Ref<Node>& popup) {
    if (_instance && popup && _instance->currentPopup_ == popup) ClosePopup();
}

void PopupController::Close() {
    engine::Log::Info("Closing popup!!");
    StartRoutine(_ClosePopup(currentPopup_));
}

engine::Routine PopupController::_ClosePopup(engine::Ref<Node> popup) {
    if (!popup) {
        if (popupView_) popupView_->SetActive(false);
        co_return;
    }
    SlidePopup(*popup, CameraController::GetFixedHeight(), true);
    DimBackground(0, true);
    co_await engine::WaitForSeconds(kSlideSeconds);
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
    currentPopup_ = nullptr;
    if (!popup) return;
    popup->SetActive(false);
    engine::Destroy(popup);
}

void PopupController::SlidePopup(Node& popup, float y, bool leaving) {
    auto* rect = engine::RectTransform::Of(&popup);
    if (!rect) return;
    if (slideTween_) slideTween_->Kill();
    auto tween = engine::RectTweens::LocalMove(rect, {0, y, 0}, kSlideSeconds);
    if (tween && leaving) tween->SetEase(engine::Ease::InQuad);
    slideTween_ = tween;
}

void PopupController::DimBackground(float alpha, bool leaving) {
    if (!popupBackground_) return;
    if (dimTween_) dimTween_->Kill();
    auto tween = engine::RectTweens::Fade(popupBackground_.Get(), alpha, kSlideSeconds);
    if (tween && leaving) tween->SetEase(engine::Ease::InQuad);
    dimTween_ = tween;
}

}  // namespace quilby
