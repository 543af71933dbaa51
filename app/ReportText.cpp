/*
 * Formats floats with %g, six significant digits without trailing zeros, so 12.345678 reads
 * 12.3457.
 */
#include "app/ReportText.h"

#include <cstdio>

namespace quilby {

std::string ReportNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string ReportSeconds(float value) {
    return ReportNumber(value) + " s";
}

}  // namespace quilby
