/*
 * Drives the editor as a user would, by tapping rows, fixed buttons and popup answers, and checks
 * the menu shown, the document in memory and the files on disk. The shared screen fixture saves
 * sample documents, opens the editor on them and finds its nodes. Edits change the document at
 * once, while package files and channels are rewritten only when the user answers the save
 * question. Leaving the editor takes time, so tests step the clock for about three seconds before
 * they check what is open or shown afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "animations/AnimatedImage.h"
#include "animations/AnimationController.h"
#include "animations/ChannelAnimation.h"
#include "animations/FadeInAnimation.h"
#include "animations/MovementAnimation.h"
#include "animations/PreviewController.h"
#include "channels/AppHandler.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/PackageFiles.h"
#include "channels/SaveManager.h"
#include "editor/EditorController.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/media/Texture.h"
#include "engine/ui/FileDialogs.h"
#include "engine/ui/Text.h"
#include "input/WiimoteController.h"
#include "launcher/PopupController.h"
#include "settings/SettingsController.h"
#include "support/EditorScreen.h"

namespace {

namespace fs = std::filesystem;
using quilby::AnimatedImage;
using quilby::ChannelAnimation;
using quilby::ChannelController;
using quilby::CHANNELTYPE;
using quilby::EditorController;
using quilby::PackageFiles;
using quilby::PopupController;
using quilby::SaveManager;
using Menu = EditorController::MENU;
using testsupport::kBack;
using testsupport::kDelete;
using testsupport::kFinish;
using testsupport::kHolder;
using EditorControllerTest = testsupport::EditorScreen;

TEST_F(EditorControllerTest, TheWelcomeShowsOnTheFirstOpeningOnlyAndIsRememberedOnDisk) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::ICON, "Sunrise");
    // The capture must exist before the editor opens, since the welcome is recognised by its log
    // line.
    engine::LogCapture log;
    Open(document, false);
    EXPECT_TRUE(log.Contains("Showing popup! popup.editorwelcome"));
    EditorController::ExitEditor();
    StepSeconds(3.1);
    EXPECT_FALSE(EditorController::IsOpen());

    // A second capture is used, because the first already holds the welcome's line and could not
    // show its absence.
    engine::LogCapture again;
    Open(document, false);
    EXPECT_FALSE(again.Contains("popup.editorwelcome")) << "only the first opening";
    // A restart reads the preferences file again.
    std::ifstream file(dataDir / "prefs.json");
    // The last argument turns off exceptions: a missing or broken file gives a discarded value,
    // which fails the object check below instead of ending the test with an exception.
    const nlohmann::json stored = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(stored.is_object());
    // Preferences are stored with their type beside the value. The double braces build the object
    // {"int": 1}, because a list of pairs that start with a string becomes an object.
    EXPECT_EQ(stored[EditorController::kHasOpenedEditorKey], nlohmann::json({{"int", 1}}));
}

// Every menu, its rows in order and its fixed buttons, reached by the buttons a user taps.
TEST_F(EditorControllerTest, EachMenuHasItsRowsAndFixedButtons) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    Open(document);
    EXPECT_EQ(Editor().CurrentMenu(), Menu::CHANNEL_ANIMATION);
    std::vector<std::string> rows = RowNames();
    // Stepping back three places from the end is only valid with at least three rows, so this has
    // to stop the test.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(rows.end() - 3, rows.end()),
              (std::vector<std::string>{"AudioSelector", "Void_300", "LayersRow"}));
    // The middle flag is the back button, the outer two are finish and delete. List menus show
    // only back; edit menus and the document menu show the other two.
    EXPECT_EQ(FixedButtons(), (std::vector<bool>{true, false, true}));

    TapRowButton("LayersRow");
    EXPECT_EQ(Editor().CurrentMenu(), Menu::IMAGE_LIST);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"editor.title.listofimages", "Layer_0", "AddImageRow",
                                                    "AddIconRow", "AddVideoRow"}));
    // A layer's row takes its title from the image's file name.
    EXPECT_EQ(Row("Layer_0/Title")->GetComponent<engine::Text>()->GetText(), "sun.png");
    EXPECT_EQ(FixedButtons(), (std::vector<bool>{false, true, false}));

    TapRowButton("Layer_0");
    EXPECT_EQ(Editor().CurrentMenu(), Menu::IMAGE_EDIT);
    rows = RowNames();
    // Only the ends are compared here, which leaves the option rows between them free to change.
    EXPECT_EQ(rows.front(), "ImageSelector");
    EXPECT_EQ(rows.back(), "EffectsRow");
    EXPECT_EQ(FixedButtons(), (std::vector<bool>{true, false, true})) << "no back button in an edit menu";

    TapRowButton("EffectsRow");
    EXPECT_EQ(Editor().CurrentMenu(), Menu::ANIMATION_LIST);
    EXPECT_EQ(RowNames(),
              (std::vector<std::string>{"editor.title.listofanims.simple", "Effect_0", "AddEffectRow"}));
    EXPECT_EQ(Row("Effect_0/Values/Start/Text")->GetComponent<engine::Text>()->GetText(), "0");
    EXPECT_EQ(Row("Effect_0/Values/End/Text")->GetComponent<engine::Text>()->GetText(), "2");
    EXPECT_EQ(FixedButtons(), (std::vector<bool>{false, true, false}));

    TapRowButton("AddEffectRow");
    EXPECT_EQ(Editor().CurrentMenu(), Menu::ANIMATION_CREATE);
    EXPECT_EQ(RowNames().size(), 10u) << "the heading and the nine kinds";
    EXPECT_EQ(FixedButtons(), (std::vector<bool>{false, true, false}));

    TapRowButton("Add_FadeInAnimation");
    EXPECT_EQ(Editor().CurrentMenu(), Menu::ANIMATION_EDIT);
    // Choosing a kind adds the effect to the layer at once and opens it for editing; the new one
    // goes to the end of the list.
    ASSERT_EQ(document.images[0]->animationList.size(), 2u);
    // The list holds base pointers, and the cast gives null for an effect of any other kind.
    EXPECT_TRUE(dynamic_cast<quilby::FadeInAnimation*>(document.images[0]->animationList[1].get()));
    EXPECT_EQ(RowNames().front(), "editor.anim.fadein.title");
    EXPECT_EQ(FixedButtons(), (std::vector<bool>{true, false, true}));

    // Finish leads back up: the effects, the layer, then the list.
    TapNode(kFinish);
    EXPECT_EQ(Editor().CurrentMenu(), Menu::ANIMATION_LIST);
    // The heading, two effects and the row that adds another.
    EXPECT_EQ(RowNames().size(), 4u);
    TapNode(kBack);
    EXPECT_EQ(Editor().CurrentMenu(), Menu::IMAGE_EDIT);
    TapNode(kFinish);
    EXPECT_EQ(Editor().CurrentMenu(), Menu::IMAGE_LIST) << "back from IMAGE_EDIT is the finish button";
    TapNode(kBack);
    EXPECT_EQ(Editor().CurrentMenu(), Menu::CHANNEL_ANIMATION);
}

TEST_F(EditorControllerTest, AnIconDocumentHasNoSoundRowAndAnIconLayerNoPicker) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::ICON, "Tile");
    Open(document);
    const std::vector<std::string> rows = RowNames();
    // A banner's menu lists this row, as the test above shows; an icon's must not.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "AudioSelector"), 0);
    // Jumps to the menu directly, as the way there by taps is covered above.
    EditorController::SetNewMenu(Menu::IMAGE_LIST);
    TapRowButton("AddIconRow");
    StepSeconds(0.3);
    ASSERT_EQ(document.images.size(), 2u);
    EXPECT_TRUE(document.images[1]->isIcon);
    // The change button still exists in the row but is switched off, so the check is on its active
    // state and not on its absence.
    EXPECT_FALSE(Row("ImageSelector/NameAndChange/Button")->ActiveSelf());
    EXPECT_EQ(Row("ImageSelector/NameAndChange/Name")->GetComponent<engine::Text>()->GetText(), "App icon");
    // Other images are picked in a file dialog; an icon layer needs no file, so none may open.
    EXPECT_FALSE(engine::FileDialogs::IsShowing());
}

TEST_F(EditorControllerTest, HoldingALayerThenYesAppendsACopyWithItsNameSettingsAndEffects) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    Open(document);
    EditorController::SetNewMenu(Menu::IMAGE_LIST);
    // Holding for a second asks about a copy, whereas a tap on the same button opens the layer for
    // editing.
    HoldNode(std::string(kHolder) + "/Layer_0/Button", 1.0);
    EXPECT_EQ(PopupText(), "Make a copy of this layer, with all its effects?");
    Answer("Button_Yes");
    ASSERT_EQ(document.images.size(), 2u);
    // Both references are taken after the copy was appended, and the size check before makes the
    // second index valid.
    const AnimatedImage& original = *document.images[0];
    const AnimatedImage& copy = *document.images[1];
    EXPECT_EQ(copy.imageName, original.imageName);
    // 1.5 has an exact float representation, so plain equality is enough.
    EXPECT_EQ(copy.startTime, 1.5f);
    EXPECT_EQ(copy.initialLocalPosition, original.initialLocalPosition);
    // The copy must have its own effect of the same kind and with the same end time, so the size
    // is asserted before the element is read.
    ASSERT_EQ(copy.animationList.size(), 1u);
    EXPECT_TRUE(dynamic_cast<quilby::MovementAnimation*>(copy.animationList[0].get()));
    EXPECT_EQ(copy.animationList[0]->endTime, 2);
    EXPECT_EQ(Editor().CurrentMenu(), Menu::IMAGE_LIST);
    EXPECT_TRUE(Row("Layer_1"));
    EXPECT_FALSE(PopupController::IsPopupOpen());
}

TEST_F(EditorControllerTest, DeletingTheEffectBeingEditedReturnsToTheListWithoutIt) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    Open(document);
    // The effects menu lists the effects of the current image, so this must be set before the
    // switch when the layer was not opened by a tap.
    Editor().currentImage = document.images[0].get();
    EditorController::SetNewMenu(Menu::ANIMATION_LIST);
    TapRowButton("Effect_0");
    ASSERT_EQ(Editor().CurrentMenu(), Menu::ANIMATION_EDIT);
    TapNode(kDelete);
    Answer("Button_Yes");
    EXPECT_EQ(Editor().CurrentMenu(), Menu::ANIMATION_LIST);
    EXPECT_TRUE(document.images[0]->animationList.empty());
    // The effect has been destroyed with its list entry, so the editor must not keep pointing at
    // it.
    EXPECT_EQ(Editor().currentAnimation, nullptr);
    // Only the heading and the add row are left, so the list was rebuilt after the deletion.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"editor.title.listofanims.simple", "AddEffectRow"}));
}

TEST_F(EditorControllerTest, DeletingTheLayerBeingEditedReturnsToTheLayers) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    Open(document);
    EditorController::SetNewMenu(Menu::IMAGE_LIST);
    TapRowButton("Layer_0");
    // The question is asked twice: after No the layer stays open for editing, which is why the
    // delete button can be tapped again.
    TapNode(kDelete);
    Answer("Button_No");
    EXPECT_EQ(document.images.size(), 1u) << "no changes nothing";
    TapNode(kDelete);
    Answer("Button_Yes");
    EXPECT_TRUE(document.images.empty());
    EXPECT_EQ(Editor().CurrentMenu(), Menu::IMAGE_LIST);
    // As with effects, the pointer to the removed layer has to be cleared.
    EXPECT_EQ(Editor().currentImage, nullptr);
}

TEST_F(EditorControllerTest, NoToSavingThenNoToDiscardingStaysInTheDocumentMenu) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    Open(document);
    TapNode(kFinish);
    // Finishing asks two questions in turn. Only No to saving leads to the second, and No to that
    // one cancels leaving altogether.
    EXPECT_EQ(PopupText(), "Would you like to save your changes?");
    Answer("Button_No");
    EXPECT_EQ(PopupText(), "Leave without saving? Your changes will be lost next time Quilby starts.");
    Answer("Button_No");
    EXPECT_FALSE(PopupController::IsPopupOpen());
    StepSeconds(2);
    EXPECT_TRUE(EditorController::IsOpen());
    EXPECT_EQ(Editor().CurrentMenu(), Menu::CHANNEL_ANIMATION);
}

TEST_F(EditorControllerTest, RenamingThenDiscardingKeepsThePackageAndTheNameWaits) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    // The file name is copied now, so that the check at the end looks for the package as it was
    // before the rename was requested.
    const std::string oldPackage = document.GetImportedFileName();
    Open(document);
    // A rename is only a request until the document is saved; the name in use stays the same
    // beside it.
    document.requestedNewName = "Dusk";
    TapNode(kFinish);
    // No declines saving, and the Yes that follows confirms leaving without it.
    Answer("Button_No");
    Answer("Button_Yes");
    StepSeconds(3.1);
    EXPECT_FALSE(EditorController::IsOpen());
    EXPECT_TRUE(quilby::SettingsController::IsOpen());
    EXPECT_TRUE(PackageExists(document, oldPackage));
    EXPECT_EQ(document.name, "Dawn");
    // The request outlives the discarded session, so it is still there for a later save.
    EXPECT_EQ(document.requestedNewName, "Dusk");
}

// Saving a renamed document writes the new package, rewrites the channels that show it, and only then
// removes the old package.
TEST_F(EditorControllerTest, SavingARenameMovesTheChannelsToTheNewPackageAndRemovesTheOld) {
    ChannelAnimation& banner = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    ChannelAnimation& icon = SavedDocument(CHANNELTYPE::ICON, "Tile");
    // Kept as a copy, because saving the rename changes what the document returns.
    const std::string oldPackage = banner.GetImportedFileName();
    // The channel shows both documents, so its file has to follow when the banner's package gets a
    // new name.
    quilby::Channel* channel = ChannelController::CreateNewChannel(
        std::make_shared<quilby::AppInfo>("Maps", "com.sample.maps"), &icon, &banner, 0, 0, 0);
    ASSERT_TRUE(channel);
    Open(banner);
    banner.requestedNewName = "Dusk";
    TapNode(kFinish);
    Answer("Button_Yes");
    const std::string newPackage = banner.GetImportedFileName();
    EXPECT_NE(newPackage, oldPackage);
    EXPECT_TRUE(PackageExists(banner, newPackage));
    EXPECT_FALSE(PackageExists(banner, oldPackage));
    std::ifstream file(SaveManager::SAVE_FOLDER_CHANNELS / channel->GetFileName());
    const nlohmann::json stored = nlohmann::json::parse(file, nullptr, false);
    // The channel file names its banner by package. A missing key would give the empty default and
    // fail the comparison.
    EXPECT_EQ(stored.value("BannerAnimation", ""), newPackage);
    // Loads the package from disk, so the new name is checked in the written file and not just in
    // the document in memory.
    const auto reloaded = SaveManager::LoadChannelAnimation(newPackage, false);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->name, "Dusk");
}

// Saved edits show on the tiles that use the document at once, without loading anything again.
TEST_F(EditorControllerTest, ALayerAddedAndSavedShowsOnTheTileOfItsChannel) {
    ChannelAnimation& icon = SavedDocument(CHANNELTYPE::ICON, "Tile");
    ChannelAnimation& banner = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    quilby::Channel* channel = ChannelController::CreateNewChannel(
        std::make_shared<quilby::AppInfo>("Maps", "com.sample.maps"), &icon, &banner, 0, 0, 0);
    // The channel must already have a tile, since the point is that an existing tile is updated.
    ASSERT_TRUE(channel && channel->appHandler.Get());
    Open(icon);
    EditorController::SetNewMenu(Menu::IMAGE_LIST);
    TapRowButton("AddIconRow");
    // Adding the icon opened its edit menu, so three taps lead out: finish to the layers, back to
    // the document menu, and finish again for the save question.
    TapNode(kFinish);
    TapNode(kBack);
    TapNode(kFinish);
    Answer("Button_Yes");
    StepSeconds(3.1);
    // Leaving the editor returns to the settings, which must be closed too before the tiles are
    // checked.
    quilby::SettingsController::ExitSettings(true);
    StepSeconds(3.5);
    ASSERT_EQ(icon.images.size(), 2u);
    // Each holder is a node that shows this layer on a tile, so the new layer must have gained one
    // although the tile was built before it existed.
    const AnimatedImage& added = *icon.images[1];
    ASSERT_EQ(added.holders.size(), 1u) << "one tile shows the icon";
    engine::Node* shown = added.holders[0].Get();
    ASSERT_TRUE(shown);
    // Walking up from the node must reach this channel's own handler, which rules out a copy shown
    // elsewhere.
    EXPECT_EQ(shown->GetComponentInParent<quilby::AppHandler>(), channel->appHandler.Get());
    // The same object is still registered under the package name, so saving did not replace it
    // with a freshly loaded one.
    EXPECT_EQ(ChannelController::GetLoadedChannelAnimation(icon.GetImportedFileName()), &icon);
}

// The channels that showed it are rewritten before the package goes.
TEST_F(EditorControllerTest, DeletingTheDocumentRemovesItsPackageAfterItsChannelsForgetIt) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    ChannelAnimation& icon = SavedDocument(CHANNELTYPE::ICON, "Tile");
    // The name is needed after the deletion, when the document itself must no longer be used.
    const std::string package = document.GetImportedFileName();
    quilby::Channel* channel = ChannelController::CreateNewChannel(
        std::make_shared<quilby::AppInfo>("Maps", "com.sample.maps"), &icon, &document, 0, 0, 0);
    ASSERT_TRUE(channel);
    Open(document);
    TapNode(kDelete);
    Answer("Button_Yes");
    StepSeconds(3.1);
    EXPECT_FALSE(PackageFiles::FileExists(SaveManager::SAVE_FOLDER_ANIMATIONS_BANNERS / package));
    EXPECT_EQ(ChannelController::GetLoadedChannelAnimation(package), nullptr);
    std::ifstream file(SaveManager::SAVE_FOLDER_CHANNELS / channel->GetFileName());
    const nlohmann::json stored = nlohmann::json::parse(file, nullptr, false);
    // Reading a key with a default throws on anything but an object, so a broken file has to stop
    // the test here.
    ASSERT_TRUE(stored.is_object());
    // The key may be missing, null or hold other text after the deletion. Comparing the dumped
    // form covers all of these: null becomes null without quotes, while the package name would
    // appear in quotes.
    EXPECT_NE(stored.value("BannerAnimation", nlohmann::json()).dump(), nlohmann::json(package).dump());
    // The channel itself survives and keeps its icon; only the reference to the deleted banner
    // goes.
    EXPECT_EQ(stored.value("IconAnimation", ""), icon.GetImportedFileName());
    EXPECT_FALSE(EditorController::IsOpen());
    EXPECT_TRUE(quilby::SettingsController::IsOpen());
}

TEST_F(EditorControllerTest, TheToolButtonsShowTheStageItsGridItsTimerAndPauseIt) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::ICON, "Tile");
    Open(document);
    const char* grid = "Main/GameCanvas/PreviewStage/MainDecoy/DecoyIcon/Channel/ChannelObjects/Grid";
    const char* tools = "Main/GameCanvas/PreviewStage/MainDecoy/GlobalOverlay/Overlay/EditorTools";
    // Both are called before the stage is opened, and the checks below show that they then do
    // nothing.
    EditorController::ClickedGrid();
    EditorController::ClickedPause();
    EXPECT_FALSE(Shown(grid)) << "only while the stage is visible";
    EXPECT_FALSE(quilby::AnimationController::IsPaused());

    TapNode("Main/GameCanvas/EditorView/TitleBar/StageButton");
    StepSeconds(1);
    ASSERT_TRUE(quilby::PreviewController::IsOpen());
    // The stage shows the very document being edited and not a copy, so edits are visible in it.
    EXPECT_EQ(quilby::PreviewController::CurrentAnimation(), &document);
    TapNode(std::string(tools) + "/ToolBar/GridButton");
    EXPECT_TRUE(Shown(grid));
    TapNode(std::string(tools) + "/ToolBar/PauseButton");
    EXPECT_TRUE(quilby::AnimationController::IsPaused());
    TapNode(std::string(tools) + "/ToolBar/InfoButton");
    EXPECT_TRUE(Shown((std::string(tools) + "/TimerHolder").c_str()));
    // Checks that a handler is set before calling it, because calling an empty one would not be
    // valid.
    ASSERT_TRUE(quilby::WiimoteController::homePressed) << "a remote's home button is the pause";
    // The toolbar paused the animation above, so this second press resumes it: both inputs switch
    // the same state.
    quilby::WiimoteController::homePressed();
    EXPECT_FALSE(quilby::AnimationController::IsPaused());
    TapNode(std::string(tools) + "/ToolBar/HideStageButton");
    StepSeconds(1);
    EXPECT_FALSE(quilby::PreviewController::IsOpen());
    // Closing the stage ends only the preview; the document stays the current one until the editor
    // is left.
    EXPECT_EQ(quilby::AnimationController::CurrentChannelAnimation(), &document) << "still being edited";

    // The grid was switched on once and never off again, so leaving with it on is what this last
    // part covers.
    EditorController::ExitEditor();
    StepSeconds(3.1);
    EXPECT_FALSE(Shown(grid)) << "the grid goes with the editor";
}

}  // namespace
