/*
 * Lower-cases UTF-8 text one code point at a time: decode, map, encode again. Bytes that start no
 * well-formed sequence are copied unchanged, so malformed input loses nothing. The result may
 * differ in byte length from the input, since a letter's two cases can need different numbers of
 * bytes. The one piece of shared state is a locale created on first use.
 */
#include "animations/LowerCase.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <optional>

namespace quilby {
namespace {

// The C library's own UTF-8 locale: Unicode case rules with no national variations. Null where the
// system has none; then only ASCII letters change.
locale_t CaseLocale() {
    // Created once and kept for the life of the program; a null result is kept as well, so a
    // failed attempt is not repeated.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

struct CodePoint {
    char32_t value;
    size_t length;
};

// The code point starting at text[at], or none for a byte that starts no well-formed sequence.
std::optional<CodePoint> DecodeAt(std::string_view text, size_t at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) return CodePoint{lead, 1};
    // The top bits of the lead byte give the length, and the rest are the first bits of the value:
    // 0xC3 is 110 00011, so two bytes and a start of 0x03.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused before bytes past the end are read.
    if (at + length > text.size()) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Each following byte adds six bits: for 0xC3 0x89, 0x03 shifted by six is 0xC0, and 0x09
        // makes it 0xC9.
        value = (value << 6) | (next & 0x3F);
    }
    // Indexed by length: a smaller value was written with more bytes than it needs, as 0xC0 0x80
    // is for 0. Surrogates and values above 0x10FFFF are refused too, as UTF-8 does not allow
    // them.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return CodePoint{value, length};
}

// The reverse of DecodeAt, using the shortest form: 0xE9 becomes 0xC3 0xA9.
void Encode(char32_t value, std::string& out) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

char32_t LowerCodePoint(char32_t value) {
    // Handled before the locale is asked for, so ASCII letters change even where there is none.
    if (value >= U'A' && value <= U'Z') return value - U'A' + U'a';
    const locale_t locale = CaseLocale();
    if (!locale || value < 0x80) return value;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(value), locale));
}

}  // namespace

std::string ToLowerInvariant(std::string_view text) {
    std::string lower;
    lower.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto codePoint = DecodeAt(text, at);
        if (!codePoint) {
            // Steps on by a single byte, so a valid character right after a bad byte is still
            // recognised.
            lower += text[at++];
            continue;
        }
        Encode(LowerCodePoint(codePoint->value), lower);
        at += codePoint->length;
    }
    return lower;
}

}  // namespace quilby
