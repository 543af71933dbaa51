#pragma once

#include <functional>
#include <string>

#include "editor/EditorMedia.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
class Node;
class RectTransform;
class Text;
}  // namespace engine

namespace quilby {

class AnimatedImage;
class Animation;
class AnimationLister;
class ChannelAnimation;

// The animation editor: one document edited in a single scrolling panel whose rows are rebuilt for each
// of six menus, with three fixed buttons (finish, back, delete) and the tool buttons of the preview
// stage. Every edit goes to the document at once; saving writes its package. Entered from the settings,
// and leaving returns to them. The media of layers and the banner's sound are chosen by EditorMedia.
class EditorController : public engine::ComponentOf<EditorController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "EditorController";
    static inline EditorController* _instance = nullptr;
    static constexpr const char* kTemplates = "layouts/editor.json";
    static constexpr const char* kHasOpenedEditorKey = "HasOpenedEditor";
    // The settings fade out before the editor shows.
    static constexpr float kOpenDelaySeconds = 1.5f;
    static constexpr float kRowWidth = 935;

    enum MENU {
        CHANNEL_ANIMATION = 0,
        IMAGE_LIST = 1,
        IMAGE_EDIT = 2,
        ANIMATION_LIST = 3,
        ANIMATION_CREATE = 4,
        ANIMATION_EDIT = 5,
    };

    // Entering and leaving.
    static void OpenEditor(ChannelAnimation& document);
    static void ExitEditor();
    static bool SaveChannel();
    static bool IsOpen();

    // The panel.
    static void SetNewMenu(MENU menu);
    static void ClearOptions();
    static void SetupButtons(bool finish, bool back, bool del);
    static void SetButtonCallback(engine::Button* button, std::function<void()> action);
    static engine::Node* SpawnTitle(const std::string& id);
    static engine::Node* SpawnVoid(float height);
    // A copy of one of the editor's templates as the next row of the panel.
    static engine::Node* SpawnRow(const char* templateName);

    // Confirmations.
    static void FinishChannelAnim();
    static void DeleteChannelAnim();
    static void DeleteImage();
    static void DeleteAnimation();

    // Adding.
    static void CreateNewImage(bool isIcon);
    static void CreateNewVideo();
    static void CreateNewAnimation(const AnimationLister& entry);

    // The tool buttons.
    static void ShowDecoy();
    static void HideDecoy();
    static void ClickedInfo();
    static void ClickedGrid();
    static void ClickedPause();

    MENU CurrentMenu() const { return currentMenu_; }
    engine::Node* OptionsHolder() const;
    EditorMedia& Media() { return media_; }

    ChannelAnimation* currentChannelAnimation = nullptr;
    AnimatedImage* currentImage = nullptr;
    Animation* currentAnimation = nullptr;

    void ReadProperties(const engine::PropertyReader& reader) override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static EditorController* Instance(const char* operation);
    engine::Routine OpenRoutine(ChannelAnimation* document);
    void BindToolButtons();
    void DrawMenu(MENU menu);
    void DrawDocumentMenu();
    void DrawImageList();
    void DrawImageEdit();
    void DrawAnimationList();
    void DrawAnimationCreate();
    void DrawAnimationEdit();
    void SpawnImage_Edit(AnimatedImage& image);
    void SpawnAnimation_Edit(Animation& animation);
    void SpawnAnimation_Create(const AnimationLister& entry);
    void AskToCloneImage(AnimatedImage& image);
    void CloneImage(const AnimatedImage& image);
    engine::Node* StageGrid() const;
    static void ShowWelcomeOnce();
    static void AskToDiscard();
    static void LeaveToSettings();

    engine::Ref<engine::Node> channelEditor_;
    engine::Ref<engine::RectTransform> optionsHolder_;
    engine::Ref<engine::Button> finishButton_;
    engine::Ref<engine::Button> backButton_;
    engine::Ref<engine::Button> deleteButton_;
    engine::Ref<engine::Node> timerHolder_;
    engine::Ref<engine::Node> decoyIcon_;
    engine::Ref<engine::Node> decoyBanner_;
    engine::Ref<engine::Button> stageButton_;
    engine::Ref<engine::Button> hideStageButton_;
    engine::Ref<engine::Button> infoButton_;
    engine::Ref<engine::Button> gridButton_;
    engine::Ref<engine::Button> pauseButton_;
    MENU currentMenu_ = CHANNEL_ANIMATION;
    int layerRows_ = 0;
    int effectRows_ = 0;
    EditorMedia media_;
};

}  // namespace quilby
