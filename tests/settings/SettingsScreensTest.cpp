/*
 * Fills the launcher with many apps and animations, then walks through the settings menus and
 * checks that the long lists can be scrolled to their end. The constructor stores everything
 * before the home screen starts; Show then switches menus, waits for the list and hands over to
 * Save, which writes a picture if a folder is given in the environment. Without that folder the
 * menus are still drawn and the scrolling is still checked.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "channels/SaveManager.h"
#include "engine/media/Texture.h"
#include "engine/platform/SimulatedPhone.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "launcher/AppController.h"
#include "launcher/PopupController.h"
#include "settings/SettingsController.h"
#include "support/GridHomeScreen.h"
#include "support/SimulatedPhoneScope.h"

namespace {

namespace fs = std::filesystem;
using quilby::CHANNELTYPE;
using Menu = quilby::SettingsController::SETTINGSMENU;
using Settings = quilby::SettingsController;

constexpr int kCount = 50;
constexpr const char* kWords[] = {"Aurora", "Breeze", "Comet",  "Drift", "Ember",
                                  "Fjord",  "Glow",   "Harbor", "Iris",  "Jade"};

// Word by the last digit, number by the tens: 0 gives "Aurora 1", 23 gives "Drift 3" and 49 gives
// "Jade 5", so the 50 names are all different.
std::string NameOf(int i) {
    return std::string(kWords[i % 10]) + " " + std::to_string(i / 10 + 1);
}

// Every settings menu drawn with 50 apps and 50 animations of each kind on a simulated phone of 540x960.
// With QUILBY_SETTINGS_SHOTS set to a folder, a screenshot of each menu is saved there (docs/settings-*.png
// are made so).
class SettingsScreensTest : public testsupport::GridHomeScreen {
protected:
    SettingsScreensTest() : GridHomeScreen(540, 960) {
        // The phone is a member with its own initializer, so it exists before this body runs. The
        // ids run from 100 to 149 for icons and from 200 to 249 for banners and do not meet.
        for (int i = 0; i < kCount; ++i) {
            phone->AddPackage({"com.sample.extra" + std::to_string(i), NameOf(i) + " App",
                               phone->GetIcon(i % 2 ? "com.sample.maps" : "com.sample.music").value_or("")});
            SavePackage(CHANNELTYPE::ICON, NameOf(i), 100 + i);
            SavePackage(CHANNELTYPE::BANNER, NameOf(i), 200 + i);
        }
        StartHome();
        quilby::PopupController::DestroyCurrentPopup();
        Step();
    }

    static void SavePackage(CHANNELTYPE type, const std::string& name, std::int64_t id) {
        quilby::ChannelAnimation animation(type);
        animation.name = name;
        animation.id = id;
        animation.lastEdited = quilby::DateTimeNow();
        auto layer = std::make_unique<quilby::AnimatedImage>();
        layer->imageName = "layer.png";
        layer->image = engine::Texture::Solid(2, 2, {1, 1, 1, 1});
        animation.AddImage(std::move(layer));
        ASSERT_TRUE(quilby::SaveManager::SaveChannelAnimation(animation));
    }

    void Show(Menu menu, const char* shot, CHANNELTYPE type = CHANNELTYPE::ICON) {
        Settings::_instance->editorChannelType = type;
        // Both calls take the menu about to be shown, and the type is set before them because it
        // decides which animations are listed.
        Settings::ClearOtherMenus(menu);
        Settings::SetNewMenu(menu);
        StepSeconds(1.6);
        Save(shot);
    }
    void Save(const char* shot) {
        if (const char* folder = std::getenv("QUILBY_SETTINGS_SHOTS")) {
            Engine().ScreenshotAfterDraw(fs::path(folder) / (std::string("settings-") + shot + ".png"));
            // The picture is taken after a draw, so one more step is needed for it to be written
            // before the next menu comes up.
            Step();
        }
    }

    // The list scrolls to its last entry, which is then inside the viewport.
    void ExpectTheListScrollsToItsEnd(const std::string& context) {
        auto* scroll =
            NodeAt("Main/GameCanvas/SettingsView/SelectionMenu")->GetComponent<engine::ScrollRect>();
        ASSERT_TRUE(scroll && scroll->Content());
        // Guards the rest: with content no taller than the viewport there would be nothing to
        // scroll.
        EXPECT_GT(scroll->Content()->Size().y, scroll->Viewport()->Size().y * 3) << context;
        DragNode("Main/GameCanvas/SettingsView/SelectionMenu",
                 CentreOf("Main/GameCanvas/SettingsView/TitleBar"), 10);
        StepSeconds(1);
        EXPECT_LT(scroll->VerticalNormalizedPosition(), 1) << context << ": a drag moves the list";
        // The position runs from 1 at the top to 0 at the end of the list.
        scroll->SetVerticalNormalizedPosition(0);
        Step(2);
        const engine::Node* last = Settings::_instance->OptionsHolder()->Children().back().get();
        const float lastY = CentreOf(last).y;
        const float viewportBottom =
            CentreOf(scroll->Viewport()->GetNode()).y + scroll->Viewport()->Size().y / 2;
        // Y grows downwards here, so the bottom edge is the centre plus half the height: centre
        // 500 and height 600 give 800, and the entry's centre must lie above that.
        EXPECT_LT(lastY, viewportBottom) << context << ": the last entry can be reached";
    }

    testsupport::SimulatedPhoneScope phone{engine::SimulatedPhone::WithSampleApps()};
};

TEST_F(SettingsScreensTest, EveryMenuDrawsAndLongListsScroll_SimulatedPhone) {
    Show(Menu::GENERAL, "general");
    Show(Menu::PREFERENCES, "preferences");
    Show(Menu::PREFERENCES_WIIMOTE, "preferences-wiimote");
    Show(Menu::ANIMATIONS, "animations");
    Show(Menu::EDITOR_CHANNELTYPE, "channeltype");
    Show(Menu::CHANNEL_SELECTION_EDITOR, "icons");
    ExpectTheListScrollsToItsEnd("icons");
    Save("icons-end");
    Settings::ClickedMore();
    Step();
    Save("icons-actions");
    Show(Menu::CHANNEL_SELECTION_DELETE, "banners", CHANNELTYPE::BANNER);
    Show(Menu::CHANNEL_SELECTION_APP, "newchannel-icon");
    Show(Menu::APP_SELECTION, "apps");
    // At least and not exactly, because the sample apps of the phone come on top of the 50 added
    // ones.
    EXPECT_GE(quilby::AppController::Apps().size(), static_cast<std::size_t>(kCount));
    ExpectTheListScrollsToItsEnd("apps");
}

}  // namespace
