/*
 * Checks what the keyboard does on the home screen: arrow keys turn pages, Escape and Backspace go
 * back, Enter starts the open channel and F11 switches full screen. Keys are injected into
 * engine::Input and take effect as frames are stepped. What a key does depends on what is in
 * front, so the tests repeat keys with a channel open, a popup up or a text field focused, and
 * then look at the page, the current channel or the popup's callbacks.
 */
#include "launcher/KeyboardController.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <memory>
#include <string>

#include "channels/AppHandler.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "launcher/AppController.h"
#include "launcher/PopupController.h"
#include "support/GridHomeScreen.h"

namespace {

using quilby::AppController;
using quilby::ChannelController;
using quilby::PopupController;

// The home screen of the real scene with one channel on page 0, driven by keys alone.
class KeyboardControllerTest : public testsupport::GridHomeScreen {
protected:
    KeyboardControllerTest() {
        StartHome();
        auto channel = std::make_unique<quilby::Channel>(std::make_shared<quilby::AppInfo>("Mail", "Mail"));
        channel->gridNumber = 0;
        // The controller takes over the channel, and channel_ only refers to it.
        channel_ = ChannelController::SetupChannel(std::move(channel));
        StepSeconds(0.6);  // the arrows slide in
    }

    // Down and up get a frame each, so the key is seen both held and released, and a later press
    // of the same key counts as a new one.
    void Press(SDL_Keycode key) {
        engine::Input::InjectKey(key, true);
        Step();
        engine::Input::InjectKey(key, false);
        Step();
    }
    void OpenChannel() {
        ChannelController::OpenChannel(*channel_->appHandler.Get());
        StepSeconds(0.8);
        // A failed ASSERT leaves only this helper and not the test that called it, which goes on
        // with the failure recorded.
        ASSERT_EQ(ChannelController::CurrentChannel(), channel_);
    }

    quilby::Channel* channel_ = nullptr;
};

TEST_F(KeyboardControllerTest, TheArrowKeysTurnPagesEscapeOrBackspaceCloseTheOpenChannelAndEnterStartsIt) {
    Press(SDLK_RIGHT);
    StepSeconds(0.6);
    EXPECT_EQ(Grid().CurrentGrid(), 1);
    Press(SDLK_LEFT);
    StepSeconds(0.6);
    EXPECT_EQ(Grid().CurrentGrid(), 0);
    // A press on the first page must neither go below 0 nor wrap round to the last page.
    Press(SDLK_LEFT);
    StepSeconds(0.6);
    EXPECT_EQ(Grid().CurrentGrid(), 0) << "no page before the first";

    for (SDL_Keycode back : {SDLK_ESCAPE, SDLK_BACKSPACE}) {
        // The key of the previous round closed the channel, so each round opens it again.
        OpenChannel();
        Press(back);
        StepSeconds(0.7);
        EXPECT_EQ(ChannelController::CurrentChannel(), nullptr) << "key " << back;
    }

    // Enter starts the open channel: the fade covers it and the channel closes under it.
    OpenChannel();
    Press(SDLK_RETURN);
    StepSeconds(1.5);
    EXPECT_EQ(ChannelController::CurrentChannel(), nullptr);
}

TEST_F(KeyboardControllerTest, APopupTakesTheBackKeyWithItsNoOrOkAndKeepsThePageUnderIt) {
    bool no = false;
    PopupController::ShowPopup("popup.addchannel", {.onYes = [] {},
                                                    .onNo =
                                                        [&] {
                                                            no = true;
                                                            // The back key only runs onNo. The popup goes away
                                                            // because this callback closes it.
                                                            PopupController::ClosePopup();
                                                        }});
    StepSeconds(0.5);
    Press(SDLK_RIGHT);
    StepSeconds(0.6);
    EXPECT_EQ(Grid().CurrentGrid(), 0);
    Press(SDLK_ESCAPE);
    EXPECT_TRUE(no);
    StepSeconds(0.5);
    EXPECT_FALSE(PopupController::IsPopupOpen());

    bool ok = false;
    // This popup has only an OK callback, so the back key must run that one instead of onNo.
    PopupController::ShowPopup("popup.welcome", {.onOk = [&] { ok = true; }});
    StepSeconds(0.5);
    Press(SDLK_BACKSPACE);
    EXPECT_TRUE(ok);
}

TEST_F(KeyboardControllerTest, AFocusedTextFieldKeepsItsKeysAndF11SwitchesFullScreen) {
    engine::Node* canvas = engine::Node::Create("FieldCanvas", Scene().Root());
    canvas->AddComponent<engine::RectTransform>()->SetSizeDelta({1080, 1920});
    canvas->AddComponent<engine::Canvas>();
    engine::Node* fieldNode = engine::Node::Create("Field", canvas);
    fieldNode->AddComponent<engine::RectTransform>()->SetSizeDelta({400, 100});
    fieldNode->AddComponent<engine::Image>();
    auto* field = fieldNode->AddComponent<engine::InputField>();
    Step();
    // The field has to be selected and activated, and then given a frame, before it counts as
    // focused. Without the focus the arrow key would turn the page.
    engine::EventSystem::Current().SetSelected(fieldNode);
    field->ActivateInputField();
    Step();
    ASSERT_TRUE(field->IsFocused());
    Press(SDLK_RIGHT);
    StepSeconds(0.6);
    EXPECT_EQ(Grid().CurrentGrid(), 0) << "the arrow moved the caret, not the page";

    const int before = engine::Prefs::GetInt(AppController::kFullScreenKey, 0);
    // The field still has the focus, so F11 must get through even while other keys go to the text.
    // The stored value flips from 0 to 1 or from 1 to 0, which is 1 - before.
    Press(SDLK_F11);
    EXPECT_EQ(engine::Prefs::GetInt(AppController::kFullScreenKey, 0), 1 - before);
}

}  // namespace
