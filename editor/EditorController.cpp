/*
 * Runs the animation editor as a loop of redraws. OpenEditor waits for the settings to fade,
 * stores the document in currentChannelAnimation and calls SetNewMenu, which empties the panel and
 * lets DrawMenu fill it again from the current selection. Row handlers change currentImage or
 * currentAnimation first and then ask for the next menu, so those three raw pointers are the state
 * that the menus, EditorMedia and the confirmations share. They have to be set before a redraw and
 * cleared when their object is deleted, because the drawing code reads them at once. ExitEditor
 * undoes this in reverse and hands the screen back to the settings.
 */
#include "editor/EditorController.h"

#include <array>
#include <charconv>
#include <utility>

#include "animations/AnimatedImage.h"
#include "animations/AnimationController.h"
#include "animations/AnimationLister.h"
#include "animations/ChannelAnimation.h"
#include "animations/OptionsSpawner.h"
#include "animations/PreviewController.h"
#include "channels/ChannelController.h"
#include "channels/SaveManager.h"
#include "engine/assets/Layouts.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "input/WiimoteController.h"
#include "launcher/AppController.h"
#include "launcher/PopupController.h"
#include "launcher/SingleInstance.h"
#include "launcher/TabController.h"
#include "launcher/TextController.h"
#include "settings/LongClickButton.h"
#include "settings/SettingsController.h"

