#pragma once

#include <string>

namespace quilby {

// An average rating with one decimal and a dot ("4.3"), whatever the locale: the value is taken to 15
// significant digits, as a decimal, and its tenths rounded half away from zero (4.25 gives "4.3").
// Anything that is not a finite number reads as 0.
std::string FormatRating(double rating);

}  // namespace quilby
