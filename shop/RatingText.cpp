/*
 * Turns a rating into text by printing it as a decimal and rounding the digits themselves, so
 * binary fractions and the locale's decimal sign do not affect the result.
 */
#include "shop/RatingText.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace quilby {

std::string FormatRating(double rating) {
    if (!std::isfinite(rating) || std::fabs(rating) >= 1e15) rating = 0;
    const bool negative = std::signbit(rating);
    // 15 significant digits: "%.*f" writes the exact decimal, rounded, so 4.35 reads "4.35000000000000".
    const double magnitude = std::fabs(rating);
    // The whole digits count towards the 15, so 4.25 has one and is printed with 14 decimals.
    const int wholeDigits = magnitude < 1 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", 15 - wholeDigits, magnitude);
    const std::string_view text(buffer);
    // Another decimal sign than a dot is replaced by one only if it was found here as a dot.
    const std::size_t dot = text.find('.');
    std::string whole(text.substr(0, dot));
    int tenths = 0;
    int hundredths = 0;
    if (dot != std::string_view::npos) {
        if (dot + 1 < text.size()) tenths = text[dot + 1] - '0';
        if (dot + 2 < text.size()) hundredths = text[dot + 2] - '0';
    }
    // For 4.25 the hundredths are 5, so tenths go from 2 to 3. For 9.96 the tenths reach 10, the 9
    // becomes 0 and a 1 goes in front: "10.0".
    if (hundredths >= 5 && ++tenths == 10) {
        tenths = 0;
        // Carry into the whole part, digit by digit.
        int i = static_cast<int>(whole.size()) - 1;
        for (; i >= 0 && whole[static_cast<std::size_t>(i)] == '9'; --i)
            whole[static_cast<std::size_t>(i)] = '0';
        if (i < 0)
            whole.insert(whole.begin(), '1');
        else
            ++whole[static_cast<std::size_t>(i)];
    }
    // A value that rounds to zero loses its minus sign: -0.04 gives "0.0".
    const bool zero = whole.find_first_not_of('0') == std::string::npos && tenths == 0;
    return (negative && !zero ? "-" : "") + whole + "." + static_cast<char>('0' + tenths);
}

}  // namespace quilby
