/*
 * Opens each editor menu on one prepared document and measures that its rows fit the column and do
 * not overlap. The fixture builds the document, Show switches the menu, measures the rows and then
 * hands over to Save, which takes a picture only when a folder is set. The test walks the menus in
 * an order that lets it select the layer and the effect before the menus that edit them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "animations/FadeInAnimation.h"
#include "editor/EditorController.h"
#include "engine/media/AudioClip.h"
#include "engine/media/Texture.h"
#include "engine/ui/RectTransform.h"
#include "support/EditorScreen.h"
#include "support/MediaWav.h"

namespace {

namespace fs = std::filesystem;
using quilby::CHANNELTYPE;
using quilby::EditorController;
using Menu = EditorController::MENU;

// Every editor menu drawn for a banner with a picture layer, its effects and a sound. With
// QUILBY_EDITOR_SHOTS set to a folder, a screenshot of each is saved there, on a screen of 540x960
// (docs/editor-*.png are made so).
class EditorScreensTest : public testsupport::EditorScreen {
protected:
    // Null when the variable is not set. That both turns the screenshots off and selects the
    // smaller screen of 270x480, half the size on each side.
    static const char* ShotsFolder() { return std::getenv("QUILBY_EDITOR_SHOTS"); }

    // The base class is built first, so the screen and its data folder exist when SavedDocument
    // runs for the member. The document needs its picture, effect and sound before Open shows it.
    EditorScreensTest()
        : EditorScreen(ShotsFolder() ? 540 : 270, ShotsFolder() ? 960 : 480),
          document(SavedDocument(CHANNELTYPE::BANNER, "Sunny Day")) {
        quilby::AnimatedImage& sun = *document.images[0];
        sun.SetStillPicture(
            engine::Texture::Load(fs::path(QUILBY_SOURCE_DIR) / "examples/new-banner-sun.png"), "");
        sun.imageName = "new-banner-sun.png";
        sun.startTime = 0;
        sun.AddAnimation(std::make_unique<quilby::FadeInAnimation>()).endTime = 1;
        auto clip = engine::AudioClip::Decode(testsupport::MediaWav::Tone(22050, 1, 2205));
        clip->SetName("chime.wav");
        document.SetAudio(clip, "chime.wav");
        Open(document);
    }

    // The two steps let the new menu build and lay out its rows before they are measured.
    void Show(Menu menu, const char* shot) {
        EditorController::SetNewMenu(menu);
        Step(2);
        ExpectRowsInsideTheColumn(shot);
        Save(shot);
    }
    void Save(const char* shot) {
        if (const char* folder = ShotsFolder()) {
            // The screenshot is taken after a draw, so one more step must run to produce it.
            Engine().ScreenshotAfterDraw(fs::path(folder) / (std::string("editor-") + shot + ".png"));
            Step();
        }
    }
    // Each row spans the column and starts below the one before it.
    void ExpectRowsInsideTheColumn(const std::string& menu) {
        const engine::Node* holder = NodeAt(testsupport::kHolder);
        const float width = holder->GetComponent<engine::RectTransform>()->Size().x;
        EXPECT_NEAR(width, EditorController::kRowWidth, 1) << menu;
        // A value no row reaches, meaning that no row has been seen yet, so the first one is not
        // compared.
        float previousBottom = 1e9f;
        for (const auto& row : holder->Children()) {
            // Destroyed rows can still be among the children and hidden ones take no place, so
            // neither may count as the row before.
            if (row->IsDestroyed() || !row->ActiveSelf()) continue;
            const auto* rect = row->GetComponent<engine::RectTransform>();
            // Positions are centres and y grows downwards. A row centred at 100 and 40 high runs
            // from 80 to 120, so the next may start no higher than 119.5 with the half unit
            // allowed for rounding.
            const float top = CentreOf(row.get()).y - rect->Size().y / 2;
            EXPECT_LE(rect->Size().x, width + 0.5f) << menu << ": " << row->Name();
            EXPECT_GT(rect->Size().y, 0) << menu << ": " << row->Name();
            if (previousBottom < 1e9f) {
                EXPECT_GE(top + 0.5f, previousBottom) << menu << ": " << row->Name();
            }
            previousBottom = top + rect->Size().y;
        }
    }

    quilby::ChannelAnimation& document;
};

TEST_F(EditorScreensTest, EveryMenuLaysItsRowsOutInTheColumn) {
    Show(Menu::CHANNEL_ANIMATION, "document");
    Show(Menu::IMAGE_LIST, "layers");
    // Selected before the menus below, which show this layer and its effects. The same holds for
    // currentAnimation before the effect's menu.
    Editor().currentImage = document.images[0].get();
    Show(Menu::IMAGE_EDIT, "layer");
    Show(Menu::ANIMATION_LIST, "effects");
    Show(Menu::ANIMATION_CREATE, "catalogue");
    Editor().currentAnimation = document.images[0]->animationList[0].get();
    Show(Menu::ANIMATION_EDIT, "effect");
    EditorController::ShowDecoy();
    StepSeconds(1.4);
    EditorController::ClickedGrid();
    EditorController::ClickedInfo();
    Step(2);
    // Saved without measuring rows, since this picture is of the stage and not of a menu.
    Save("stage");
}

}  // namespace
