/*
 * Builds the launcher's main scene, lays a preference list over it and works the list as a user
 * would, with taps, typed text and keys. Results are compared in up to three places: the stored
 * preferences, what the entries show, and the launcher's live controllers. Values the list should
 * start from are stored before Open, since they are read as the scene and list are built. The
 * other helpers reach their nodes through the list that Open sets, or through the popup
 * controller, and so come after it.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "app/MainScene.h"
#include "app/PreferencesScreen.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "input/WiimoteController.h"
#include "launcher/AppController.h"
#include "launcher/AudioController.h"
#include "launcher/Clock.h"
#include "launcher/PopupController.h"
#include "launcher/SwipeController.h"
#include "launcher/TextController.h"
#include "settings/PreferencesList.h"
#include "support/EngineFixture.h"
#include "support/SimulatedPhoneScope.h"

namespace {

using engine::Node;
using engine::Prefs;
using quilby::AppController;
using quilby::PopupController;
using quilby::PreferenceMenu;
using quilby::TextController;

// The launcher's scene with a preference list on its screen over it, on a screen tall enough (2400 design
// units) for every entry to be tapped where it is drawn.
class PreferencesListTest : public testsupport::EngineFixture {
protected:
    explicit PreferencesListTest(bool windowed = false) : EngineFixture(270, 600, std::nullopt, windowed) {
        // Several tests count on this 4, both as the number first shown and as the one that
        // rejected text falls back to.
        Prefs::SetInt(AppController::kNumberOfPagesKey, 4);
        Prefs::SetInt(AppController::kFirstTimeOpeningKey, 0);
    }
    // The open menu is static and would otherwise carry over into the next test.
    ~PreferencesListTest() override { quilby::PreferencesList::openMenu = nullptr; }

    // The ASSERTs leave this helper and not the test, so after a failure list may still be null.
    void Open(PreferenceMenu menu = PreferenceMenu::GENERAL_PREFERENCES) {
        ASSERT_TRUE(quilby::MainScene::Build(Scene()));
        Step();
        // Past the start screen, which would take the taps as its own.
        AppController::ShowHomeScreen();
        AppController::StartMainMenu();
        Step();
        list = quilby::PreferencesScreen::Build(Scene(), menu);
        ASSERT_NE(list, nullptr);
        Step();
    }
    // Without a part this returns the entry itself. A missing entry is recorded as a failure and
    // gives null; ASSERT is no option in a function that returns a node.
    Node* Entry(const std::string& name, const std::string& part = "") const {
        Node* entry = list->Find(name);
        if (!entry) ADD_FAILURE() << "No entry " << name;
        return entry && !part.empty() ? entry->Find(part) : entry;
    }
    // Names come in child order, which lets a test compare the layout as well as the content.
    // Destroyed children are skipped because they can still be among the children after the list
    // has changed menus.
    std::vector<std::string> EntryNames() const {
        std::vector<std::string> names;
        for (const auto& child : list->Children())
            if (!child->IsDestroyed()) names.push_back(child->Name());
        return names;
    }
    // The entry must exist and have a Field with an InputField, as the result is used without a
    // check.
    std::string FieldText(const std::string& entry) const {
        return Entry(entry, "Field")->GetComponent<engine::InputField>()->GetText();
    }
    // Press and release fall in separate frames, so the key is seen down before it is seen up.
    void PressKey(SDL_Keycode key) {
        engine::Input::InjectKey(key, true);
        Step();
        engine::Input::InjectKey(key, false);
        Step();
    }
    // Taps the field (which selects its text), types over it and ends the edit with Return; then taps the
    // title so that the next tap on the field starts a new edit.
    void TypeInto(const std::string& entry, const std::string& text) {
        TapNode(Entry(entry, "Field"));
        engine::Input::InjectText(text);
        Step();
        PressKey(SDLK_RETURN);
        TapNode("PreferencesCanvas/PreferencesScreen/Title");
    }
    // Looked up anew on each call, because an accepted language change draws the list again and
    // replaces its entries.
    engine::Dropdown* LanguageDropdown() const {
        return Entry("Language", "Dropdown")->GetComponent<engine::Dropdown>();
    }
    // Opens the drop-down and taps the option.
    void PickLanguage(int index, const std::string& name) {
        TapNode(Entry("Language", "Dropdown"));
        // Gives the drop-down time to open before its option is tapped.
        StepSeconds(0.3);
        Node* open = LanguageDropdown()->List();
        ASSERT_NE(open, nullptr);
        // Option nodes are named by index and label, as in "Item 1: Spanish", so both arguments
        // must fit the same option.
        TapNode(open->Find("Viewport/Content/Item " + std::to_string(index) + ": " + name));
        // Time for the question that follows a choice to appear.
        StepSeconds(0.5);
    }
    // Takes the button's node name, "Button_Yes" or "Button_No", and waits so that the popup has
    // closed when the caller goes on.
    void AnswerPopup(const char* button) {
        Node* popup = PopupController::_instance->CurrentPopup();
        ASSERT_NE(popup, nullptr);
        TapNode(popup->Find(std::string("Middle/Elements/ButtonsYesNo/") + button));
        StepSeconds(0.5);
    }
    // Empty when no popup is open, so a comparison with an expected text fails cleanly.
    static std::string ShownPopupText() {
        Node* popup = PopupController::_instance->CurrentPopup();
        return popup ? popup->Find<engine::Text>("Middle/Elements/Text")->GetText() : std::string();
    }

    // Null until Open. The node belongs to the scene and stays the same when the list changes
    // menus; its children do not.
    Node* list = nullptr;
};

TEST_F(PreferencesListTest, TheGeneralListHoldsItsEntriesInOrderAndLeadsToTheWiimoteList) {
    Open();
    const std::vector<std::string> desktop{"Void_55",    "WiimoteSettings", "Void_90",       "Is12Format",
                                           "Language",   "OpenDirectly",    "AllowSwipe",    "MusicVolume",
                                           "FullScreen", "Scale",           "NumberOfPages", "Credits",
                                           "Review",     "Void_30"};
    EXPECT_EQ(EntryNames(), desktop);

    // The tap swaps the entries under the same list node, so EntryNames needs no new lookup.
    TapNode(Entry("WiimoteSettings"));
    const std::vector<std::string> wiimote{"Void_55", "PairWiimotes", "NunchuckSensitivity",
                                           "DPadSensitivity", "Void_30"};
    EXPECT_EQ(EntryNames(), wiimote);
}

TEST_F(PreferencesListTest, OnAPhoneTheListOffersThePhoneSettingsAndNoWindowOrWiimoteEntries_SimulatedPhone) {
    // Must exist before Open, since the entries are chosen while the list is built, and lasts to
    // the end of the test.
    testsupport::SimulatedPhoneScope phone;
    Open();
    const std::vector<std::string> names = EntryNames();
    // Compared with the desktop list, PhoneSettings takes the place of WiimoteSettings, and
    // FullScreen and Scale are gone.
    const std::vector<std::string> onPhone{"Void_55",       "PhoneSettings", "Void_90",    "Is12Format",
                                           "Language",      "OpenDirectly",  "AllowSwipe", "MusicVolume",
                                           "NumberOfPages", "Credits",       "Review",     "Void_30"};
    EXPECT_EQ(names, onPhone);
}

TEST_F(PreferencesListTest, ThePageCountIsKeptInItsRangeAndTextThatIsNoNumberStoresTheCountShown) {
    Open();
    ASSERT_EQ(FieldText("NumberOfPages"), "4");
    // The cases run in order on one list. 25 becomes 20 and 1 becomes 2, the two ends of the
    // range. "abc" then stores 4 although 2 was stored just before, because the list still dates
    // from when the count was 4.
    struct Case {
        const char* typed;
        int stored;
    };
    // Text that is no number stores the count shown when the list was drawn.
    for (const Case& c : {Case{"25", 20}, Case{"1", 2}, Case{"abc", 4}, Case{"-", 4}, Case{"7", 7}}) {
        TypeInto("NumberOfPages", c.typed);
        EXPECT_EQ(Prefs::GetInt(AppController::kNumberOfPagesKey), c.stored) << c.typed;
        EXPECT_EQ(FieldText("NumberOfPages"), std::to_string(c.stored)) << c.typed;
        // The live grid must follow each edit, not just the stored number.
        EXPECT_EQ(AppController::_instance->GridCount(), c.stored) << c.typed;
    }
    // Each edit was saved: the file reads back the last one.
    Prefs::Open(Prefs::File());
    EXPECT_EQ(Prefs::GetInt(AppController::kNumberOfPagesKey), 7);
}

TEST_F(PreferencesListTest, TogglingABooleanFlipsWhatIsStoredAndSavesIt) {
    // Any value but 0 and 1 would do here: it shows that a non-zero number counts as on.
    Prefs::SetInt("OpenDirectly", 5);
    Open();
    Node* knob = Entry("OpenDirectly", "Switch/Knob");
    // The knob's side tells the state: right of the centre is on, left of it is off.
    const float onX = engine::RectTransform::Of(knob)->AnchoredPosition().x;
    EXPECT_GT(onX, 0) << "5 shows as on";

    TapNode(Entry("OpenDirectly", "Switch"));
    EXPECT_EQ(Prefs::GetInt("OpenDirectly"), 0);
    EXPECT_LT(engine::RectTransform::Of(knob)->AnchoredPosition().x, 0);
    // Switching back on stores 1; the earlier 5 is not restored.
    TapNode(Entry("OpenDirectly", "Switch"));
    EXPECT_EQ(Prefs::GetInt("OpenDirectly"), 1);
    // Opening the file again makes the next check read what was saved, not what was in memory.
    Prefs::Open(Prefs::File());
    EXPECT_EQ(Prefs::GetInt("OpenDirectly"), 1);
}

TEST_F(PreferencesListTest, TappingAnEntryShowsItsDescriptionAndChangesNothing) {
    Open();
    // The tap goes to the entry itself. On its Field it would begin an edit instead of showing the
    // description.
    TapNode(Entry("NumberOfPages"));
    StepSeconds(0.5);
    EXPECT_EQ(ShownPopupText(), TextController::GetTranslation("preferences.numberofpages.description"));
    EXPECT_EQ(Prefs::GetInt(AppController::kNumberOfPagesKey), 4);
    EXPECT_EQ(FieldText("NumberOfPages"), "4");
}

TEST_F(PreferencesListTest, CancellingTheLanguageQuestionRestoresTheEarlierChoiceAndStoresNothing) {
    // Stored before Open so that the drop-down starts at English, which is option 0.
    Prefs::SetString(TextController::kLanguageKey, "English");
    Open();
    ASSERT_EQ(LanguageDropdown()->Value(), 0);

    PickLanguage(1, "Spanish");
    EXPECT_EQ(ShownPopupText(), TextController::FillPlaceholders(
                                    TextController::GetTranslation("popup.changelanguage"), {"Spanish"}));
    // No has to undo the choice in the drop-down's value and its caption, and must leave the
    // stored and the active language alone.
    AnswerPopup("Button_No");
    EXPECT_FALSE(PopupController::IsPopupOpen());
    EXPECT_EQ(LanguageDropdown()->Value(), 0);
    EXPECT_EQ(LanguageDropdown()->CaptionText()->GetText(), "English");
    EXPECT_EQ(Prefs::GetString(TextController::kLanguageKey), "English");
    EXPECT_EQ(TextController::GetChosenLanguage(), "English");

    // Yes changes the language and draws the list again in it.
    PickLanguage(1, "Spanish");
    AnswerPopup("Button_Yes");
    EXPECT_EQ(Prefs::GetString(TextController::kLanguageKey), "Spanish");
    EXPECT_EQ(TextController::GetChosenLanguage(), "Spanish");
    EXPECT_EQ(LanguageDropdown()->CaptionText()->GetText(), "Spanish");
    EXPECT_EQ(Entry("NumberOfPages", "Title")->GetComponent<engine::Text>()->GetText(),
              TextController::GetTranslation("preferences.numberofpages.title"));
    // Without this, the comparison above would also pass if the title had stayed English in both
    // places.
    EXPECT_NE(TextController::GetTranslation("preferences.numberofpages.title"), "Number of pages");
}

// The fallback to English is display only. The stored "German" survives opening the list and is
// replaced once the user picks a language and confirms it.
TEST_F(PreferencesListTest, AStoredLanguageWithoutAFileShowsEnglishAndIsKeptUntilAnotherIsPicked) {
    Prefs::SetString(TextController::kLanguageKey, "German");
    Open();
    // Waits long enough for a language question to show up, so that its absence below means
    // something.
    StepSeconds(0.5);
    EXPECT_EQ(LanguageDropdown()->Value(), 0);
    EXPECT_EQ(LanguageDropdown()->CaptionText()->GetText(), "English");
    EXPECT_EQ(Prefs::GetString(TextController::kLanguageKey), "German");
    EXPECT_FALSE(PopupController::IsPopupOpen()) << "showing English asks nothing";

    PickLanguage(1, "Spanish");
    AnswerPopup("Button_Yes");
    EXPECT_EQ(Prefs::GetString(TextController::kLanguageKey), "Spanish");
}

TEST_F(PreferencesListTest, TheWiimoteEntriesShowTheLiveSpeedsUntilOneIsStored) {
    Open(PreferenceMenu::WIIMOTE_PREFERENCES);
    auto* wiimotes = quilby::WiimoteController::_instance;
    ASSERT_NE(wiimotes, nullptr) << "the launcher's scene has the controller";
    // Neither speed has been stored yet, so the fields take their text from the controller, whose
    // values are compared next.
    EXPECT_EQ(FieldText("NunchuckSensitivity"), "0.035");
    EXPECT_EQ(FieldText("DPadSensitivity"), "3");
    EXPECT_FLOAT_EQ(wiimotes->nunchuckFactorMain, 0.035f);
    EXPECT_FLOAT_EQ(wiimotes->arrowsFactorMain, 3);

    // Storing one speed reads both: the D-pad's, never stored, takes the store's default, though its field
    // shows 3 until the list is drawn again.
    TypeInto("NunchuckSensitivity", "0.5");
    EXPECT_FLOAT_EQ(Prefs::GetFloat("NunchuckSensitivity"), 0.5f);
    EXPECT_FLOAT_EQ(wiimotes->nunchuckFactorMain, 0.5f);
    // 2.5 differs from the 3 the controller started with, which is how the test sees that both
    // speeds were read again.
    EXPECT_FLOAT_EQ(wiimotes->arrowsFactorMain, 2.5f);
    EXPECT_EQ(FieldText("DPadSensitivity"), "3");

    TypeInto("DPadSensitivity", "250");
    // 250 is cut to 100, the upper end of the range.
    EXPECT_FLOAT_EQ(wiimotes->arrowsFactorMain, 100) << "kept in range";
}

// Each case pairs a change made through the list with a question to the part of the launcher it
// should reach. All run in one scene, one after another, so no case may bring about the effect of
// a later one.
TEST_F(PreferencesListTest, EachCallbackTakesEffectAtOnce) {
    Open();
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<bool()> tookEffect;
    };
    const std::vector<Case> cases{
        {"12-hour clock", [&] { TapNode(Entry("Is12Format", "Switch")); },
         [] { return quilby::Clock::ShouldUpdatePeriod(); }},
        {"swipes", [&] { TapNode(Entry("AllowSwipe", "Switch")); },
         [] { return !quilby::SwipeController::_instance->ShouldCheckSwipe(); }},
        // The slider's middle is half the volume.
        {"music volume", [&] { TapNode(Entry("MusicVolume", "Slider")); },
         [] {
             // The tap need not hit exactly 0.5, hence the margin. The stored volume must equal
             // the live one exactly.
             const float volume = quilby::AudioController::_instance->DefaultBackgroundVolume();
             return volume > 0.4f && volume < 0.6f && Prefs::GetFloat("MusicVolume") == volume;
         }},
        {"pages", [&] { TypeInto("NumberOfPages", "9"); },
         [] { return AppController::_instance->GridCount() == 9; }},
    };
    for (const Case& c : cases) {
        // The effect must be absent beforehand, or the check after the change would prove nothing.
        // For pages the count goes from 4 to 9.
        EXPECT_FALSE(c.tookEffect()) << c.name << " before";
        c.change();
        EXPECT_TRUE(c.tookEffect()) << c.name;
    }
}

// Full screen and the window's size need a window.
class WindowPreferencesTest : public PreferencesListTest {
protected:
    // Passes true for windowed, where the base class's default is a run without a window.
    WindowPreferencesTest() : PreferencesListTest(true) {}
    // Returns a reference, so the engine must have a window, as the windowed constructor asks for.
    static engine::Window& Window() { return *engine::Engine::Instance()->GetWindow(); }
};

TEST_F(WindowPreferencesTest, FullScreenAndTheWindowScaleTakeEffectAtOnce) {
    Open();
    // A headless window would make the size and full-screen checks below meaningless, so the test
    // stops here.
    ASSERT_FALSE(Window().Headless());
    ASSERT_FALSE(Window().FullScreen());

    TypeInto("Scale", "0.5");
    EXPECT_FLOAT_EQ(AppController::_instance->Scale(), 0.5f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(AppController::kScaleKey), 0.5f);
    // Read from the window itself: the scale has to resize it, beyond being stored and reported by
    // the controller.
    EXPECT_EQ(Window().PixelSize(), glm::ivec2(225, 400));

    // The dummy display is landscape: once full screen, the list is laid out anew, so this goes last.
    TapNode(Entry("FullScreen", "Switch"));
    // The window's state and the stored value are checked apart, as either could change without
    // the other.
    EXPECT_TRUE(Window().FullScreen());
    EXPECT_EQ(Prefs::GetInt(AppController::kFullScreenKey), 1);
}

}  // namespace
