#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "channels/AppHandler.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/EmptyAppHandler.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusNavigator.h"
#include "launcher/AppController.h"
#include "launcher/PopupController.h"
#include "settings/SettingsController.h"
#include "support/GridHomeScreen.h"

namespace {

using engine::EventSystem;
using engine::Node;
using quilby::AppController;
using quilby::ChannelController;
using quilby::PopupController;

// The home grid of the real scene with three channels on page 0, driven by a game controller whose
// button presses go into SDL's event queue, as a plugged-in controller's do.
class FocusNavigationTest : public testsupport::GridHomeScreen {
protected:
    FocusNavigationTest() {
        StartHome();
        PopupController::DestroyCurrentPopup();
        for (int cell = 0; cell < 3; ++cell) {
            auto info = std::make_shared<quilby::AppInfo>("App " + std::to_string(cell),
                                                          "app" + std::to_string(cell));
            auto channel = std::make_unique<quilby::Channel>(info);
            channel->gridNumber = 0;
            channel->xPosition = cell % 2;
            channel->yPosition = cell / 2;
            channels.push_back(ChannelController::SetupChannel(std::move(channel)));
        }
        StepSeconds(0.6);  // the arrows slide in
    }

    static void PushPadButton(SDL_GameControllerButton button, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        event.cbutton.which = 0;
        event.cbutton.button = static_cast<Uint8>(button);
        event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static void PushStick(float x) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
        event.caxis.value = static_cast<Sint16>(x * SDL_JOYSTICK_AXIS_MAX);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void Pad(SDL_GameControllerButton button) {
        PushPadButton(button, true);
        Step();
        PushPadButton(button, false);
        Step();
    }
    static Node* Focused() { return EventSystem::Current().Focused(); }
    // The tile whose button has the focus.
    static Node* FocusedTile() {
        Node* focus = Focused();
        return focus && focus->Parent() ? focus->Parent()->Parent() : nullptr;
    }
    // A tile's page, column and row, whether it holds a channel or is free.
    static glm::ivec3 Cell(const Node* tile) {
        if (auto* app = tile ? tile->GetComponent<quilby::AppHandler>() : nullptr) {
            const quilby::Channel* channel = app->GetChannel();
            return {channel->gridNumber, channel->xPosition, channel->yPosition};
        }
        if (auto* empty = tile ? tile->GetComponent<quilby::EmptyAppHandler>() : nullptr)
            return {empty->gridNumber, empty->xPosition, empty->yPosition};
        ADD_FAILURE() << "the focus is on no tile";
        return {-1, -1, -1};
    }
    static int TilesOnPage(int page) { return Grid().GridContent(page)->ChildCount(); }
    bool RingShown() { return NodeAt("Main/Overlay/FocusRing")->ActiveSelf(); }

    std::vector<quilby::Channel*> channels;
};

// Right from the first tile goes left to right and row by row, and on from the page's last tile to the
// first of the next page, which turns to it.
TEST_F(FocusNavigationTest, TheDpadWalksAPagesTilesInReadingOrderAndGoesOnToTheNextPage) {
    EXPECT_FALSE(EventSystem::Current().IsFocusShown());
    Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_TRUE(EventSystem::Current().IsFocusShown()) << "the first press shows the focus";
    EXPECT_EQ(Cell(FocusedTile()), glm::ivec3(0, 0, 0));
    const int tiles = TilesOnPage(0);
    ASSERT_GE(tiles, 4);
    for (int cell = 1; cell < tiles; ++cell) {
        Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        EXPECT_EQ(Cell(FocusedTile()), glm::ivec3(0, cell % 2, cell / 2)) << "cell " << cell;
        EXPECT_EQ(RingShown(), cell >= 3) << "a free cell, which has no hover, shows the ring; cell " << cell;
    }
    Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(Cell(FocusedTile()), glm::ivec3(1, 0, 0));
    StepSeconds(0.6);
    EXPECT_EQ(Grid().CurrentGrid(), 1);
    EXPECT_EQ(Cell(FocusedTile()), glm::ivec3(1, 0, 0)) << "the focus stays on the page turned to";
    Pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    StepSeconds(0.6);
    EXPECT_EQ(Grid().CurrentGrid(), 0);
    EXPECT_EQ(Cell(FocusedTile()), glm::ivec3(0, 1, (tiles - 1) / 2)) << "back to the last tile of page 0";

    Pad(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(Cell(FocusedTile()), glm::ivec3(0, 1, (tiles - 1) / 2 - 1)) << "up is the tile above";
}

// A stick held over moves once, then again after a rest and on at a quicker pace; the shoulders turn
// the pages, and the focus follows onto the page shown.
TEST_F(FocusNavigationTest, TheStickRepeatsWhileHeldAndTheShouldersTurnPages) {
    PushStick(0.9f);
    Step();
    EXPECT_EQ(Cell(FocusedTile()), glm::ivec3(0, 0, 0));
    StepSeconds(0.35);
    EXPECT_EQ(Cell(FocusedTile()), glm::ivec3(0, 0, 0)) << "no repeat before the rest";
    StepSeconds(0.1);
    EXPECT_EQ(Cell(FocusedTile()), glm::ivec3(0, 1, 0));
    StepSeconds(0.12);
    EXPECT_EQ(Cell(FocusedTile()), glm::ivec3(0, 0, 1));
    PushStick(0.2f);
    StepSeconds(0.5);
    EXPECT_EQ(Cell(FocusedTile()), glm::ivec3(0, 0, 1)) << "a stick barely leaning moves nothing";

    Pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    StepSeconds(0.6);
    EXPECT_EQ(Grid().CurrentGrid(), 1);
    EXPECT_EQ(Cell(FocusedTile()).x, 1) << "the focus is on the page shown";
    Pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    StepSeconds(0.6);
    EXPECT_EQ(Grid().CurrentGrid(), 0);
}

// The focus shows as the pointer's hover: the ring at once, the name tag after a rest. The pointer
// moving takes over, and the tile lets go of its hover.
TEST_F(FocusNavigationTest, TheFocusedTileShowsItsHoverUntilThePointerMoves) {
    Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    quilby::AppHandler* tile = channels[0]->appHandler.Get();
    ASSERT_EQ(FocusedTile(), tile->GetNode());
    StepSeconds(0.5);
    EXPECT_TRUE(tile->IsBeingHovered());
    EXPECT_FLOAT_EQ(tile->BlueBorder()->Alpha(), 1);
    EXPECT_TRUE(tile->NameTag()->ActiveSelf());

    MoveMouse({540, 1800});
    Step();
    EXPECT_FALSE(EventSystem::Current().IsFocusShown());
    EXPECT_FALSE(tile->IsBeingHovered());
}

// A opens the focused channel, as a tap would; B closes it, and the focus is back on its tile.
TEST_F(FocusNavigationTest, AOpensTheFocusedChannelAndBClosesIt) {
    Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_EQ(FocusedTile(), channels[1]->appHandler->GetNode());
    Pad(SDL_CONTROLLER_BUTTON_A);
    StepSeconds(0.8);
    EXPECT_EQ(ChannelController::CurrentChannel(), channels[1]);
    ASSERT_TRUE(Focused());
    EXPECT_EQ(Focused()->Name(), "BackButton") << "the channel view takes the focus";

    Pad(SDL_CONTROLLER_BUTTON_B);
    StepSeconds(0.8);
    EXPECT_EQ(ChannelController::CurrentChannel(), nullptr);
    EXPECT_EQ(FocusedTile(), channels[1]->appHandler->GetNode()) << "the focus goes back to the tile";
}

// The welcome popup takes the focus from the tile while it shows, and A on its OK closes it.
TEST_F(FocusNavigationTest, TheWelcomePopupTakesTheFocusWhileItShows) {
    Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_EQ(FocusedTile(), channels[0]->appHandler->GetNode());
    PopupController::ShowPopup("popup.welcome");
    StepSeconds(0.5);
    Node* popup = PopupController::_instance->CurrentPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(Focused(), popup->Find("Middle/Elements/Button_OK"));
    EXPECT_TRUE(RingShown());
    Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Pad(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(Focused(), popup->Find("Middle/Elements/Button_OK")) << "nothing under the popup is reached";
    EXPECT_FALSE(channels[0]->appHandler->IsBeingHovered());

    Pad(SDL_CONTROLLER_BUTTON_A);
    StepSeconds(0.6);
    EXPECT_FALSE(PopupController::IsPopupOpen());
    EXPECT_EQ(FocusedTile(), channels[0]->appHandler->GetNode());
}

// Up and down show the focus; then left and right move it instead of turning the page, until a pointer
// is used again.
TEST_F(FocusNavigationTest, TheArrowKeysMoveTheFocusOnceItShows) {
    auto press = [this](SDL_Keycode key) {
        engine::Input::InjectKey(key, true);
        Step();
        engine::Input::InjectKey(key, false);
        Step();
    };
    press(SDLK_DOWN);
    EXPECT_EQ(Cell(FocusedTile()), glm::ivec3(0, 0, 0));
    press(SDLK_RIGHT);
    StepSeconds(0.6);
    EXPECT_EQ(Cell(FocusedTile()), glm::ivec3(0, 1, 0));
    EXPECT_EQ(Grid().CurrentGrid(), 0);

    MoveMouse({540, 1800});
    Step();
    press(SDLK_RIGHT);
    StepSeconds(0.6);
    EXPECT_EQ(Grid().CurrentGrid(), 1) << "with the pointer in use, right turns the page";
}

// Every button a tap could reach on the home grid and in the settings is reached by moving the focus.
TEST_F(FocusNavigationTest, EveryReachableButtonOfTheHomeGridAndTheSettingsCanTakeTheFocus) {
    auto unreached = [this] {
        const auto candidates = engine::FocusNavigator::Reachable(*Scene().Root());
        std::set<Node*> seen{candidates.front()};
        std::vector<Node*> todo{candidates.front()};
        while (!todo.empty()) {
            Node* from = todo.back();
            todo.pop_back();
            for (auto direction :
                 {engine::FocusNavigator::Direction::Up, engine::FocusNavigator::Direction::Down,
                  engine::FocusNavigator::Direction::Left, engine::FocusNavigator::Direction::Right}) {
                Node* next = engine::FocusNavigator::Next(*from, direction, candidates);
                if (next && seen.insert(next).second) todo.push_back(next);
            }
        }
        std::vector<std::string> missing;
        for (Node* node : candidates) {
            if (!seen.count(node)) missing.push_back(node->Path());
        }
        return missing;
    };
    EXPECT_EQ(unreached(), std::vector<std::string>{});
    quilby::SettingsController::OpenSettings();
    StepSeconds(3.2);
    ASSERT_TRUE(quilby::SettingsController::IsOpen());
    EXPECT_GT(engine::FocusNavigator::Reachable(*Scene().Root()).size(), 3u);
    EXPECT_EQ(unreached(), std::vector<std::string>{});
}

}  // namespace
