/*
 * Compares two names for sorting. Less asks the user's locale first and falls back to CaselessLess
 * when there is none to use. Both ways break ties by the exact bytes, so two names count as equal
 * only when they are identical.
 */
#include "channels/CultureOrder.h"

#include <algorithm>
#include <locale>
#include <string>

namespace quilby {
namespace {

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool CaselessLess(std::string_view a, std::string_view b) {
    const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return FoldCase(x) == FoldCase(y); });
    // No difference before one name ended: the shorter goes first, so "App" comes before "apple".
    // At equal length only case can differ, and "App" comes before "app".
    if (differ.first == a.end() || differ.second == b.end()) {
        if (a.size() != b.size()) return a.size() < b.size();
        return a < b;
    }
    // Compared unsigned, so that bytes above 127 sort after the ASCII letters even where char is
    // signed.
    return static_cast<unsigned char>(FoldCase(*differ.first)) <
           static_cast<unsigned char>(FoldCase(*differ.second));
}

// The user's locale when it is a real one; the C locale collates by bytes, which puts "Zed" before "apple".
const std::collate<char>* UserCollate() {
    // Worked out once; the inner static keeps the locale alive behind the returned pointer.
    // std::locale("") throws when the environment names an unknown locale.
    static const std::locale* user = []() -> const std::locale* {
        try {
            static const std::locale locale("");
            if (locale.name() == "C" || locale.name() == "POSIX" || locale.name() == "C.UTF-8")
                return nullptr;
            return &locale;
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    return user ? &std::use_facet<std::collate<char>>(*user) : nullptr;
}

}  // namespace

bool CultureOrder::Less(std::string_view a, std::string_view b) {
    if (const std::collate<char>* collate = UserCollate()) {
        const int order = collate->compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
        if (order != 0) return order < 0;
        return a < b;
    }
    return CaselessLess(a, b);
}

}  // namespace quilby
