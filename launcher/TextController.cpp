/*
 * Gives the text of an id in the chosen language, falling back to English and then to the id
 * itself. On waking, the instance reads the index of language files, settles the language from the
 * stored preference, and loads the files listed for English and for that language into two tables.
 * A change of language goes through the preference: it is stored first, and a refresh reads it
 * back, rebuilds the tables and has the scene's texts and dates refresh themselves. The remaining
 * functions fill numbered placeholders and convert between locale codes and language names.
 */
#include "launcher/TextController.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "launcher/Date.h"
#include "launcher/SingleInstance.h"
#include "launcher/TranslatedText.h"

namespace quilby {
namespace {

// Languages by their codes. A language without a file here still shows in English, but keeps
// its own name in the preference, so a language file added later is picked up.
constexpr std::pair<std::string_view, std::string_view> kLanguageNames[] = {
    {"af", "Afrikaans"},  {"am", "Amharic"},    {"ar", "Arabic"},    {"az", "Azerbaijani"},
    {"be", "Belarusian"}, {"bg", "Bulgarian"},  {"bn", "Bengali"},   {"bs", "Bosnian"},
    {"ca", "Catalan"},    {"cs", "Czech"},      {"cy", "Welsh"},     {"da", "Danish"},
    {"de", "German"},     {"el", "Greek"},      {"en", "English"},   {"es", "Spanish"},
    {"et", "Estonian"},   {"eu", "Basque"},     {"fa", "Persian"},   {"fi", "Finnish"},
    {"fil", "Filipino"},  {"fo", "Faroese"},    {"fr", "French"},    {"ga", "Irish"},
    {"gl", "Galician"},   {"gu", "Gujarati"},   {"he", "Hebrew"},    {"hi", "Hindi"},
    {"hr", "Croatian"},   {"hu", "Hungarian"},  {"hy", "Armenian"},  {"id", "Indonesian"},
    {"is", "Icelandic"},  {"it", "Italian"},    {"iw", "Hebrew"},    {"ja", "Japanese"},
    {"ka", "Georgian"},   {"kk", "Kazakh"},     {"km", "Khmer"},     {"kn", "Kannada"},
    {"ko", "Korean"},     {"ky", "Kyrgyz"},     {"lo", "Lao"},       {"lt", "Lithuanian"},
    {"lv", "Latvian"},    {"mk", "Macedonian"}, {"ml", "Malayalam"}, {"mn", "Mongolian"},
    {"mr", "Marathi"},    {"ms", "Malay"},      {"mt", "Maltese"},   {"my", "Burmese"},
    {"nb", "Norwegian"},  {"ne", "Nepali"},     {"nl", "Dutch"},     {"nn", "Norwegian"},
    {"no", "Norwegian"},  {"pa", "Punjabi"},    {"pl", "Polish"},    {"pt", "Portuguese"},
    {"ro", "Romanian"},   {"ru", "Russian"},    {"si", "Sinhala"},   {"sk", "Slovak"},
    {"sl", "Slovenian"},  {"sq", "Albanian"},   {"sr", "Serbian"},   {"sv", "Swedish"},
    {"sw", "Swahili"},    {"ta", "Tamil"},      {"te", "Telugu"},    {"th", "Thai"},
    {"tl", "Filipino"},   {"tr", "Turkish"},    {"uk", "Ukrainian"}, {"ur", "Urdu"},
    {"uz", "Uzbek"},      {"vi", "Vietnamese"}, {"zu", "Zulu"},
};

// Chinese has two written forms, told apart by the country or the script.
std::string ChineseOf(std::string_view rest) {
    // The rest is what follows "zh", separator included. Lowering it first lets "-Hant" and "_TW"
    // match; an empty rest or "_CN" matches nothing and gives the simplified form.
    std::string lower(rest);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const bool traditional = lower.find("hant") != std::string::npos ||
                             lower.find("tw") != std::string::npos || lower.find("hk") != std::string::npos ||
                             lower.find("mo") != std::string::npos;
    return traditional ? "ChineseTraditional" : "ChineseSimplified";
}

// Every member a string; the first that is not is named.
bool IsObjectOfStrings(const nlohmann::json& document, std::string& problem) {
    // The problem is written only when the answer is false, so a caller may fill it beforehand
    // with a reason of its own.
    if (!document.is_object()) {
        problem = "it is not a JSON object";
        return false;
    }
    for (const auto& [id, text] : document.items()) {
        if (!text.is_string()) {
            problem = "\"" + id + "\" is not a string";
            return false;
        }
    }
    return true;
}

// A bad record is logged and left out while the others are kept, in the order of the index.
std::vector<LangFile> ParseLangFiles(const nlohmann::json& index) {
    std::vector<LangFile> files;
    if (!index.is_array()) {
        engine::Log::Error(std::string("TextController: ") + TextController::kLanguageIndex +
                           " is not a JSON array of languages");
        return files;
    }
    for (const auto& record : index) {
        // The order of these tests matters: on a const JSON object, operator[] with a missing key
        // is undefined behaviour, so contains has to come first.
        const bool complete = record.is_object() && record.contains("language") &&
                              record["language"].is_string() && record.contains("textAsset") &&
                              record["textAsset"].is_string();
        if (!complete) {
            engine::Log::Error(std::string("TextController: a record of ") + TextController::kLanguageIndex +
                               " has no \"language\" and \"textAsset\" strings: " + record.dump());
            continue;
        }
        files.push_back({record["language"].get<std::string>(), record["textAsset"].get<std::string>()});
    }
    return files;
}

}  // namespace

TextController* TextController::Instance(const char* operation) {
    return SingleInstance<TextController>::Require(operation);
}

void TextController::Awake() {
    // A second controller must stop here, because RefreshLang also writes the language preference.
    if (!SingleInstance<TextController>::Claim(this)) return;
    // The list comes first, since RefreshLang picks the files to load from it.
    langFiles_ = ReadLangFiles();
    RefreshLang();
}

void TextController::OnDestroy() {
    SingleInstance<TextController>::Release(this);
}

void TextController::ReadProperties(const engine::PropertyReader& reader) {
    enableDebug_ = reader.Bool("enableDebug", enableDebug_);
    debugLanguage_ = reader.String("debugLanguage", debugLanguage_);
}

std::vector<LangFile> TextController::ReadLangFiles() {
    const std::optional<std::string> bytes = engine::Assets::ReadBytes(kLanguageIndex);
    if (!bytes) return {};
    // With exceptions turned off, malformed input comes back as a discarded value, which is tested
    // next.
    const nlohmann::json index = nlohmann::json::parse(*bytes, nullptr, false);
    if (index.is_discarded()) {
        engine::Log::Error(std::string("TextController: ") + kLanguageIndex + " is not JSON");
        return {};
    }
    return ParseLangFiles(index);
}

std::string TextController::GetTranslation(std::string_view id) {
    // An empty id is answered before the controller is looked up, so it logs no warning. Without a
    // controller any other id comes back as it is.
    if (id.empty()) return {};
    TextController* controller = Instance("GetTranslation");
    return controller ? controller->Translate(id) : std::string(id);
}

std::string TextController::Translate(std::string_view id) const {
    // An entry whose text is empty still counts as found, so a language file can blank out a text
    // without English showing through.
    if (auto found = localeTranslations_.find(id); found != localeTranslations_.end()) return found->second;
    if (auto found = englishTranslations_.find(id); found != englishTranslations_.end()) return found->second;
    return std::string(id);
}

void TextController::SetNewLanguage(const std::string& language, bool refreshEverything) {
    TextController* controller = Instance("SetNewLanguage");
    if (!controller) return;
    controller->StoreLanguage(language);
    // Without the refresh only the preference changes: the chosen language and the tables stay as
    // they were until RefreshLang next runs.
    if (refreshEverything) controller->RefreshEverything();
}

std::vector<LangFile> TextController::GetLangFiles() {
    TextController* controller = Instance("GetLangFiles");
    return controller ? controller->langFiles_ : std::vector<LangFile>{};
}

std::string TextController::GetChosenLanguage() {
    TextController* controller = Instance("GetChosenLanguage");
    return controller ? controller->chosenLanguage_ : std::string{};
}

void TextController::StoreLanguage(const std::string& language) {
    engine::Prefs::SetString(kLanguageKey, language);
    engine::Log::Info("Setting language to " + language + "!");
    engine::Prefs::Save();
}

void TextController::RefreshEverything() {
    // The tables are rebuilt before any text refreshes, or the texts would be filled from the old
    // language. This happens even when there is no scene to refresh.
    RefreshLang();
    engine::Scene* scene = GetNode() ? GetNode()->GetScene() : nullptr;
    if (!scene) return;
    for (TranslatedText* text : scene->Root()->GetComponentsInChildren<TranslatedText>(true)) text->Refresh();
    // The date sits in the home screen's own layout, so it is found in the scene rather than referenced.
    for (Date* date : scene->Root()->GetComponentsInChildren<Date>(true)) date->Refresh();
}

void TextController::RefreshLang() {
    // Both tables are emptied first, or ids missing from the new language would keep showing the
    // old one.
    englishTranslations_.clear();
    localeTranslations_.clear();
    // The language must be settled before the loop, which compares the files with it. If no file
    // matches, the locale table stays empty and lookups fall through to English.
    chosenLanguage_ = FindChosenLanguage();
    for (const LangFile& file : langFiles_) {
        if (file.language == kEnglish || file.language == chosenLanguage_) ProcessLanguage(file);
    }
}

std::string TextController::FindChosenLanguage() {
    std::string language = engine::Prefs::GetString(kLanguageKey, kDefaultLanguage);
    engine::Log::Info("Found language is " + language + "!");
    // The default value stands for no choice yet. It is replaced by a real name and stored below,
    // so a system set to "de" leaves "German" in the preference, and later runs read that instead
    // of asking the system again.
    if (language == kDefaultLanguage) language = enableDebug_ ? debugLanguage_ : SystemLanguage();
    StoreLanguage(language);
    return language;
}

bool TextController::ProcessLanguage(const LangFile& langFile) {
    const std::optional<std::string> bytes = engine::Assets::ReadBytes(langFile.textAsset);
    if (!bytes) return false;
    const nlohmann::json document = nlohmann::json::parse(*bytes, nullptr, false);
    // This reason holds for a discarded document, because the || then skips IsObjectOfStrings;
    // otherwise that function replaces it with its own.
    std::string problem = "it is not JSON";
    if (document.is_discarded() || !IsObjectOfStrings(document, problem)) {
        engine::Log::Error("TextController: skipped the " + langFile.language + " file " +
                           langFile.textAsset + ": " + problem);
        return false;
    }
    // When English is the chosen language its texts go into the English table and the locale table
    // stays empty, which Translate handles by its fallback.
    Table& table = langFile.language == kEnglish ? englishTranslations_ : localeTranslations_;
    // The whole file was checked before this point, so a rejected file adds nothing to the table.
    // If two files serve the same language, the later one wins for ids they share.
    for (const auto& [id, text] : document.items()) table[id] = text.get<std::string>();
    return true;
}

// Copies the text from left to right, swapping {n} for replacements[n]: "{0} of {1}" with "3" and
// "7" gives "3 of 7". Inserted text is not scanned again, so braces inside a replacement stay as
// they are.
std::string TextController::FillPlaceholders(std::string_view text,
                                             const std::vector<std::string>& replacements) {
    std::string filled;
    filled.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        // A missing opening brace is passed on as a missing closing one, so a single test ends the
        // loop and the tail is copied after it.
        const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) break;
        filled.append(text.substr(at, open - at));
        const std::string_view digits = text.substr(open + 1, close - open - 1);
        // Non-empty and at most three digits, all plain 0 to 9, so std::stoul can neither throw
        // nor overflow.
        const bool isIndex =
            !digits.empty() && digits.size() < 4 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        // The size of the list serves as an index that is never valid, which sends anything but a
        // number to the same branch as a number out of range.
        const std::size_t index = isIndex ? std::stoul(std::string(digits)) : replacements.size();
        if (index < replacements.size()) {
            filled.append(replacements[index]);
            at = close + 1;
        } else {
            filled.push_back('{');
            // Only the brace is consumed, so a placeholder behind a stray one is still found:
            // "{a{0}" with "x" first copies "{", then "a", then fills {0}, giving "{ax".
            at = open + 1;
        }
    }
    filled.append(text.substr(std::min(at, text.size())));
    return filled;
}

