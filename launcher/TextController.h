#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "launcher/LangFile.h"

namespace quilby {

// Every text the launcher shows is a translation id ("popup.welcome"). The controller loads the English
// texts and those of the chosen language and answers look-ups. The languages shipped are listed, in order,
// in lang/languages.json. Main thread only.
class TextController : public engine::ComponentOf<TextController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "TextController";
    static inline TextController* _instance = nullptr;

    static constexpr const char* kLanguageIndex = "lang/languages.json";
    static constexpr const char* kEnglish = "English";
    static constexpr const char* kLanguageKey = "Language";
    // The preference's value before the first start resolves it: the phone's language.
    static constexpr const char* kDefaultLanguage = "Default";

    // The chosen language's text, else the English text, else the id itself. The empty id gives the empty
    // text: it stands for "no text", as there is no null string.
    static std::string GetTranslation(std::string_view id);
    // Stores the choice in the "Language" preference and saves the store; with refreshEverything, loads
    // the tables again and redraws every translated text and the date.
    static void SetNewLanguage(const std::string& language, bool refreshEverything);
    // The languages shipped, in order; empty without a controller.
    static std::vector<LangFile> GetLangFiles();
    // The language in use, by name; empty without a controller.
    static std::string GetChosenLanguage();

    // "{0}", "{1}"... replaced by the replacement of that index, in one pass (a replacement that holds a
    // placeholder is left as it is); a placeholder without a replacement stays.
    static std::string FillPlaceholders(std::string_view text, const std::vector<std::string>& replacements);
    // The English name of a platform locale ("es", "en-GB", "pt_BR"); the lower-case code of a language not
    // listed, and English for none.
    static std::string LanguageOfLocale(std::string_view locale);
    // The other way: the locale code of a language name ("Spanish" gives "es", "ChineseTraditional"
    // "zh_TW"); a name this list does not know is taken for a code already.
    static std::string LocaleOfLanguage(std::string_view language);
    // The phone's language: the platform's first preferred locale, by name.
    static std::string SystemLanguage();

    // Empties both tables, decides the language and reads its files and the English ones.
    void RefreshLang();
    // The preference's language, or for "Default" the debug or the phone's language; stores what it found.
    std::string FindChosenLanguage();
    // Reads one language file into its table; false (logged) when it is not a JSON object of strings.
    bool ProcessLanguage(const LangFile& langFile);

    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    using Table = std::map<std::string, std::string, std::less<>>;

    static TextController* Instance(const char* operation);
    static std::vector<LangFile> ReadLangFiles();

    std::string Translate(std::string_view id) const;
    void StoreLanguage(const std::string& language);
    void RefreshEverything();

    std::vector<LangFile> langFiles_;
    Table englishTranslations_;
    Table localeTranslations_;
    std::string chosenLanguage_;
    bool enableDebug_ = false;
    std::string debugLanguage_ = kEnglish;
};

}  // namespace quilby
