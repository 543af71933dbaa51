#pragma once

#include <string_view>

namespace quilby {

// RFC 5322's bare address, without its obsolete forms and comments: a dot-atom or quoted local part, "@",
// and a dot-atom or bracketed literal domain. Bytes from 0x80 on count as atom text (RFC 6532).
class EmailAddress {
public:
    // The whole text is one bare address, nothing around it.
    static bool IsBareAddress(std::string_view text);

private:
    static bool IsAtomText(char c);
    static bool IsDotAtom(std::string_view text);
    static bool IsQuotedString(std::string_view text);
    static bool IsDomainLiteral(std::string_view text);
    // Where the local part ends: the "@" after it, or npos.
    static std::size_t LocalPartEnd(std::string_view text);
};

}  // namespace quilby
