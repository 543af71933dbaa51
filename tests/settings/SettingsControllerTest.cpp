/*
 * Plays the settings screens on the launcher's running scene: taps, holds and stepped seconds
 * stand for the user, and static calls such as SetNewMenu jump straight to a menu. The results are
 * read back from the current menu, the names in the options list, the log lines that popups leave,
 * and the packages on disk. Most tests save their packages first, then open a list, tap an entry
 * and answer the popup that follows. The waits belong to that order, since lists and popups appear
 * some time after the call that asks for them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "animations/PreviewController.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/EmptyAppHandler.h"
#include "channels/PackageFiles.h"
#include "channels/SaveManager.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/media/Texture.h"
#include "engine/platform/PickAnswers.h"
#include "engine/platform/SimulatedPhone.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "launcher/AppController.h"
#include "launcher/FadeController.h"
#include "launcher/PopupController.h"
#include "settings/PackageImport.h"
#include "settings/SettingsController.h"
#include "support/GridHomeScreen.h"
#include "support/SimulatedPhoneScope.h"
#include "support/ZipFiles.h"

namespace {

namespace fs = std::filesystem;
using quilby::AppController;
using quilby::ChannelAnimation;
using quilby::ChannelController;
using quilby::CHANNELTYPE;
using quilby::PackageFiles;
using quilby::PopupController;
using quilby::SaveManager;
using Menu = quilby::SettingsController::SETTINGSMENU;
using Settings = quilby::SettingsController;

constexpr const char* kSettingsButton = "Main/GameCanvas/MainView/ClockBar/SettingsButton";
constexpr const char* kBackButton = "Main/GameCanvas/SettingsView/TitleBar/BackButton";
constexpr const char* kVersionText = "Main/GameCanvas/VersionText";

// The launcher's scene on the home grid with nothing placed, and packages of the test's own.
class SettingsControllerTest : public testsupport::GridHomeScreen {
protected:
    // The scene has to be up before anything else here, because the popup, the options holder and
    // the settings instance are all reached through it. The popup is removed before the first tap
    // of a test, which it would otherwise stand in front of.
    SettingsControllerTest() {
        StartHome();
        // No channel files: the question whether to restart is not this test's.
        PopupController::DestroyCurrentPopup();
        Step();
        // Taken before a test saves a package, so whatever is found now was there without its
        // doing. Icons and banners share one list of bare names, so a test package named like one
        // of them would be missing from ListNames.
        for (const auto& info : ChannelController::GetAllChannelInfo(CHANNELTYPE::ICON))
            shipped.push_back(info.animationName);
        for (const auto& info : ChannelController::GetAllChannelInfo(CHANNELTYPE::BANNER))
            shipped.push_back(info.animationName);
    }

    // The animations the storage keeps whatever the test does (the shop's own).
    std::vector<std::string> shipped;

    static Settings& Controller() { return *Settings::_instance; }

    // A saved package with one small picture.
    static std::string SavePackage(CHANNELTYPE type, const std::string& name, std::int64_t id) {
        // The file name is read back after saving and returned, because the tests need it both as
        // the key for loading the animation and as the name of the zip in the save folder.
        ChannelAnimation animation(type);
        animation.name = name;
        animation.id = id;
        auto layer = std::make_unique<quilby::AnimatedImage>();
        layer->imageName = "layer.png";
        layer->image = engine::Texture::Solid(4, 4, {1, 0.5f, 0, 1});
        animation.AddImage(std::move(layer));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a string.
        EXPECT_TRUE(SaveManager::SaveChannelAnimation(animation));
        return animation.GetCurrentFileName();
    }

    // Gives the shown names in list order, so a comparison with a vector checks the sorting as
    // well. Children already marked as destroyed, and those without a "Name" text, are passed
    // over, as are the names in shipped.
    std::vector<std::string> ListNames() {
        std::vector<std::string> names;
        for (const auto& child : Controller().OptionsHolder()->Children()) {
            auto* text = child->Find<engine::Text>("Name");
            if (child->IsDestroyed() || !text) continue;
            if (std::find(shipped.begin(), shipped.end(), text->GetText()) == shipped.end())
                names.push_back(text->GetText());
        }
        return names;
    }
    // Searches all entries, shipped ones included, and takes the first match. ADD_FAILURE marks
    // the test as failed but lets it run on, so the caller still receives the null.
    engine::Node* Entry(const std::string& name) {
        for (const auto& child : Controller().OptionsHolder()->Children()) {
            auto* text = child->Find<engine::Text>("Name");
            if (!child->IsDestroyed() && text && text->GetText() == name) return child.get();
        }
        ADD_FAILURE() << "No list entry named " << name;
        return nullptr;
    }
    // A list menu as the user meets it: its routine waits a second behind the popup first.
    void OpenList(Menu menu, CHANNELTYPE type) {
        // The type goes in first, because the animation menus fill their list by it: with ICON
        // set, a saved banner does not turn up.
        Controller().editorChannelType = type;
        Settings::SetNewMenu(menu);
        // One second for the routine's wait and 0.6 s on top for the popup to leave, so that a tap
        // reaches the list.
        StepSeconds(1.6);
    }
    // The app list of a desktop run is read the first time it is asked for, behind a popup.
    void WaitForApps() { StepSeconds(1.6); }
    // Once the popup has slid in, and until it has slid out.
    void TapPopupButton(const char* button) {
        // The popup is looked up after the wait, so it may be called right after the tap that
        // brings the popup up.
        StepSeconds(0.5);
        engine::Node* popup = PopupController::_instance->CurrentPopup();
        // A fatal assertion leaves this helper and not the test that called it; the steps after
        // the call still run.
        ASSERT_TRUE(popup) << "no popup to answer";
        // The button is given relative to the popup's elements: "Button_OK" for a plain message,
        // "ButtonsYesNo/Button_Yes" for a question.
        TapNode(popup->Find(std::string("Middle/Elements/") + button));
        StepSeconds(0.6);
    }
    bool Shown(const char* path) { return NodeAt(path)->ActiveSelf(); }
};

TEST_F(SettingsControllerTest, TheSettingsButtonTwiceQuicklyOpensOnceAndNothingOpensOverAnOpenChannel) {
    TapNode(kSettingsButton);
    // Short enough that the second tap falls into the transition the first one started.
    StepSeconds(0.2);
    TapNode(kSettingsButton);
    StepSeconds(1.4);
    EXPECT_TRUE(Settings::IsOpen());
    EXPECT_EQ(Controller().CurrentMenu(), Menu::GENERAL);
    EXPECT_FALSE(Shown("Main/GameCanvas/MainView"));
    // The first opening's transition ends at 3 s; a second one would run on to 3.2 s.
    StepSeconds(1.45);
    // The waits add up to 0.2 + 1.4 + 1.45 = 3.05 s, just past the end of one transition and still
    // short of the 3.2 s that a second one would need. Shortening or lengthening them takes the
    // meaning out of these two checks.
    EXPECT_FALSE(AppController::IsTransitioning());
    EXPECT_FALSE(quilby::FadeController::IsFading());

    Settings::ExitSettings(true);
    StepSeconds(3.1);
    EXPECT_FALSE(Settings::IsOpen());
    EXPECT_TRUE(Shown("Main/GameCanvas/MainView"));

    const std::string icon = SavePackage(CHANNELTYPE::ICON, "Sunset", 1);
    const std::string banner = SavePackage(CHANNELTYPE::BANNER, "Dusk", 2);
    auto app = std::make_shared<quilby::AppInfo>("Maps", "com.sample.maps");
    quilby::Channel* channel = ChannelController::CreateNewChannel(
        app, ChannelController::GetOrLoadChannelAnimation(icon, true, false),
        ChannelController::GetOrLoadChannelAnimation(banner, true, false), 0, 0, 0);
    // OpenChannel takes the handler by reference, so both pointers have to be there before it is
    // dereferenced.
    ASSERT_TRUE(channel && channel->appHandler.Get());
    ChannelController::OpenChannel(*channel->appHandler.Get());
    StepSeconds(1);
    // Without a channel that is really open, the refusal below would prove nothing.
    ASSERT_TRUE(ChannelController::CurrentChannel());
    Settings::OpenSettings();
    // Longer than the 1.6 s after which the settings were already open above, so a false here
    // means refused and not merely late.
    StepSeconds(2);
    EXPECT_FALSE(Settings::IsOpen()) << "a channel is open";
}

TEST_F(SettingsControllerTest, OnlyThePreferenceMenusShowTheVersion) {
    // Counts through the enum's values, so the menus must stay consecutive with GENERAL first and
    // APP_LAUNCH last; one added outside that range would go unchecked.
    for (int menu = Menu::GENERAL; menu <= Menu::APP_LAUNCH; ++menu) {
        Settings::SetNewMenu(static_cast<Menu>(menu));
        Step();
        const bool preferences = menu == Menu::PREFERENCES || menu == Menu::PREFERENCES_WIIMOTE;
        EXPECT_EQ(Shown(kVersionText), preferences) << "menu " << menu;
    }
}

TEST_F(SettingsControllerTest, ThePreferenceMenusListThePreferencesAndLeadToEachOther) {
    // Collects node names rather than the shown texts that ListNames reads, so the check does not
    // depend on the wording or language of a preference.
    auto names = [] {
        std::vector<std::string> found;
        for (const auto& child : Controller().OptionsHolder()->Children())
            if (!child->IsDestroyed()) found.push_back(child->Name());
        return found;
    };
    Settings::SetNewMenu(Menu::PREFERENCES);
    Step();
    const auto general = names();
    ASSERT_NE(std::find(general.begin(), general.end(), "NumberOfPages"), general.end());
    TapNode(Controller().OptionsHolder()->Find("WiimoteSettings"));
    EXPECT_EQ(Controller().CurrentMenu(), Menu::PREFERENCES_WIIMOTE);
    // Read afresh, since the tap has replaced the children of the same holder; the earlier vector
    // holds copies of the names and stays usable.
    const auto wiimote = names();
    EXPECT_NE(std::find(wiimote.begin(), wiimote.end(), "NunchuckSensitivity"), wiimote.end());
}

// Holding an animation of a list shows it alone on the preview stage until it is let go.
TEST_F(SettingsControllerTest, HoldingAnAnimationEntryPreviewsItOnTheStage) {
    SavePackage(CHANNELTYPE::ICON, "Sunset", 19);
    OpenList(Menu::CHANNEL_SELECTION_CLONE, CHANNELTYPE::ICON);
    engine::Node* entry = Entry("Sunset");
    ASSERT_NE(entry, nullptr);
    // Worked out once and used for both press and release, so the release lands on the same point
    // even with the preview stage in front of the list.
    const glm::vec2 at = CentreOf(entry);
    PressMouse(at);
    StepSeconds(1.5);
    EXPECT_TRUE(quilby::PreviewController::IsOpen());
    // Fatal, because the next line dereferences the animation.
    ASSERT_NE(quilby::PreviewController::CurrentAnimation(), nullptr);
    EXPECT_EQ(quilby::PreviewController::CurrentAnimation()->name, "Sunset");
    ReleaseMouse(at);
    StepSeconds(1);
    EXPECT_FALSE(quilby::PreviewController::IsOpen());
}

TEST_F(SettingsControllerTest, MoreShowsThenHidesTheActionsAndTheDimmingTogether) {
    SavePackage(CHANNELTYPE::ICON, "Sunset", 19);
    OpenList(Menu::CHANNEL_SELECTION_EDITOR, CHANNELTYPE::ICON);
    EXPECT_TRUE(Entry("Sunset")->GetComponent<engine::Button>()->Interactable()) << "a tap edits it";
    ASSERT_TRUE(Shown("Main/GameCanvas/SettingsView/TitleBar/CreateButton"));
    // One button does both: the first tap brings up the actions with the fader behind them, and
    // the second tap further down takes both away again.
    TapNode("Main/GameCanvas/SettingsView/TitleBar/CreateButton");
    EXPECT_TRUE(Shown("Main/GameCanvas/SettingsView/ActionButtons"));
    EXPECT_TRUE(Shown("Main/GameCanvas/SettingsView/OptionsFader"));
    EXPECT_TRUE(Shown("Main/GameCanvas/SettingsView/ActionButtons/CreateAction"));
    TapNode("Main/GameCanvas/SettingsView/TitleBar/CreateButton");
    EXPECT_FALSE(Shown("Main/GameCanvas/SettingsView/ActionButtons"));
    EXPECT_FALSE(Shown("Main/GameCanvas/SettingsView/OptionsFader"));
}

TEST_F(SettingsControllerTest, AnimationListsAreSortedByNameAndTheirMenusGoBackToAnimations) {
    // Saved out of order, with ids that also run the other way, so neither the order of saving nor
    // that of the ids can yield "Alpha", "beta". "Gamma" is a banner and must be missing from a
    // list of icons.
    SavePackage(CHANNELTYPE::ICON, "beta", 3);
    SavePackage(CHANNELTYPE::ICON, "Alpha", 4);
    SavePackage(CHANNELTYPE::BANNER, "Gamma", 5);
    engine::LogCapture log;
    // Done by hand and not through OpenList, because the state one step after the switch matters
    // here: the popup is up and the list is still empty.
    Controller().editorChannelType = CHANNELTYPE::ICON;
    Settings::SetNewMenu(Menu::CHANNEL_SELECTION_CLONE);
    Step();
    EXPECT_TRUE(log.Contains("Showing popup! popup.retrievinganimations"));
    EXPECT_TRUE(ListNames().empty()) << "the list comes a moment after the title";
    StepSeconds(1.6);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Alpha", "beta"}));
    TapNode(kBackButton);
    EXPECT_EQ(Controller().CurrentMenu(), Menu::ANIMATIONS);
}

TEST_F(SettingsControllerTest, CloningMakesACopyWithANewIdAndLeavesTheOriginalAsItWas) {
    const std::string file = SavePackage(CHANNELTYPE::ICON, "Sunset", 7);
    // Counted beforehand because icons that are not the test's own may be stored as well; the
    // check below is on the difference.
    const std::size_t before = ChannelController::GetAllChannelInfo(CHANNELTYPE::ICON).size();
    OpenList(Menu::CHANNEL_SELECTION_CLONE, CHANNELTYPE::ICON);
    TapNode(Entry("Sunset"));
    StepSeconds(0.6);
    // Looks among the animations already loaded, which shows what cloning did to the object in
    // memory. Its name, id and file must be unchanged, and no requested name may be left on it, or
    // a later save could rename the original.
    ChannelAnimation* original = ChannelController::GetLoadedChannelAnimation(file);
    ASSERT_TRUE(original);
    EXPECT_EQ(original->name, "Sunset");
    EXPECT_EQ(original->id, 7);
    EXPECT_EQ(original->GetImportedFileName(), file);
    EXPECT_TRUE(original->requestedNewName.empty());

    const auto infos = ChannelController::GetAllChannelInfo(CHANNELTYPE::ICON);
    ASSERT_EQ(infos.size(), before + 1) << "one copy more";
    const auto copy = std::find_if(infos.begin(), infos.end(),
                                   [](const auto& i) { return i.animationName == "Sunset COPY"; });
    // Fatal, as copy is dereferenced from here on and an end iterator must not be.
    ASSERT_NE(copy, infos.end());
    EXPECT_NE(copy->animationFileName, file);
    // Read back from its own package, so the id compared is the one that was stored with the copy.
    const auto loaded = SaveManager::LoadChannelAnimation(copy->animationFileName, false);
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded->id, 7);
    EXPECT_TRUE(PackageFiles::FileExists(SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS / file));

    TapPopupButton("Button_OK");
    // With the 0.6 s inside TapPopupButton this makes 1.7 s since the tap on OK, enough for the
    // list of the next menu to be filled again.
    StepSeconds(1.1);
    EXPECT_EQ(Controller().CurrentMenu(), Menu::CHANNEL_SELECTION_EDITOR);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Sunset", "Sunset COPY"}));
}

// The import action asks the open dialog for a package; a pick answers it, as a user's choice would.
TEST_F(SettingsControllerTest, TheImportActionImportsWhatTheOpenDialogAnswers) {
    const std::string source = SavePackage(CHANNELTYPE::BANNER, "Dawn", 9);
    const fs::path picked = dataDir / "picked";
    fs::create_directories(picked);
    // A banner package under a name with the icon prefix: if it ends up among the icons, the file
    // name decided and not the content.
    fs::copy_file(SaveManager::SAVE_FOLDER_ANIMATIONS_BANNERS / source, picked / "icon_8.zip");
    OpenList(Menu::CHANNEL_SELECTION_EDITOR, CHANNELTYPE::ICON);
    // The import action sits among the buttons that this tap brings up, so it has to come first.
    TapNode("Main/GameCanvas/SettingsView/TitleBar/CreateButton");
    // Queued before the tap, because the dialog takes its answer when the action asks for it.
    engine::PickAnswers::Queue(picked / "icon_8.zip");
    TapNode("Main/GameCanvas/SettingsView/ActionButtons/ImportAction");
    StepSeconds(1.5);
    EXPECT_TRUE(PackageFiles::FileExists(SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS / "icon_8.zip"));
}

TEST_F(SettingsControllerTest, ImportGoesByTheIconPrefixAndRefusesWhatIsNoPackage) {
    const std::string source = SavePackage(CHANNELTYPE::BANNER, "Dawn", 9);
    const fs::path picked = dataDir / "picked";
    fs::create_directories(picked);
    // One and the same banner package under two names: "icon_7.zip" has to land with the icons,
    // "my.zip" without the prefix with the banners.
    fs::copy_file(SaveManager::SAVE_FOLDER_ANIMATIONS_BANNERS / source, picked / "icon_7.zip");
    fs::copy_file(SaveManager::SAVE_FOLDER_ANIMATIONS_BANNERS / source, picked / "my.zip");
    // Two files to be refused for different reasons: the first is plain text, the second a real
    // zip with an animation.json whose other entry climbs two folders up.
    std::ofstream(picked / "notes.zip") << "not a zip at all";
    testsupport::ZipFiles::Write(picked / "slip.zip", {{"animation.json", "{}"}, {"../../escape.txt", "x"}});

    engine::LogCapture log;
    Settings::ImportPackage((picked / "icon_7.zip").string());
    EXPECT_TRUE(PackageFiles::FileExists(SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS / "icon_7.zip"));
    EXPECT_TRUE(log.Contains("Showing popup! popup.importedanim"));
    // Removes the popup at once instead of answering it, so that the next import starts with none
    // open.
    PopupController::DestroyCurrentPopup();
    Settings::ImportPackage((picked / "my.zip").string());
    EXPECT_TRUE(PackageFiles::FileExists(SaveManager::SAVE_FOLDER_ANIMATIONS_BANNERS / "my.zip"));
    PopupController::DestroyCurrentPopup();

    // The same name again: nothing is copied, and the import is still reported.
    std::ofstream(picked / "my.zip", std::ios::trunc) << "changed";
    // The first import of "my.zip" logged the same line; without clearing, the check below would
    // be met by the old entry.
    log.Clear();
    // The picked file is no longer a zip by now, yet the import is reported as done. The taken
    // name is therefore noticed before the content is looked at, and the installed package is
    // neither replaced nor refused.
    Settings::ImportPackage((picked / "my.zip").string());
    EXPECT_TRUE(log.Contains("Showing popup! popup.importedanim"));
    EXPECT_TRUE(SaveManager::LoadChannelAnimation("my.zip", false)) << "the installed package stayed";
    PopupController::DestroyCurrentPopup();

    // Neither name has the icon prefix, so the banners folder is where either would have landed.
    // The log is cleared in each round so that the second file cannot pass on the first one's
    // lines.
    for (const char* refused : {"notes.zip", "slip.zip"}) {
        log.Clear();
        Settings::ImportPackage((picked / refused).string());
        EXPECT_TRUE(log.Contains(std::string("Showing popup! ") + quilby::PackageImport::kRefusedPopup))
            << refused;
        EXPECT_TRUE(log.Contains("Refused to import")) << refused;
        EXPECT_FALSE(PackageFiles::FileExists(SaveManager::SAVE_FOLDER_ANIMATIONS_BANNERS / refused))
            << refused;
        PopupController::DestroyCurrentPopup();
    }
    EXPECT_FALSE(fs::exists(SaveManager::SAVE_FOLDER / "escape.txt"));
    EXPECT_FALSE(fs::exists(dataDir / "escape.txt"));
}

TEST_F(SettingsControllerTest, ExportKeepsThePackageNameAndReplacesAFileOnlyAfterAYes) {
    const std::string file = SavePackage(CHANNELTYPE::ICON, "Sunset", 11);
    ChannelAnimation* animation = ChannelController::GetOrLoadChannelAnimation(file, true, false);
    ASSERT_TRUE(animation);
    const fs::path out = dataDir / "out";
    fs::create_directories(out);

    engine::LogCapture log;
    // Of the path handed in, the folder counts and the typed file name does not: the export
    // appears under the package's own name.
    Settings::ExportPackage(*animation, (out / "typed name.zip").string());
    EXPECT_TRUE(fs::exists(out / file));
    EXPECT_FALSE(fs::exists(out / "typed name.zip"));
    EXPECT_TRUE(log.Contains("Showing popup! popup.exportedanim"));
    PopupController::DestroyCurrentPopup();

    // Five bytes of text, so the size alone tells later whether the file was replaced.
    std::ofstream(out / file, std::ios::trunc) << "older";
    log.Clear();
    Settings::ExportPackage(*animation, (out / file).string());
    StepSeconds(0.5);
    EXPECT_TRUE(log.Contains("Showing popup! popup.replaceexport"));
    TapPopupButton("ButtonsYesNo/Button_No");
    EXPECT_EQ(fs::file_size(out / file), 5u) << "no: the file stays";

    // Asks a second time, since the earlier no settled that one export and nothing beyond it.
    Settings::ExportPackage(*animation, (out / file).string());
    StepSeconds(0.5);
    TapPopupButton("ButtonsYesNo/Button_Yes");
    // A zip is at least 22 bytes long even when empty, so an untouched file of 5 bytes cannot
    // match.
    EXPECT_EQ(fs::file_size(out / file), fs::file_size(SaveManager::GetZipPath(*animation)));
}

TEST_F(SettingsControllerTest, DeletingAnAnimationAChannelUsesLeavesTheTileWithoutIt) {
    const std::string icon = SavePackage(CHANNELTYPE::ICON, "Sunset", 13);
    const std::string banner = SavePackage(CHANNELTYPE::BANNER, "Dusk", 14);
    auto app = std::make_shared<quilby::AppInfo>("Maps", "com.sample.maps");
    quilby::Channel* channel = ChannelController::CreateNewChannel(
        app, ChannelController::GetOrLoadChannelAnimation(icon, true, false),
        ChannelController::GetOrLoadChannelAnimation(banner, true, false), 0, 1, 0);
    ASSERT_TRUE(channel);
    Step(10);

    OpenList(Menu::CHANNEL_SELECTION_DELETE, CHANNELTYPE::ICON);
    TapNode(Entry("Sunset"));
    // The package is gone before the popup is answered: a tap in this menu deletes straight away,
    // and the popup merely reports it.
    StepSeconds(0.6);
    EXPECT_FALSE(PackageFiles::FileExists(SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS / icon));
    // The channel has to drop its link along with the deletion, or it would go on pointing to an
    // animation that is no longer loaded.
    EXPECT_EQ(channel->IconAnimationLink(), nullptr);
    EXPECT_FALSE(ChannelController::GetLoadedChannelAnimation(icon));
    TapPopupButton("Button_OK");
    StepSeconds(1.1);
    EXPECT_TRUE(ListNames().empty());

    Settings::ExitSettings(true);
    StepSeconds(3.5);
    // Looked at after the return to the home screen: losing its icon costs the channel neither its
    // cell nor its banner.
    EXPECT_TRUE(ChannelController::IsPlaced(channel));
    EXPECT_NE(channel->BannerAnimationLink(), nullptr) << "the banner it still has stays";
}

TEST_F(SettingsControllerTest, BackFromTheBannerChoiceGoesToTheIconsAndFromTheIconsForgetsTheApp) {
    SavePackage(CHANNELTYPE::ICON, "Sunset", 15);
    SavePackage(CHANNELTYPE::BANNER, "Dusk", 16);
    Settings::SetupNewChannelPosition(0, 1, 1);
    // The app list hands the picked app to this callback, which is what makes the pick the first
    // step of a new channel and not, say, a launch.
    Settings::OpenAppSelection(
        [](std::shared_ptr<quilby::AppInfo> app) { Settings::OnAppSelection_CreateChannel(std::move(app)); });
    WaitForApps();
    ASSERT_FALSE(ListNames().empty());
    // Taken from the list instead of being written down, because the apps of a desktop run are not
    // set by the test.
    const std::string appName = ListNames().front();
    TapNode(Entry(appName));
    TapPopupButton("Button_OK");
    ASSERT_EQ(Controller().CurrentMenu(), Menu::CHANNEL_SELECTION_APP);
    ASSERT_TRUE(Controller().newChannelApp);
    TapNode(Entry("Sunset"));
    TapPopupButton("Button_OK");
    // Icon and banner are chosen in the same menu, told apart by editorChannelType, which is why
    // the type is checked beside the menu.
    ASSERT_EQ(Controller().editorChannelType, CHANNELTYPE::BANNER);
    EXPECT_EQ(ListNames(), std::vector<std::string>{"Dusk"});

    // Back undoes one step at a time: from the banners to the icons the menu stays and the chosen
    // icon is dropped, and from the icons to the app list the chosen app is dropped too.
    TapNode(kBackButton);
    EXPECT_EQ(Controller().CurrentMenu(), Menu::CHANNEL_SELECTION_APP);
    EXPECT_EQ(Controller().editorChannelType, CHANNELTYPE::ICON);
    EXPECT_EQ(Controller().newChannelIcon, nullptr);
    EXPECT_EQ(ListNames(), std::vector<std::string>{"Sunset"});

    TapNode(kBackButton);
    EXPECT_EQ(Controller().CurrentMenu(), Menu::APP_SELECTION);
    EXPECT_EQ(Controller().newChannelApp, nullptr);
}

TEST_F(SettingsControllerTest, ANewChannelFromAHeldCellAnAppAnIconAndABannerLandsOnThatCell) {
    const std::string icon = SavePackage(CHANNELTYPE::ICON, "Sunset", 17);
    const std::string banner = SavePackage(CHANNELTYPE::BANNER, "Dusk", 18);
    const quilby::EmptyAppHandler* tile = Grid().EmptyChannels(0)[3].Get();
    // Copied while the tile is still an empty one; once the channel takes over the cell, the tile
    // pointer is not used again.
    const int x = tile->xPosition;
    const int y = tile->yPosition;
    HoldNode(tile->GetNode(), 0.7);
    TapPopupButton("ButtonsYesNo/Button_Yes");
    ASSERT_TRUE(Settings::IsOpen());
    ASSERT_EQ(Controller().CurrentMenu(), Menu::APP_SELECTION);
    WaitForApps();
    // Comes after WaitForApps, because the app list is empty until it has first been read and
    // front() needs an element.
    const std::shared_ptr<quilby::AppInfo> app = AppController::Apps().front();
    TapNode(Entry(app->name));
    TapPopupButton("Button_OK");
    TapNode(Entry("Sunset"));
    TapPopupButton("Button_OK");
    TapNode(Entry("Dusk"));
    TapPopupButton("Button_OK");
    StepSeconds(3.1);

    EXPECT_FALSE(Settings::IsOpen());
    EXPECT_TRUE(Shown("Main/GameCanvas/MainView"));
    quilby::Channel* channel = ChannelController::FindChannel(0, x, y);
    ASSERT_TRUE(channel);
    // Compares pointers: the channel has to share the very app object of the list, and below
    // likewise the loaded icon and banner.
    EXPECT_EQ(channel->info, app);
    EXPECT_EQ(channel->IconAnimationLink(), ChannelController::GetLoadedChannelAnimation(icon));
    EXPECT_EQ(channel->BannerAnimationLink(), ChannelController::GetLoadedChannelAnimation(banner));
    EXPECT_TRUE(channel->appHandler.Get());
}

TEST_F(SettingsControllerTest, TheMessagingAppIsPickedFromTheAppListAndStored) {
    engine::LogCapture log;
    AppController::OnHoldMessages();
    StepSeconds(0.5);
    TapPopupButton("Button_OK");
    ASSERT_EQ(Controller().CurrentMenu(), Menu::APP_SELECTION);
    WaitForApps();
    // The second app, so that a store of whatever comes first would be noticed; the list needs at
    // least two entries.
    const std::shared_ptr<quilby::AppInfo> app = AppController::Apps()[1];
    TapNode(Entry(app->name));
    // Already stored while the popup is still open, so the OK that follows just closes the
    // settings.
    EXPECT_EQ(engine::Prefs::GetString(AppController::kMessagingAppKey), app->packageName);
    EXPECT_TRUE(log.Contains("Showing popup! popup.messagingapp.2"));
    TapPopupButton("Button_OK");
    StepSeconds(3.1);
    EXPECT_FALSE(Settings::IsOpen());
}

TEST_F(SettingsControllerTest, HoldingTheSettingsButtonListsTheAppsAndAPickLaunchesOne_SimulatedPhone) {
    // Set up before the app list is first asked for, so that the list is read from the phone's
    // sample apps, "Maps" among them.
    testsupport::SimulatedPhoneScope phone(engine::SimulatedPhone::WithSampleApps());
    HoldNode(kSettingsButton, 0.7);
    StepSeconds(0.3);
    ASSERT_TRUE(Settings::IsOpen());
    EXPECT_EQ(Controller().CurrentMenu(), Menu::APP_SELECTION);
    // Just 0.3 s after the hold, where a tap on the same button would still be in its 3 s
    // transition.
    EXPECT_FALSE(AppController::IsTransitioning()) << "the quick launch holds nothing up";
    WaitForApps();
    TapNode(Entry("Maps"));
    // The whole vector is compared, so a second start of the app would fail as well.
    EXPECT_EQ(phone->Succeeded(engine::SimulatedPhone::Call::StartPackage),
              std::vector<std::string>{"com.sample.maps"});
    EXPECT_TRUE(Settings::IsOpen()) << "the list stays for the return";
    TapNode(kBackButton);
    StepSeconds(3.1);
    EXPECT_FALSE(Settings::IsOpen());
}

TEST_F(SettingsControllerTest, ChangeLauncherOutsideALauncherBuildOffersTheDownload_SimulatedPhone) {
    testsupport::SimulatedPhoneScope phone(engine::SimulatedPhone::WithSampleApps());
    engine::LogCapture log;
    Settings::ChangeLauncher();
    EXPECT_TRUE(log.Contains("Showing popup! popup.nolauncher"));
    TapPopupButton("ButtonsYesNo/Button_Yes");
    // The yes leads to exactly one opened link, the address the controller holds, and the next
    // check makes sure that no intent was started beside it.
    EXPECT_EQ(phone->Succeeded(engine::SimulatedPhone::Call::OpenLink),
              std::vector<std::string>{Controller().releaseAddress});
    EXPECT_TRUE(phone->Succeeded(engine::SimulatedPhone::Call::StartIntentAction).empty());
}

}  // namespace