namespace quilby {
namespace {

constexpr const char* kTitleTemplate = "TitleRow";
constexpr const char* kImageListTemplate = "LayerRow";
constexpr const char* kImageAddTemplate = "AddImageRow";
constexpr const char* kIconAddTemplate = "AddIconRow";
constexpr const char* kVideoAddTemplate = "AddVideoRow";
constexpr const char* kButtonAddImageTemplate = "LayersRow";
constexpr const char* kButtonAddAnimationTemplate = "AddEffectRow";
constexpr const char* kCurrentAnimationTemplate = "EffectRow";
constexpr const char* kAnimationAddTemplate = "CatalogueRow";

// A null node is passed over, so callers can hand in the result of a lookup that may have found
// nothing.
void SetShown(engine::Node* node, bool shown) {
    if (node) node->SetActive(shown);
}

// Seconds as the shortest text that reads back the same ("1.5", "-1", "0").
std::string NumberText(float value) {
    // The shortest form of a float that reads back the same takes at most 15 characters, as in
    // "-1.17549435e-38", so 32 are ample. to_chars writes no terminating zero, which is why the
    // string is built from the start and end pointers.
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

// A null row, or one without a "Button" child, is ignored, so the result of SpawnRow can be passed
// straight in. The listener is added to those already there, which is right for freshly made rows
// but not for the fixed buttons; those go through SetButtonCallback.
void OnClick(engine::Node* row, std::function<void()> action) {
    if (auto* button = row ? row->Find<engine::Button>("Button") : nullptr)
        button->onClick.AddListener(std::move(action));
}

// Only the No answer closes the popup here. Whatever is passed as onYes has to call ClosePopup
// itself once its work is done.
void AskYesNo(const char* id, std::function<void()> onYes) {
    PopupController::ShowPopup(id,
                               {.onYes = std::move(onYes), .onNo = [] { PopupController::ClosePopup(); }});
}

}  // namespace

// The operation's name is handed on to Require. Callers treat a null result as nothing to do and
// return early, so the static entry points can be called while no editor exists.
EditorController* EditorController::Instance(const char* operation) {
    return SingleInstance<EditorController>::Require(operation);
}

void EditorController::Awake() {
    // The media helper gets its editor before the claim is tried, so it is bound even in an editor
    // that loses the claim and returns on the next line.
    media_.Awake(*this);
    // An editor that loses the claim stops here, leaving the tool buttons and the remote's home
    // button to the one that holds it.
    if (!SingleInstance<EditorController>::Claim(this)) return;
    BindToolButtons();
    // A remote's home button is the stage's pause.
    WiimoteController::homePressed = &ClickedPause;
}

void EditorController::OnDestroy() {
    // Only the holder of the claim set the hook, so another editor being destroyed must not clear
    // it. The test comes before Release because it relies on _instance still naming this editor.
    if (_instance == this) WiimoteController::homePressed = nullptr;
    SingleInstance<EditorController>::Release(this);
}

void EditorController::ReadProperties(const engine::PropertyReader& reader) {
    // A key that is absent leaves the field as it was instead of resetting it to null.
    const auto node = [&reader](const char* key, engine::Ref<engine::Node>& field) {
        if (reader.Has(key)) field = reader.NodeRef(key);
    };
    const auto button = [&reader](const char* key, engine::Ref<engine::Button>& field) {
        if (reader.Has(key)) field = reader.ComponentRef<engine::Button>(key);
    };
    node("channelEditor", channelEditor_);
    if (reader.Has("optionsHolder"))
        optionsHolder_ = reader.ComponentRef<engine::RectTransform>("optionsHolder");
    button("finishButton", finishButton_);
    button("backButton", backButton_);
    button("deleteButton", deleteButton_);
    node("timerHolder", timerHolder_);
    node("decoyIcon", decoyIcon_);
    node("decoyBanner", decoyBanner_);
    button("stageButton", stageButton_);
    button("hideStageButton", hideStageButton_);
    button("infoButton", infoButton_);
    button("gridButton", gridButton_);
    button("pauseButton", pauseButton_);
}

// Each reference that ReadProperties fills is passed through the map, so that a cloned editor uses
// the nodes of its own copy. A new reference field read from the layout has to be added in both
// methods.
void EditorController::RemapReferences(const engine::CloneMap& map) {
    channelEditor_ = map.Remap(channelEditor_);
    optionsHolder_ = map.Remap(optionsHolder_);
    finishButton_ = map.Remap(finishButton_);
    backButton_ = map.Remap(backButton_);
    deleteButton_ = map.Remap(deleteButton_);
    timerHolder_ = map.Remap(timerHolder_);
    decoyIcon_ = map.Remap(decoyIcon_);
    decoyBanner_ = map.Remap(decoyBanner_);
    stageButton_ = map.Remap(stageButton_);
    hideStageButton_ = map.Remap(hideStageButton_);
    infoButton_ = map.Remap(infoButton_);
    gridButton_ = map.Remap(gridButton_);
    pauseButton_ = map.Remap(pauseButton_);
}

// Called once, from Awake: the listeners are added, not replaced, so a second call would make each
// click act twice and the toggles would cancel themselves out. The finish, back and delete buttons
// are missing here because each menu gives them a new action.
void EditorController::BindToolButtons() {
    const std::array<std::pair<engine::Button*, void (*)()>, 5> tools{{
        {stageButton_.Get(), &ShowDecoy},
        {hideStageButton_.Get(), &HideDecoy},
        {infoButton_.Get(), &ClickedInfo},
        {gridButton_.Get(), &ClickedGrid},
        {pauseButton_.Get(), &ClickedPause},
    }};
    for (const auto& [tool, action] : tools)
        if (tool) tool->onClick.AddListener(action);
}

engine::Node* EditorController::OptionsHolder() const {
    return optionsHolder_ ? optionsHolder_->GetNode() : nullptr;
}

// Needs both a document and a visible panel. During the opening delay there is no document yet,
// and after ExitEditor the panel stays up for a moment without one; both count as closed.
bool EditorController::IsOpen() {
    return _instance && _instance->currentChannelAnimation && _instance->channelEditor_ &&
           _instance->channelEditor_->ActiveSelf();
}

// --- Entering and leaving ---

void EditorController::OpenEditor(ChannelAnimation& document) {
    EditorController* self = Instance("OpenEditor");
    if (!self || AppController::IsTransitioning()) return;
    self->StartRoutine(self->OpenRoutine(&document));
}

engine::Routine EditorController::OpenRoutine(ChannelAnimation* document) {
    SettingsController::ExitSettings(false);
    // The document can be destroyed during the wait, and a raw pointer would then dangle. The Ref
    // yields null instead, so the pointer is fetched from it again afterwards.
    const engine::Ref<ChannelAnimation> opening(document);
    co_await engine::WaitForSeconds(kOpenDelaySeconds);
    document = opening.Get();
    if (!document) {
        engine::Log::Warning("The animation went before the editor opened");
        // ExitSettings has already run by now, so giving up has to bring the settings back.
        SettingsController::OpenSettings();
        co_return;
    }
    // The rows show the layers' pictures, so the editor works on a document with all its media in.
    document->DecodeMediaNow();
    SetShown(channelEditor_.Get(), true);
    currentChannelAnimation = document;
    // A layer or effect selected in an earlier session must not survive into this document, since
    // DrawMenu would take a non-null pointer as a valid selection.
    currentImage = nullptr;
    currentAnimation = nullptr;
    AnimationController::ChangeCurrentAnimation(document);
    SetNewMenu(CHANNEL_ANIMATION);
    ShowWelcomeOnce();
}

void EditorController::ShowWelcomeOnce() {
    if (engine::Prefs::GetInt(kHasOpenedEditorKey, 0) != 0) return;
    // The flag is stored and saved before the popup appears, so the welcome is not repeated even
    // if the program ends while it is still up.
    engine::Prefs::SetInt(kHasOpenedEditorKey, 1);
    engine::Prefs::Save();
    PopupController::ShowPopup("popup.editorwelcome");
}

void EditorController::ExitEditor() {
    EditorController* self = Instance("ExitEditor");
    if (!self) return;
    // A pause made on the stage must not outlast the editor, so playback is resumed before the
    // document is let go.
    AnimationController::Resume();
    AnimationController::ChangeCurrentAnimation(nullptr);
    if (PreviewController::IsOpen()) PreviewController::HideDecoy(false);
    // This must come before currentChannelAnimation is cleared. StageGrid picks the icon or the
    // banner frame from the document's type and, without a document, falls back to the banner, so
    // an icon's grid would stay switched on.
    SetShown(self->StageGrid(), false);
    self->currentChannelAnimation = nullptr;
    self->currentImage = nullptr;
    self->currentAnimation = nullptr;
    LeaveToSettings();
}

// The settings come back over the editor, which goes once they cover it.
void EditorController::LeaveToSettings() {
    SettingsController::OpenSettings(SettingsController::CHANNEL_SELECTION_EDITOR);
    if (EditorController* self = _instance) {
        // The editor is a parameter and not a capture: parameters are copied into the coroutine's
        // own frame, whereas captures live in this temporary lambda, which is gone by the time the
        // wait ends.
        self->StartRoutine([](EditorController* editor) -> engine::Routine {
            co_await engine::WaitForSeconds(SettingsController::kSwapSeconds);
            ClearOptions();
            SetShown(editor->channelEditor_.Get(), false);
        }(self));
    }
}

// False means either that the save failed or that there was no document to save. FinishChannelAnim
// relies on it to keep the editor open.
bool EditorController::SaveChannel() {
    EditorController* self = Instance("SaveChannel");
    if (!self || !self->currentChannelAnimation) return false;
    return self->currentChannelAnimation->Save(false);
}

// --- The panel ---

void EditorController::ClearOptions() {
    EditorController* self = Instance("ClearOptions");
    engine::Node* holder = self ? self->OptionsHolder() : nullptr;
    if (holder) {
        // Hidden at once, so that the rows of the next menu are laid out alone before these go.
        for (const auto& child : holder->Children()) {
            child->SetActive(false);
            engine::Destroy(child.get());
        }
    }
    // Runs even when there was no holder to empty, so the field list is reset on every menu
    // change.
    TabController::ClearFields();
}

// Also the way to refresh the menu already showing: asking for it again rebuilds its rows from the
// document, as EditorMedia does after a new picture. Rows from before the call are hidden and on
// their way out, so no pointer to one should be used afterwards.
void EditorController::SetNewMenu(MENU menu) {
    EditorController* self = Instance("SetNewMenu");
    if (!self) return;
    ClearOptions();
    self->DrawMenu(menu);
    if (engine::RectTransform* holder = self->optionsHolder_.Get()) {
        // The new menu starts scrolled to the top; only the vertical offset is reset.
        holder->SetAnchoredPosition({holder->AnchoredPosition().x, 0});
        // The layout is computed now, so the new rows have their places without waiting for a
        // later layout pass.
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(holder);
    }
}

// The draw methods for IMAGE_EDIT, ANIMATION_LIST and ANIMATION_EDIT dereference the selection
// without testing it. They depend on the fallbacks here and should be reached only through this
// method.
void EditorController::DrawMenu(MENU menu) {
    // A menu about a layer or an effect that is gone falls back to the list that held it.
    if ((menu == IMAGE_EDIT || menu == ANIMATION_LIST || menu == ANIMATION_CREATE) && !currentImage)
        menu = IMAGE_LIST;
    // With the effect gone but its layer still selected, the layer's list of effects is shown;
    // with neither, the list of layers.
    if (menu == ANIMATION_EDIT && !currentAnimation) menu = currentImage ? ANIMATION_LIST : IMAGE_LIST;
    // Records the menu that is drawn, not the one asked for. A request for ANIMATION_EDIT with
    // nothing selected is stored as IMAGE_LIST, and CurrentMenu reports that.
    currentMenu_ = menu;
    switch (menu) {
        case CHANNEL_ANIMATION:
            DrawDocumentMenu();
            break;
        case IMAGE_LIST:
            DrawImageList();
            break;
        case IMAGE_EDIT:
            DrawImageEdit();
            break;
        case ANIMATION_LIST:
            DrawAnimationList();
            break;
        case ANIMATION_CREATE:
            DrawAnimationCreate();
            break;
        case ANIMATION_EDIT:
            DrawAnimationEdit();
            break;
    }
}

void EditorController::DrawDocumentMenu() {
    if (!currentChannelAnimation) return;
    OptionsSpawner::SetupOptions(*currentChannelAnimation, OptionsHolder());
    // The sound row appears only for banners, between the document's options and the gap above the
    // layers button, since rows stand in the order they are spawned.
    if (currentChannelAnimation->type == CHANNELTYPE::BANNER) media_.SpawnAudioButton();
    SpawnVoid(300);
    OnClick(SpawnRow(kButtonAddImageTemplate), [] { SetNewMenu(IMAGE_LIST); });
    SetupButtons(true, false, true);
    SetButtonCallback(finishButton_.Get(), [] { FinishChannelAnim(); });
    SetButtonCallback(deleteButton_.Get(), [] { DeleteChannelAnim(); });
}

void EditorController::DrawImageList() {
    SpawnTitle("editor.title.listofimages");
    // Reset before the loop, so the row names count from Layer_0 again on each redraw.
    layerRows_ = 0;
    if (currentChannelAnimation)
        for (const auto& image : currentChannelAnimation->images) SpawnImage_Edit(*image);
    OnClick(SpawnRow(kImageAddTemplate), [] { CreateNewImage(false); });
    OnClick(SpawnRow(kIconAddTemplate), [] { CreateNewImage(true); });
    OnClick(SpawnRow(kVideoAddTemplate), [] { CreateNewVideo(); });
    SetupButtons(false, true, false);
    SetButtonCallback(backButton_.Get(), [] { SetNewMenu(CHANNEL_ANIMATION); });
}

// The media selector comes first, then the options of the layer, then the row leading to its
// effects. For a layer that has no media yet, the setup call also requests a picker, whose answer
// arrives after this menu is drawn.
void EditorController::DrawImageEdit() {
    if (currentImage->isVideo)
        media_.SetupVideoOptions();
    else
        media_.SetupImageOptions();
    OptionsSpawner::SetupOptions(*currentImage, OptionsHolder());
    media_.AddEffectsRow();
    SetupButtons(true, false, true);
    SetButtonCallback(finishButton_.Get(), [] { SetNewMenu(IMAGE_LIST); });
    SetButtonCallback(deleteButton_.Get(), [] { DeleteImage(); });
}

void EditorController::DrawAnimationList() {
    SpawnTitle("editor.title.listofanims.simple");
    // Passing true makes an icon layer, which shows the stock app icon and so never asks for a
    // file.
    effectRows_ = 0;
    for (const auto& effect : currentImage->animationList) SpawnAnimation_Edit(*effect);
    OnClick(SpawnRow(kButtonAddAnimationTemplate), [] { SetNewMenu(ANIMATION_CREATE); });
    SetupButtons(false, true, false);
    SetButtonCallback(backButton_.Get(), [] { SetNewMenu(IMAGE_EDIT); });
}

void EditorController::DrawAnimationCreate() {
    SpawnTitle("editor.title.listofanims.full");
    for (const AnimationLister& entry : AnimationLister::GetAllAnimations()) SpawnAnimation_Create(entry);
    SetupButtons(false, true, false);
    SetButtonCallback(backButton_.Get(), [] { SetNewMenu(ANIMATION_LIST); });
}

void EditorController::DrawAnimationEdit() {
    // An effect missing from the catalogue has no entry; its title id is then empty, and its
    // options are still shown.
    const AnimationLister* entry = AnimationLister::GetInfo(*currentAnimation);
    SpawnTitle(entry ? std::string(entry->name) : std::string());
    OptionsSpawner::SetupOptions(*currentAnimation, OptionsHolder());
    SetupButtons(true, false, true);
    SetButtonCallback(finishButton_.Get(), [] { SetNewMenu(ANIMATION_LIST); });
    SetButtonCallback(deleteButton_.Get(), [] { DeleteAnimation(); });
}

// The three buttons outlive the menus, so each menu has to state all three, or one left visible by
// the previous menu would remain. Hiding a button does not clear its action; a menu that shows one
// must also set its callback.
void EditorController::SetupButtons(bool finish, bool back, bool del) {
    EditorController* self = Instance("SetupButtons");
    if (!self) return;
    SetShown(self->finishButton_ ? self->finishButton_->GetNode() : nullptr, finish);
    SetShown(self->backButton_ ? self->backButton_->GetNode() : nullptr, back);
    SetShown(self->deleteButton_ ? self->deleteButton_->GetNode() : nullptr, del);
}

void EditorController::SetButtonCallback(engine::Button* button, std::function<void()> action) {
    if (!button) return;
    // The previous menu's action has to go first. Otherwise, Finish in the document menu would
    // also run the action that an earlier layer menu gave the same button. An empty action leaves
    // the button doing nothing.
    button->onClick.RemoveAllListeners();
    if (action) button->onClick.AddListener(std::move(action));
}

// Returns null when there is no editor, no holder or no such template, so callers test the result
// before using it. The row joins the holder's children, and call order is therefore panel order.
engine::Node* EditorController::SpawnRow(const char* templateName) {
    EditorController* self = Instance("SpawnRow");
    engine::Node* holder = self ? self->OptionsHolder() : nullptr;
    if (!holder) return nullptr;
    engine::Node* row = engine::Layouts::Instantiate(kTemplates, templateName, holder);
    if (!row) {
        engine::Log::Error(std::string("The editor has no template \"") + templateName + "\"");
        return nullptr;
    }
    // Rows made from a shared template are named after their own.
    row->SetName(templateName);
    return row;
}

engine::Node* EditorController::SpawnTitle(const std::string& id) {
    engine::Node* row = SpawnRow(kTitleTemplate);
    if (!row) return nullptr;
    row->SetName(id);
    auto* rect = row->GetComponent<engine::RectTransform>();
    auto* title = row->Find<engine::Text>("Title");
    if (!rect || !title) return row;
    title->SetText(TextController::GetTranslation(id));
    const float templateHeight = rect->SizeDelta().y;
    // Half of the template's height is kept as margin around the wrapped text, and the row never
    // shrinks below the template. With a template of 100, a text 80 high gives 50 + 80 = 130,
    // while one of 40 gives 90 and the row stays at 100.
    const float height = std::max(templateHeight, templateHeight / 2 + title->PreferredHeight(kRowWidth));
    rect->SetSizeDelta({kRowWidth, height});
    // The layout reads the preferred height, so it has to match the new size or a title of several
    // lines would run into the next row.
    if (auto* element = row->GetComponent<engine::LayoutElement>()) element->SetPreferredHeight(height);
    return row;
}

// Adds an empty row as a gap. The layout takes the gap from the preferred height; the node's name
// carries the same value cut to a whole number, such as Void_300.
engine::Node* EditorController::SpawnVoid(float height) {
    EditorController* self = Instance("SpawnVoid");
    engine::Node* holder = self ? self->OptionsHolder() : nullptr;
    if (!holder) return nullptr;
    engine::Node* spacer = engine::Node::Create("Void_" + std::to_string(static_cast<int>(height)), holder);
    spacer->AddComponent<engine::RectTransform>()->SetSizeDelta({height, 100});
    spacer->AddComponent<engine::LayoutElement>()->SetPreferredHeight(height);
    return spacer;
}

// --- Rows ---

void EditorController::SpawnImage_Edit(AnimatedImage& image) {
    engine::Node* row = SpawnRow(kImageListTemplate);
    if (!row) return;
    row->SetName("Layer_" + std::to_string(layerRows_++));
    auto* title = row->Find<engine::Text>("Title");
    auto* picture = row->Find<engine::RawImage>("Image");
    if (title)
        title->SetText(image.isIcon
                           ? TextController::GetTranslation("editor.title.appicon")
                           : image.imageName.value_or(TextController::GetTranslation("general.none")));
    if (picture)
        picture->SetTexture(image.isIcon ? AnimationController::IconDefaultTexture() : image.GetThumbnail());
    SetShown(row->Find("Image/DisabledOverlay"), !image.enabled);
    // The handler keeps the layer's address, so the list has to be redrawn whenever a layer is
    // removed. DeleteImage does so right after the removal.
    OnClick(row, [this, layer = &image] {
        currentImage = layer;
        SetNewMenu(IMAGE_EDIT);
    });
    // The same button answers a plain click by opening the layer and a long one by offering a copy
    // of it.
    if (auto* hold = row->Find<LongClickButton>("Button"))
        hold->onLongClick.AddListener([this, layer = &image] { AskToCloneImage(*layer); });
}

void EditorController::AskToCloneImage(AnimatedImage& image) {
    AskYesNo("popup.cloneimage", [this, layer = &image] {
        CloneImage(*layer);
        SetNewMenu(IMAGE_LIST);
        PopupController::ClosePopup();
    });
}

// The copy becomes a separate layer owned by the document. If cloning yields nothing, the document
// is left unchanged.
void EditorController::CloneImage(const AnimatedImage& image) {
    if (!currentChannelAnimation) return;
    std::unique_ptr<AnimatedImage> copy = image.DeepClone(SaveManager::TEMP_SERIALIZE);
    if (!copy) {
        PopupController::ShowPopup("popup.genericerror");
        return;
    }
    currentChannelAnimation->AddImage(std::move(copy));
}

void EditorController::SpawnAnimation_Edit(Animation& animation) {
    const AnimationLister* entry = AnimationLister::GetInfo(animation);
    const engine::Node* templateNode = engine::Layouts::Template(kTemplates, kCurrentAnimationTemplate);
    // Without a catalogue entry there is no name or description to show, so such an effect gets no
    // row.
    if (!entry || !templateNode) return;
    engine::Node* row =
        OptionsSpawner::SpawnTemplate(templateNode, entry->name, entry->description, OptionsHolder());
    if (!row) return;
    // SpawnTemplate is used here instead of SpawnRow, so the row is named by hand. The number
    // counts the rows made, and effects skipped above leave no gap in it.
    row->SetName("Effect_" + std::to_string(effectRows_++));
    if (auto* start = row->Find<engine::Text>("Values/Start/Text"))
        start->SetText(NumberText(animation.startTime));
    if (auto* end = row->Find<engine::Text>("Values/End/Text")) end->SetText(NumberText(animation.endTime));
    OnClick(row, [this, effect = &animation] {
        currentAnimation = effect;
        SetNewMenu(ANIMATION_EDIT);
    });
}

void EditorController::SpawnAnimation_Create(const AnimationLister& entry) {
    const engine::Node* templateNode = engine::Layouts::Template(kTemplates, kAnimationAddTemplate);
    if (!templateNode) return;
    engine::Node* row =
        OptionsSpawner::SpawnTemplate(templateNode, entry.name, entry.description, OptionsHolder());
    if (row) row->SetName("Add_" + std::string(entry.classType));
    // The handler holds a reference to the entry for as long as the row exists, so the argument
    // must be a lasting catalogue entry and not a temporary.
    OnClick(row, [&entry] { CreateNewAnimation(entry); });
}

// --- Adding ---

void EditorController::CreateNewImage(bool isIcon) {
    EditorController* self = Instance("CreateNewImage");
    if (!self || !self->currentChannelAnimation) return;
    auto layer = std::make_unique<AnimatedImage>();
    layer->isIcon = isIcon;
    // The layer starts out empty and has nothing to load, so it is marked as loaded from the
    // start.
    layer->finishedLoading = true;
    // The move empties the local pointer, so the selection is taken from the reference AddImage
    // returns.
    self->currentImage = &self->currentChannelAnimation->AddImage(std::move(layer));
    // Drawing this menu asks for a picture straight away, because the new layer has none; an icon
    // layer goes directly to its options.
    SetNewMenu(IMAGE_EDIT);
}

void EditorController::CreateNewVideo() {
    EditorController* self = Instance("CreateNewVideo");
    if (!self || !self->currentChannelAnimation) return;
    auto layer = std::make_unique<AnimatedImage>();
    // The flag must be set before the menu is drawn, since DrawImageEdit uses it to choose the
    // video selector over the picture selector.
    layer->isVideo = true;
    layer->finishedLoading = true;
    self->currentImage = &self->currentChannelAnimation->AddImage(std::move(layer));
    SetNewMenu(IMAGE_EDIT);
}

void EditorController::CreateNewAnimation(const AnimationLister& entry) {
    EditorController* self = Instance("CreateNewAnimation");
    // An entry may come without a factory, and calling an empty one would fail, so it is treated
    // as nothing to add.
    if (!self || !self->currentImage || !entry.create) return;
    self->currentAnimation = &self->currentImage->AddAnimation(entry.create());
    SetNewMenu(ANIMATION_EDIT);
}

// --- Confirmations ---

void EditorController::FinishChannelAnim() {
    PopupController::ShowPopup("popup.savechannel",
                               {.onYes =
                                    [] {
                                        if (!SaveChannel()) {
                                            // Nothing is lost: the editor stays open.
                                            PopupController::ShowPopup("popup.genericerror");
                                            return;
                                        }
                                        ExitEditor();
                                        PopupController::ClosePopup();
                                    },
                                .onNo = [] { AskToDiscard(); }});
}

// Leaving without saving keeps the edits in memory only: the package stays as it was.
void EditorController::AskToDiscard() {
    AskYesNo("popup.discardchannel", [] {
        ExitEditor();
        PopupController::ClosePopup();
    });
}

void EditorController::DeleteChannelAnim() {
    AskYesNo("popup.deletechannel", [] {
        // The editor is looked up when the answer comes and not when the question is asked,
        // because either it or its document may have gone in between.
        EditorController* self = _instance;
        if (!self || !self->currentChannelAnimation) return;
        // Off the screen and out of the editor first: the cache then lets the document go.
        ChannelAnimation* document = self->currentChannelAnimation;
        // ExitEditor clears currentChannelAnimation, which is why the pointer was copied
        // beforehand for the deletion below.
        ExitEditor();
        ChannelController::DeleteChannelAnimation(document, true);
        PopupController::ClosePopup();
    });
}

void EditorController::DeleteImage() {
    AskYesNo("popup.deleteimage", [] {
        EditorController* self = _instance;
        if (!self) return;
        if (self->currentChannelAnimation) self->currentChannelAnimation->DeleteImage(self->currentImage);
        // Both selections are cleared before the redraw, as the selected effect belonged to the
        // layer that has just been deleted.
        self->currentImage = nullptr;
        self->currentAnimation = nullptr;
        SetNewMenu(IMAGE_LIST);
        PopupController::ClosePopup();
    });
}

void EditorController::DeleteAnimation() {
    AskYesNo("popup.deleteanim", [] {
        EditorController* self = _instance;
        if (!self) return;
        if (self->currentImage) self->currentImage->DeleteAnimation(self->currentAnimation);
        // The layer stays selected, so the user returns to the list of its remaining effects.
        self->currentAnimation = nullptr;
        SetNewMenu(ANIMATION_LIST);
        PopupController::ClosePopup();
    });
}

// --- Tool buttons ---

void EditorController::ShowDecoy() {
    EditorController* self = Instance("ShowDecoy");
    if (!self || !self->currentChannelAnimation) return;
    PreviewController::ShowDecoy(self->currentChannelAnimation, true, false, false);
}

void EditorController::HideDecoy() {
    PreviewController::HideDecoy(true);
}

void EditorController::ClickedInfo() {
    EditorController* self = Instance("ClickedInfo");
    engine::Node* timer = self ? self->timerHolder_.Get() : nullptr;
    // Each click flips the timer. The null test comes first so that ActiveSelf is not called on a
    // missing node.
    SetShown(timer, timer && !timer->ActiveSelf());
}

// The grid sits one level deeper in the icon's frame than in the banner's, hence the two paths.
// Without a document, the banner's frame is used.
engine::Node* EditorController::StageGrid() const {
    const bool icon = currentChannelAnimation && currentChannelAnimation->type == CHANNELTYPE::ICON;
    engine::Node* frame = icon ? decoyIcon_.Get() : decoyBanner_.Get();
    return frame ? frame->Find(icon ? "Channel/ChannelObjects/Grid" : "ChannelObjects/Grid") : nullptr;
}

void EditorController::ClickedGrid() {
    EditorController* self = Instance("ClickedGrid");
    // The grid belongs to the stage, so clicks are ignored while the stage is closed.
    if (!self || !PreviewController::IsOpen()) return;
    engine::Node* grid = self->StageGrid();
    SetShown(grid, grid && !grid->ActiveSelf());
}

// Static and without arguments, so that the same function serves the pause button and the remote's
// homePressed hook. The home button can be pressed at any time, and the first test makes it do
// nothing while the stage is closed.
void EditorController::ClickedPause() {
    if (!PreviewController::IsOpen()) return;
    if (AnimationController::IsPaused())
        AnimationController::Resume();
    else
        AnimationController::Pause();
}

}  // namespace quilby
