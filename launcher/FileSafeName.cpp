#include "launcher/FileSafeName.h"

namespace quilby {
namespace {

constexpr char kReplacement = 'z';

// NUL and "/" are the only characters the phone's and the desktop's file systems refuse.
bool ForbiddenInFileNames(char c) {
    return c == '\0' || c == '/';
}

bool ReservedInUrls(char c) {
    constexpr std::string_view kUrlCharacters = "&+$,/;:=?@";
    return kUrlCharacters.find(c) != std::string_view::npos;
}

}  // namespace

std::string MakeFileSafe(std::string_view text) {
    std::string safe(text);
    for (char& c : safe) {
        if (ForbiddenInFileNames(c) || ReservedInUrls(c)) c = kReplacement;
    }
    return safe;
}

}  // namespace quilby
