#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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
    // The room left under the text for the buttons, and for no button.
    static constexpr float kButtonsExtraSize = 300;
    static constexpr float kNoButtonExtraSize = 150;
    static constexpr float kSlideSeconds = 0.4f;
    // 200 of 255.
    static constexpr float kDimmedAlpha = 0.78431374f;

    // The popup of the translated id, its {0}, {1}... filled from replacements. extraSize is the room
    // under the text; with closePopupAfter, OK closes the popup. Null when there is no controller or the
    // template is missing.
    static engine::Node* ShowPopup(const std::string& id, bool addOkButton = true,
                                   const std::vector<std::string>& replacements = {},
                                   float extraSize = kButtonsExtraSize, bool closePopupAfter = true);
    // OK runs okCallback, then, with closePopup, closes the popup unless the callback showed another. An
    // empty callback gives a popup without a button.
    static engine::Node* ShowPopup(const std::string& id, std::function<void()> okCallback, bool closePopup,
                                   const std::vector<std::string>& replacements = {});
    // Yes and no run their callbacks and leave the popup up; the callbacks close it when they need to.
    // Any two callables are taken (a lambda without captures would otherwise also read as the bool of
    // the OK form).
    template <std::invocable YesCallback, std::invocable NoCallback>
    static engine::Node* ShowPopup(const std::string& id, YesCallback yesCallback, NoCallback noCallback,
                                   const std::vector<std::string>& replacements = {}) {
        return ShowYesNoPopup(id, std::function<void()>(std::move(yesCallback)),
                              std::function<void()>(std::move(noCallback)), replacements);
    }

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
    static void ClosePopupIfCurrent(const engine::Ref<engine::Node>& popup);
    static engine::Node* ShowYesNoPopup(const std::string& id, std::function<void()> yesCallback,
                                        std::function<void()> noCallback,
                                        const std::vector<std::string>& replacements);

    engine::Node* Show(const std::string& id, bool addOkButton, const std::vector<std::string>& replacements,
                       float extraSize, bool closePopupAfter);
    engine::Node* MakePopup();
    void SizePopup(engine::Node& popup, float extraSize) const;
    void Close();
    engine::Routine _ClosePopup(engine::Ref<engine::Node> popup);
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
