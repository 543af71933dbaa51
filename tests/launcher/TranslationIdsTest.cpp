/*
 * Checks the translation files of the source tree against the code and against each other. One
 * test scans the app's folders for string literals that are translation ids and looks each up in
 * the English file. The others hold the English texts to be non-empty, the Spanish file to the
 * same ids and placeholders, and the language index to files that exist. Differences are gathered
 * into one string where many are possible, so a single failing run names them all.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/LangFiles.h"

namespace {

namespace fs = std::filesystem;

// The folders of the app's code, and the layouts, whose labels are translation ids too.
const std::vector<std::string> kSourceFolders{
    "launcher", "channels", "animations", "editor", "settings", "shop", "input", "app", "assets/layouts"};

// A string literal that is a whole id of one of the families; prefixes an id is built from ("day.") end
// with a dot and are left out.
const std::regex kIdLiteral(
    R"re("((?:popup|preferences|settings\.title|editor|ap|general|day)\.[a-z0-9_.]*[a-z0-9_])")re");
// Matches numbered placeholders such as {0} or {12}; empty braces and named ones like {name} are
// not matched.
const std::regex kPlaceholder(R"(\{[0-9]+\})");

// The comparison is exact, so a file ending in .hpp or .H is not scanned.
bool IsScanned(const fs::path& file) {
    const std::string extension = file.extension().string();
    return extension == ".h" || extension == ".cpp" || extension == ".json";
}

// Every id literal of the app's code, with the first file it appears in.
std::map<std::string, std::string> IdsInSources() {
    std::map<std::string, std::string> ids;
    const fs::path root(QUILBY_SOURCE_DIR);
    for (const std::string& folder : kSourceFolders) {
        // The directory iterator throws on a folder that does not exist, so such an entry of the
        // list is passed over.
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || !IsScanned(entry.path())) continue;
            const std::string text = testsupport::ReadSourceFile(entry.path());
            // The matches point into text, which is why it is a named variable that outlives the
            // loop. Group 1 is the id without its quotes, and emplace keeps the file already
            // stored when an id turns up again.
            for (std::sregex_iterator match(text.begin(), text.end(), kIdLiteral), end; match != end; ++match)
                ids.emplace((*match)[1].str(), fs::relative(entry.path(), root).string());
        }
    }
    return ids;
}

// A set drops order and repeats, so a translation may move its placeholders: "{1} {0} {0}" and
// "{0} {1}" give the same result.
std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> found;
    for (std::sregex_iterator match(text.begin(), text.end(), kPlaceholder), end; match != end; ++match)
        found.insert(match->str());
    return found;
}

class TranslationIdsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can index both files as
    // objects.
    void SetUp() override {
        ASSERT_TRUE(english.is_object()) << "assets/lang/en.json is not a JSON object";
        ASSERT_TRUE(spanish.is_object()) << "assets/lang/es.json is not a JSON object";
    }

    const nlohmann::json english = testsupport::ReadSourceLangFile("en.json");
    const nlohmann::json spanish = testsupport::ReadSourceLangFile("es.json");
};

TEST_F(TranslationIdsTest, EveryIdTheCodeUsesIsInTheEnglishFile) {
    // Without these two checks a scan that finds nothing would leave the missing list empty and
    // the test would pass.
    const std::map<std::string, std::string> used = IdsInSources();
    // The scan itself works: ids the launcher is known to use are found.
    ASSERT_TRUE(used.contains("general.dateformat"));
    ASSERT_TRUE(used.contains("general.ok"));

    std::string missing;
    for (const auto& [id, file] : used) {
        if (!english.contains(id)) missing.append("\n  ").append(id).append(" (").append(file).append(")");
    }
    EXPECT_TRUE(missing.empty()) << "ids missing from assets/lang/en.json:" << missing;
}

TEST_F(TranslationIdsTest, EveryEnglishTextIsANonEmptyString) {
    for (const auto& [id, text] : english.items()) {
        EXPECT_TRUE(text.is_string() && !text.get<std::string>().empty()) << id;
    }
}

TEST_F(TranslationIdsTest, TheDateHasItsFormatAndTheSevenDays) {
    ASSERT_TRUE(english.contains("general.dateformat"));
    // The assertion before this is needed because reading an absent key of a const JSON object is
    // undefined.
    EXPECT_EQ(Placeholders(english["general.dateformat"].get<std::string>()),
              (std::set<std::string>{"{0}", "{1}", "{2}"}));
    for (const char* day : {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"})
        EXPECT_TRUE(english.contains(std::string("day.") + day)) << day;
}

TEST_F(TranslationIdsTest, SpanishHasExactlyTheEnglishIdsWithTheSamePlaceholders) {
    std::string differences;
    for (const auto& [id, text] : english.items()) {
        // The order of the branches matters: the id must exist before it is indexed, and be a
        // string before get can read it without throwing.
        if (!spanish.contains(id)) {
            differences += "\n  missing: " + id;
        } else if (!spanish[id].is_string() || spanish[id].get<std::string>().empty()) {
            differences += "\n  not a text: " + id;
        } else if (Placeholders(spanish[id].get<std::string>()) != Placeholders(text.get<std::string>())) {
            differences += "\n  other placeholders: " + id;
        }
    }
    // The loop above walks only the English ids, so extra Spanish ones need this second pass.
    for (const auto& [id, text] : spanish.items()) {
        if (!english.contains(id)) differences += "\n  not in English: " + id;
    }
    EXPECT_TRUE(differences.empty()) << "assets/lang/es.json against en.json:" << differences;
}

TEST_F(TranslationIdsTest, TheIndexListsEachShippedFileOnceWithEnglishFirst) {
    const nlohmann::json index = testsupport::ReadSourceLangFile("languages.json");
    ASSERT_TRUE(index.is_array());
    ASSERT_FALSE(index.empty());
    EXPECT_EQ(index[0]["language"], "English");
    std::set<std::string> languages;
    for (const auto& record : index) {
        const std::string language = record["language"].get<std::string>();
        const fs::path file = fs::path(QUILBY_SOURCE_DIR) / "assets" / record["textAsset"].get<std::string>();
        // insert reports false in second when the language was already in the set.
        EXPECT_TRUE(languages.insert(language).second) << language << " is listed twice";
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    }
}

}  // namespace
