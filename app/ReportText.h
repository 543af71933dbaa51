#pragma once

#include <string>

namespace quilby {

// Numbers as the package commands print them: the shortest plain form ("0.5", "2", "1e+06").
std::string ReportNumber(float value);
std::string ReportSeconds(float value);

}  // namespace quilby
