/*
 * Cuts the text at the "@" that ends the local part, then tests each side against its two
 * permitted forms. LocalPartEnd only finds the cut and does not judge what lies before it; the
 * form checks do that, and they keep no state. Only the grammar is tested, not lengths or whether
 * the domain exists.
 */
#include "shop/EmailAddress.h"

#include <string_view>

namespace quilby {

bool EmailAddress::IsBareAddress(std::string_view text) {
    const std::size_t at = LocalPartEnd(text);
    if (at == std::string_view::npos) return false;
    const std::string_view local = text.substr(0, at);
    const std::string_view domain = text.substr(at + 1);
    // An empty side matches neither form, so "@b" and "a@" fail without a test of their own.
    const bool localValid = IsDotAtom(local) || IsQuotedString(local);
    return localValid && (IsDotAtom(domain) || IsDomainLiteral(domain));
}

bool EmailAddress::IsAtomText(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) return true;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

bool EmailAddress::IsDotAtom(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    char previous = '\0';
    for (const char c : text) {
        // Two dots in a row would leave an empty atom: "a.b" passes, "a..b" fails.
        if (c == '.') {
            if (previous == '.') return false;
        } else if (!IsAtomText(c)) {
            return false;
        }
        previous = c;
    }
    return true;
}

bool EmailAddress::IsQuotedString(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The closing quote must not count as the second half of a pair. In the four characters
        // "a\" the backslash is at 2, and 2 + 2 reaches the size, so the text fails.
        if (c == '\\') {
            // A quoted pair: any visible character or a blank after the backslash.
            if (i + 2 >= text.size()) return false;
            const auto quoted = static_cast<unsigned char>(text[++i]);
            if (quoted < 0x20 && quoted != '\t') return false;
            continue;
        }
        if (c == '"' || (c < 0x20 && c != '\t') || c == 0x7f) return false;
    }
    return true;
}

bool EmailAddress::IsDomainLiteral(std::string_view text) {
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
    for (const char c : text.substr(1, text.size() - 2)) {
        const auto byte = static_cast<unsigned char>(c);
        // 33 to 126 is visible ASCII, so blanks and bytes from 0x80 on are refused here, although
        // atoms accept the latter.
        if (byte < 33 || byte > 126 || c == '[' || c == ']' || c == '\\') return false;
    }
    return true;
}

std::size_t EmailAddress::LocalPartEnd(std::string_view text) {
    if (!text.empty() && text.front() == '"') {
        // The closing quote, skipping quoted pairs; the "@" must follow it at once.
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i] == '\\') {
                // Steps over the escaped character, so that an escaped quote does not end the
                // local part.
                ++i;
            } else if (text[i] == '"') {
                return i + 1 < text.size() && text[i + 1] == '@' ? i + 1 : std::string_view::npos;
            }
        }
        return std::string_view::npos;
    }
    // An unquoted local part cannot hold an "@", so the first one is the cut; a second one then
    // fails in the domain.
    return text.find('@');
}

}  // namespace quilby
