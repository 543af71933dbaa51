/*
 * Turns bytes into padded Base64 text and back. Encoding packs three bytes into 24 bits and writes
 * four characters; decoding gathers six bits a character and takes out a byte whenever eight are
 * ready. The decoder accepts only what the encoder would write, so a line break or a lost "="
 * gives nullopt, not a partial result.
 */
#include "channels/Base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quilby {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPadding = '=';
constexpr int kNotInAlphabet = -1;

constexpr std::array<int, 256> MakeDecodeTable() {
    std::array<int, 256> table{};
    table.fill(kNotInAlphabet);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    return table;
}

constexpr std::array<int, 256> kDecodeTable = MakeDecodeTable();

int SextetOf(char c) {
    return kDecodeTable[static_cast<unsigned char>(c)];
}

// How many "=" close the text: none, one or two, and only as its last characters.
std::optional<std::size_t> CountPadding(std::string_view text) {
    std::size_t padding = 0;
    while (padding < text.size() && text[text.size() - 1 - padding] == kPadding) ++padding;
    // Three would leave a single digit in the last group, and its six bits cannot make a byte.
    if (padding > 2) return std::nullopt;
    return padding;
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const auto byte = k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u;
            group = (group << 8) | byte;
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // One byte needs two characters and two bytes need three. "M" alone is the group
            // 0x4D0000, written as "TQ==".
            const bool covered = k <= count;
            text.push_back(covered ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : kPadding);
        }
    }
    return text;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    const auto padding = CountPadding(text);
    if (!padding) return std::nullopt;
    const std::string_view digits = text.substr(0, text.size() - *padding);

    std::string bytes;
    bytes.reserve(digits.size() * 3 / 4);
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (char c : digits) {
        const int sextet = SextetOf(c);
        if (sextet == kNotInAlphabet) return std::nullopt;
        // Bytes already taken out drift off the top of bits; at most 12 unread bits are waiting,
        // so none of those is lost.
        bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<char>((bits >> bitCount) & 0xFF));
        }
    }
    // The bits after the last whole byte must be zero, so that every byte string has one spelling.
    if ((bits & ((1u << bitCount) - 1)) != 0) return std::nullopt;
    return bytes;
}

}  // namespace quilby