std::string TextController::LanguageOfLocale(std::string_view locale) {
    // Only the part before the separator is looked up, so "pt-BR" becomes "pt" and then
    // "Portuguese". Without a separator, end is npos and the whole string is the code.
    const std::size_t end = locale.find_first_of("-_");
    std::string code(locale.substr(0, end));
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
    // Chinese is handled ahead of the table, which has no "zh" entry; "zh_TW" passes on "_TW".
    if (code == "zh") return ChineseOf(end == std::string_view::npos ? "" : locale.substr(end));
    for (const auto& [known, name] : kLanguageNames) {
        if (known == code) return std::string(name);
    }
    // A language this list does not name is kept as the system gave it.
    return code.empty() ? std::string(kEnglish) : code;
}

std::string TextController::LocaleOfLanguage(std::string_view language) {
    if (language == "ChineseSimplified") return "zh_CN";
    if (language == "ChineseTraditional") return "zh_TW";
    // The first entry with the name wins, so the order of the table decides where codes share one:
    // "Hebrew" gives "he" rather than "iw", and "Norwegian" gives "nb". A name not listed is
    // returned unchanged, which also returns the codes LanguageOfLocale kept.
    for (const auto& [code, name] : kLanguageNames) {
        if (name == language) return std::string(code);
    }
    return std::string(language);
}

std::string TextController::SystemLanguage() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return kEnglish;
    // Takes the first locale, the one the user prefers most. It is copied into a string before
    // SDL_free releases the list, and an empty one becomes English in LanguageOfLocale.
    std::string locale = locales[0].language ? locales[0].language : "";
    SDL_free(locales);
    return LanguageOfLocale(locale);
}

}  // namespace quilby
