#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/AssetFolder.h"

namespace testsupport {

// The language files shipped with the app, in the source tree.
inline std::filesystem::path SourceLangFolder() {
    return std::filesystem::path(QUILBY_SOURCE_DIR) / "assets/lang";
}

inline std::string ReadSourceFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

// A shipped language file as JSON; discarded when it does not parse.
inline nlohmann::json ReadSourceLangFile(const std::string& name) {
    return nlohmann::json::parse(ReadSourceFile(SourceLangFolder() / name), nullptr, false);
}

// A test's own language files and their index (lang/languages.json), written into its assets folder.
class LangFiles {
public:
    using Record = std::pair<std::string, std::string>;

    explicit LangFiles(const AssetFolder& assets) : assets_(assets) {}

    // The languages, in order, as language name and asset path.
    void Index(const std::vector<Record>& records) const {
        nlohmann::json index = nlohmann::json::array();
        for (const auto& [language, path] : records)
            index.push_back({{"language", language}, {"textAsset", path}});
        Write("lang/languages.json", index.dump());
    }
    void Write(const std::string& path, const std::string& bytes) const { assets_.Write(path, bytes); }
    void Write(const std::string& path, const nlohmann::json& texts) const {
        assets_.Write(path, texts.dump());
    }

    // English and Spanish files with the texts given, listed in that order.
    void EnglishAndSpanish(const nlohmann::json& english, const nlohmann::json& spanish) const {
        Index({{"English", "lang/en.json"}, {"Spanish", "lang/es.json"}});
        Write("lang/en.json", english);
        Write("lang/es.json", spanish);
    }

private:
    const AssetFolder& assets_;
};

}  // namespace testsupport
