/*
 * Checks how texts are looked up, how the language is chosen and stored, and how dates and
 * placeholders are filled in. The fixture writes its own language files and fakes the clock, then
 * each test sets the stored preference if it needs one and only afterwards creates the
 * TextController, which picks its language from them. TranslatedText and Date put the results into
 * Text components, and SetNewLanguage redraws them on request. The controller and the time source
 * are static, so the fixture resets the clock when it ends and a test that makes several
 * controllers destroys each before the next. The last fixture reads the shipped files instead.
 */
#include "launcher/TextController.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Text.h"
#include "launcher/Date.h"
#include "launcher/TranslatedText.h"
#include "support/EngineFixture.h"
#include "support/LangFiles.h"
#include "support/LayoutProperties.h"

namespace {

using engine::Node;
using quilby::Date;
using quilby::TextController;
using quilby::TranslatedText;

// The two tables differ on purpose. general.back exists only in English, so a Spanish look-up must
// fall back, and the date formats use different punctuation, so a date shows which language drew
// it: placeholder 0 is the weekday, 1 the day and 2 the month.
const nlohmann::json kEnglish = {
    {"general.ok", "OK"},         {"general.back", "Back"}, {"general.dateformat", "{0} {1}/{2}"},
    {"day.thursday", "Thursday"}, {"day.friday", "Friday"},
};
const nlohmann::json kSpanish = {
    {"general.ok", "Aceptar"},
    {"general.dateformat", "{0}, {1}-{2}"},
    {"day.thursday", "Jueves"},
    {"day.friday", "Viernes"},
};

// Builds a local time in 2026, as tm_year counts from 1900. The month is given as 1 to 12 and
// stored from 0, and the weekday counts from Sunday as 0. Nothing works the weekday out from the
// date, so the caller must pass a matching pair: 5 March is 4, a Thursday.
std::tm LocalTime(int day, int month, int weekday, int hour = 12, int minute = 0, int second = 0) {
    std::tm time{};
    time.tm_year = 126;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_wday = weekday;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

class LocalisationTest : public testsupport::EngineFixture {
protected:
    LocalisationTest() : EngineFixture(1080, 1920, testsupport::OwnAssets{}) {
        lang.EnglishAndSpanish(kEnglish, kSpanish);
        // The source reads the member each time it is asked, so a test moves the clock just by
        // assigning to now.
        Date::SetLocalTimeSource([this] { return now; });
    }
    // The time source outlives the fixture and its lambda holds this, so it must be removed before
    // the fixture is gone.
    ~LocalisationTest() override { Date::ResetLocalTimeSource(); }

    // The controller on its own node, with the scene settings a layout would give it.
    TextController* MakeController(std::string_view properties = "{}") {
        // The node stays detached until its properties are read, so the debug settings are already
        // in place when the controller joins the scene and chooses a language.
        auto node = Node::CreateDetached("TextController");
        auto* controller = node->AddComponent<TextController>();
        testsupport::ReadLayoutProperties(*controller, properties);
        Scene().Root()->Adopt(std::move(node));
        return controller;
    }
    // A Text translated from id, shown at first as "unset".
    engine::Text* MakeTranslated(Node* parent, const char* name, std::string id) {
        Node* node = Node::Create(name, parent);
        auto* text = node->AddComponent<engine::Text>();
        // A text no translation can produce, so a test can tell a label that was left alone from
        // one that was redrawn.
        text->SetText("unset");
        node->AddComponent<TranslatedText>()->SetId(std::move(id));
        return text;
    }
    engine::Text* MakeDate() {
        Node* node = Node::Create("Date", Scene().Root());
        auto* text = node->AddComponent<engine::Text>();
        node->AddComponent<Date>();
        return text;
    }

    // Built from the assets that the base class has set up, and ready before the constructor body
    // writes the language files through it.
    testsupport::LangFiles lang{*assets};
    std::tm now = LocalTime(5, 3, 4);
};

// Traces the three steps of a look-up. general.ok is found in Spanish, general.back only in
// English, and popup.nowhere in neither, so the id itself comes back. An empty id gives an empty
// text.
TEST_F(LocalisationTest, LooksUpTheChosenLanguageThenEnglishThenTheId) {
    // Stored before the controller exists, since the controller takes up a stored language when it
    // starts.
    engine::Prefs::SetString("Language", "Spanish");
    MakeController();

    struct Case {
        std::string_view id;
        std::string_view shown;
    };
    for (const Case& c : std::vector<Case>{{"general.ok", "Aceptar"},
                                           {"general.back", "Back"},
                                           {"popup.nowhere", "popup.nowhere"},
                                           {"", ""}}) {
        EXPECT_EQ(TextController::GetTranslation(c.id), c.shown) << c.id;
    }
    EXPECT_EQ(TextController::GetChosenLanguage(), "Spanish");
}

TEST_F(LocalisationTest, WithoutAControllerTheIdIsShownAndTheMissingControllerLogged) {
    engine::LogCapture log;
    EXPECT_EQ(TextController::GetTranslation("general.ok"), "general.ok");
    EXPECT_TRUE(log.Contains("there is no TextController"));
}

// The debug language stands in for the phone's. French is not in the index, so texts come out in
// English, but the name French is still what is reported and stored.
TEST_F(LocalisationTest, APhoneLanguageWithoutAFileShowsEnglishAndIsStoredByName) {
    engine::LogCapture log;
    MakeController(R"({"enableDebug": true, "debugLanguage": "French"})");

    EXPECT_EQ(TextController::GetTranslation("general.ok"), "OK");
    EXPECT_EQ(TextController::GetChosenLanguage(), "French");
    EXPECT_EQ(engine::Prefs::GetString("Language"), "French");
    EXPECT_TRUE(log.Contains("Found language is Default!"));
    EXPECT_TRUE(log.Contains("Setting language to French!"));
    // Written out at once, so the next start keeps French whatever the phone says.
    EXPECT_NE(testsupport::ReadSourceFile(engine::Prefs::File()).find("French"), std::string::npos);
}

TEST_F(LocalisationTest, TheDefaultLanguageIsThePhonesAndAStoredNameWinsOverIt) {
    MakeController();
    // No preference is stored and no debug language is set, so the choice can only come from the
    // system. Comparing with SystemLanguage keeps the test independent of the machine it runs on.
    EXPECT_EQ(TextController::GetChosenLanguage(), TextController::SystemLanguage());
    EXPECT_EQ(engine::Prefs::GetString("Language"), TextController::SystemLanguage());
}

// The same debug settings as in the French test above, but with a stored name, which must win and
// stay as it is.
TEST_F(LocalisationTest, AStoredLanguageIsKeptOverTheDebugLanguage) {
    engine::Prefs::SetString("Language", "Spanish");
    MakeController(R"({"enableDebug": true, "debugLanguage": "French"})");
    EXPECT_EQ(TextController::GetChosenLanguage(), "Spanish");
}

TEST_F(LocalisationTest, FilesThatAreNotObjectsOfStringsAreSkippedAndLaterFilesWin) {
    // Several files may carry the same language, and they are merged in index order. first.json
    // gives both texts, the next four are skipped, and second.json replaces general.ok only, so
    // general.back keeps its text from the first.
    lang.Index({{"English", "lang/first.json"},
                {"English", "lang/array.json"},
                {"English", "lang/number.json"},
                {"English", "lang/broken.json"},
                {"English", "lang/missing.json"},
                {"English", "lang/second.json"},
                {"German", "lang/de.json"}});
    lang.Write("lang/first.json", nlohmann::json{{"general.ok", "first"}, {"general.back", "Back"}});
    lang.Write("lang/array.json", nlohmann::json::array({"general.ok"}));
    lang.Write("lang/number.json", nlohmann::json{{"general.ok", 3}});
    // The closing quote is missing inside the text, so this is broken JSON and not merely JSON of
    // the wrong shape as in the two files before it.
    lang.Write("lang/broken.json", std::string(R"({"general.ok": "broken)"));
    lang.Write("lang/second.json", nlohmann::json{{"general.ok", "second"}});
    lang.Write("lang/de.json", nlohmann::json{{"general.ok", "Gut"}});
    engine::Prefs::SetString("Language", "English");

    engine::LogCapture log;
    MakeController();

    EXPECT_EQ(TextController::GetTranslation("general.ok"), "second");
    EXPECT_EQ(TextController::GetTranslation("general.back"), "Back");
    EXPECT_TRUE(log.Contains("skipped the English file lang/array.json: it is not a JSON object"));
    EXPECT_TRUE(log.Contains("skipped the English file lang/number.json: \"general.ok\" is not a string"));
    EXPECT_TRUE(log.Contains("skipped the English file lang/broken.json: it is not JSON"));
    EXPECT_TRUE(log.Contains("lang/missing.json"));
}

TEST_F(LocalisationTest, ABadIndexLeavesNoLanguagesAndLookUpsShowTheIds) {
    struct Case {
        const char* index;
        const char* logged;
    };
    // One index for each way of failing: an entry without its file name, an object where a list is
    // expected, and text that is no JSON at all. Each must leave the list of languages empty.
    for (const Case& c :
         {Case{"[{\"language\": \"English\"}]", "has no \"language\" and \"textAsset\" strings"},
          Case{"{\"English\": \"lang/en.json\"}", "is not a JSON array of languages"},
          Case{"[", "is not JSON"}}) {
        lang.Write("lang/languages.json", std::string(c.index));
        engine::LogCapture log;
        Node* node = Node::Create("TextController", Scene().Root());
        node->AddComponent<TextController>();

        EXPECT_TRUE(TextController::GetLangFiles().empty()) << c.index;
        EXPECT_EQ(TextController::GetTranslation("general.ok"), "general.ok") << c.index;
        EXPECT_TRUE(log.Contains(c.logged)) << c.index;
        // The controller has to be gone before the next pass, because a second one living beside
        // it would destroy itself and the new index would not be tried. The step lets the
        // destruction take effect.
        engine::Destroy(node);
        Step();
    }
}

TEST_F(LocalisationTest, ASecondControllerDestroysItselfAndTheFirstStays) {
    TextController* first = MakeController();
    engine::LogCapture log;
    // The returned pointer is dropped, because this controller destroys itself; after the step it
    // would point to nothing.
    MakeController();
    Step();

    EXPECT_EQ(TextController::_instance, first);
    EXPECT_TRUE(log.Contains("A second TextController was destroyed"));
}

TEST_F(LocalisationTest, TranslatedTextsShowTheirIdFromTheirFirstFrameAndAnEmptyIdChangesNothing) {
    engine::Prefs::SetString("Language", "English");
    MakeController();
    engine::Text* ok = MakeTranslated(Scene().Root(), "Ok", "general.ok");
    engine::Text* unnamed = MakeTranslated(Scene().Root(), "Unnamed", "");

    // A single frame must be enough, so a label does not show its placeholder text for longer. The
    // empty id counts as no translation and leaves the text alone.
    Step();

    EXPECT_EQ(ok->GetText(), "OK");
    EXPECT_EQ(unnamed->GetText(), "unset");
}

TEST_F(LocalisationTest, ANewLanguageRedrawsEveryTextHiddenOnesIncludedAndTheDate) {
    engine::Prefs::SetString("Language", "English");
    MakeController();
    engine::Text* shown = MakeTranslated(Scene().Root(), "Shown", "general.ok");
    Node* hiddenPanel = Node::Create("Hidden", Scene().Root());
    engine::Text* hidden = MakeTranslated(hiddenPanel, "Label", "general.ok");
    engine::Text* date = MakeDate();
    // The step comes before the panel is hidden, so the hidden label has been started and drawn
    // once in English and only its redraw is in question.
    Step();
    hiddenPanel->SetActive(false);
    ASSERT_EQ(shown->GetText(), "OK");
    ASSERT_EQ(date->GetText(), "Thursday 05/03");

    engine::LogCapture log;
    // No step follows, so the redraw has to happen inside this call. The date changes as well,
    // although the day is the same, because its weekday and its format depend on the language.
    TextController::SetNewLanguage("Spanish", true);

    EXPECT_EQ(shown->GetText(), "Aceptar");
    EXPECT_EQ(hidden->GetText(), "Aceptar");
    EXPECT_EQ(date->GetText(), "Jueves, 05-03");
    EXPECT_EQ(engine::Prefs::GetString("Language"), "Spanish");
    EXPECT_TRUE(log.Contains("Setting language to Spanish!"));
}

TEST_F(LocalisationTest, StoringALanguageWithoutRefreshingLeavesTheTextsAsTheyAre) {
    engine::Prefs::SetString("Language", "English");
    MakeController();
    engine::Text* ok = MakeTranslated(Scene().Root(), "Ok", "general.ok");
    Step();

    // Without the refresh only the preference changes: look-ups go on in English too, so the
    // screen does not end up with two languages mixed.
    TextController::SetNewLanguage("Spanish", false);

    EXPECT_EQ(ok->GetText(), "OK");
    EXPECT_EQ(TextController::GetTranslation("general.ok"), "OK");
    EXPECT_EQ(engine::Prefs::GetString("Language"), "Spanish");
}

TEST_F(LocalisationTest, TheDateOfFiveMarchShowsItsDayAndMonthWithTwoDigits) {
    engine::Prefs::SetString("Language", "English");
    MakeController();
    engine::Text* date = MakeDate();

    Step();

    EXPECT_EQ(date->GetText(), "Thursday 05/03");
}

TEST_F(LocalisationTest, TheDateTurnsOverAtMidnightAndIsNotRedrawnWithinADay) {
    engine::Prefs::SetString("Language", "English");
    MakeController();
    engine::Text* date = MakeDate();
    now = LocalTime(5, 3, 4, 23, 59, 59);
    Step();
    ASSERT_EQ(date->GetText(), "Thursday 05/03");

    // A marker that any redraw would overwrite. The clock stands still at 23:59:59 for the 30
    // frames, so the text must survive them; one second later the new day replaces it.
    date->SetText("drawn once");
    Step(30);
    EXPECT_EQ(date->GetText(), "drawn once");

    now = LocalTime(6, 3, 5, 0, 0, 0);
    Step();
    EXPECT_EQ(date->GetText(), "Friday 06/03");
}

TEST(FillPlaceholdersTest, FillsEachPlaceholderOnceAndKeepsTheRest) {
    struct Case {
        std::string_view text;
        std::vector<std::string> replacements;
        std::string_view filled;
    };
    // The less obvious cases: a placeholder without a replacement stays as written, inserted text
    // is not searched again, so a replacement of "{1}" remains "{1}", doubled braces lose only the
    // inner pair, and an index may have two digits, as the eleventh replacement for {10} shows.
    const std::vector<Case> cases{
        {"{0} and {1}", {"a", "b"}, "a and b"},
        {"{0}{0} {1}", {"x", "y"}, "xx y"},
        {"{1} before {0}", {"a", "b"}, "b before a"},
        {"left {2} alone", {"a"}, "left {2} alone"},
        {"{0}", {"{1}", "not me"}, "{1}"},
        {"{x} {} {0", {"a"}, "{x} {} {0"},
        {"{{0}}", {"a"}, "{a}"},
        {"no placeholders", {}, "no placeholders"},
        {"{10}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextController::FillPlaceholders(c.text, c.replacements), c.filled) << c.text;
    }
}

TEST(LanguageOfLocaleTest, NamesTheLanguagesAndKeepsTheCodeOfOneItDoesNotName) {
    struct Case {
        std::string_view locale;
        std::string_view language;
    };
    // Letter case does not matter and the part after - or _ is dropped, except for Chinese, where
    // it decides: CN gives the simplified name, Hant and TW the traditional one. A code without a
    // known name comes back in lower case, so TLH becomes tlh, and an empty locale counts as
    // English.
    for (const Case& c : std::vector<Case>{{"es", "Spanish"},
                                           {"ES", "Spanish"},
                                           {"en-GB", "English"},
                                           {"pt_BR", "Portuguese"},
                                           {"fr", "French"},
                                           {"de-AT", "German"},
                                           {"zh-CN", "ChineseSimplified"},
                                           {"zh-Hant", "ChineseTraditional"},
                                           {"zh_TW", "ChineseTraditional"},
                                           {"vi-VN", "Vietnamese"},
                                           {"TLH", "tlh"},
                                           {"", "English"}}) {
        EXPECT_EQ(TextController::LanguageOfLocale(c.locale), c.language) << c.locale;
    }
}

// The files the app ships: the settings list both languages, and Spanish shows in Spanish.
class ShippedLanguagesTest : public testsupport::EngineFixture {};

TEST_F(ShippedLanguagesTest, ListsEnglishAndSpanishAndSwitchesBetweenThem) {
    engine::Prefs::SetString("Language", "English");
    Node::Create("TextController", Scene().Root())->AddComponent<TextController>();

    std::vector<std::string> names;
    for (const quilby::LangFile& file : TextController::GetLangFiles()) names.push_back(file.language);
    // The order counts as well as the names, since the vectors are compared element by element.
    EXPECT_EQ(names, (std::vector<std::string>{"English", "Spanish"}));
    EXPECT_EQ(TextController::GetTranslation("general.yes"), "Yes");

    TextController::SetNewLanguage("Spanish", true);

    EXPECT_EQ(TextController::GetTranslation("general.yes"), "Sí");
    // The language name is put in as it stands, so English stays untranslated within the Spanish
    // sentence.
    EXPECT_EQ(
        TextController::FillPlaceholders(TextController::GetTranslation("popup.changelanguage"), {"English"}),
        "¿Cambiar el idioma a English? Todos los textos cambiarán al momento.");
}

}  // namespace
