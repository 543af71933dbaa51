#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class CloneMap;
class Image;
class Node;
class Tween;
}  // namespace engine

namespace quilby {

// How a popup shows, named at the call: ShowPopup(id, {.replacements = {name}, .onYes = ..., .onNo = ...}).
// By default its text is the translation alone and an OK button closes it.
struct PopupOptions {
    // Fill the text's {0}, {1}...
    std::vector<std::string> replacements;
    // Without it, and without yes and no, the popup has no button.
    bool okButton = true;
    // Replaces what the OK button does; it runs before the popup closes.
    std::function<void()> onOk;
    // OK closes the popup (after onOk, unless onOk showed another popup, which stays).
    bool closeOnOk = true;
    // With either, the popup has yes and no buttons instead of OK. They leave the popup up: the callbacks
    // close it when they need to.
    std::function<void()> onYes;
    std::function<void()> onNo;
    // The room under the text; by default what the buttons need, or less without a button.
    std::optional<float> extraSize;
};

// One modal message at a time over a dimmed screen: a translated text with an OK button, with yes and no
// buttons, or with none. The popup slides up from below the screen and leaves through the top. The same
// layer, shown without a popup, is an input blocker. Popups are copies of the "Popup" template of
// layouts/popup.json made inside popupView.
class PopupController : public engine::ComponentOf<PopupController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "PopupController";
    static inline PopupController* _instance = nullptr;

    static constexpr const char* kPopupLayout = "layouts/popup.json";
    static constexpr const char* kPopupTemplate = "Popup";
    // Design units.
    static constexpr float kTextWidth = 855;
    static constexpr float kMiddleWidth = 935;
    static constexpr float kElementsWidth = 855;
    static constexpr float kMaxHeight = 1850;
    // The screen height on which the tallest popup fits with kMaxHeight.
    static constexpr float kReferenceHeight = 1920;
    // The room left under the text for the buttons, and for no button.
    static constexpr float kButtonsExtraSize = 300;
    static constexpr float kNoButtonExtraSize = 150;
    static constexpr float kSlideSeconds = 0.4f;
    // 200 of 255.
    static constexpr float kDimmedAlpha = 0.78431374f;

    // The popup of the translated id, shown as the options say. Null when there is no controller or the
    // template is missing.
    static engine::Node* ShowPopup(const std::string& id, PopupOptions options = {});

    // Slides the current popup out, or hides the blocker at once.
    static void ClosePopup();
    static bool IsPopupOpen();
    // The layer without a popup: nothing below it takes input until CloseBlocker.
    static void ShowBlocker();
    static void CloseBlocker();
    static void DestroyCurrentPopup();

    PopupController() = default;
    // A copy keeps the layer's parts, never the popup shown.
    PopupController(const PopupController& other)
        : ComponentOf(other), popupView_(other.popupView_), popupBackground_(other.popupBackground_) {}

    engine::Node* CurrentPopup() const;
    void ReadProperties(const engine::PropertyReader& reader) override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static PopupController* Instance(const char* operation);
    static float MaxHeight();
    static void ClosePopupIfCurrent(const engine::Ref<engine::Node>& popup);
    static float ExtraSizeOf(const PopupOptions& options);
    static void ShowOkButton(engine::Node& popup, std::function<void()> onOk, bool closeOnOk);
    static void ShowYesNoButtons(engine::Node& popup, std::function<void()> onYes,
                                 std::function<void()> onNo);

    engine::Node* Show(const std::string& id, PopupOptions options);
    engine::Node* MakePopup();
    void SizePopup(engine::Node& popup, float extraSize) const;
    void Close();
    engine::Routine ClosePopupRoutine(engine::Ref<engine::Node> popup);
    void DestroyPopup();
    void SlidePopup(engine::Node& popup, float y, bool leaving);
    void DimBackground(float alpha, bool leaving);

    engine::Ref<engine::Node> popupView_;
    engine::Ref<engine::Image> popupBackground_;
    engine::Ref<engine::Node> currentPopup_;
    std::shared_ptr<engine::Tween> slideTween_;
    std::shared_ptr<engine::Tween> dimTween_;
};

}  // namespace quilby
