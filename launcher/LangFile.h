#pragma once

#include <string>

namespace quilby {

// One language file shipped with the app: the language by its English name ("Spanish"), which is also what
// the "Language" preference stores, and the asset path of its flat JSON object of id -> text.
struct LangFile {
    std::string language;
    std::string textAsset;
};

}  // namespace quilby
