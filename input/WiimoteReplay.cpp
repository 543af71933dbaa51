/*
 * Turns a text of timed hex reports into a list and plays it back against the engine clock. Load
 * reads the whole file and gives it to Parse, which strips comments and hands each remaining line
 * to ReadLine. Read then walks the list in file order through next_ and never goes back.
 */
#include "input/WiimoteReplay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace quilby {

namespace {

// A fixed-step clock adds its steps up with rounding: a report of 1.0 is due at the 50th step of 0.02.
constexpr double kTimeSlack = 1e-6;

// The whole word must be used up, so "1.5s" fails. from_chars also accepts "inf" and "nan", which
// the finite check turns away, and an empty word fails as no number.
bool ReadTime(const std::string& word, double& seconds) {
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), seconds);
    return error == std::errc() && end == word.data() + word.size() && std::isfinite(seconds) && seconds >= 0;
}

// Checking the end as well as the length rejects words such as "5g", where parsing would stop
// after the first digit.
bool ReadByte(const std::string& word, std::uint8_t& byte) {
    if (word.size() != 2) return false;
    auto [end, error] = std::from_chars(word.data(), word.data() + 2, byte, 16);
    return error == std::errc() && end == word.data() + 2;
}

// Why a line is not a report, or empty when it is one.
std::string ReadLine(const std::string& line, WiimoteReplay::Report& report) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (!ReadTime(word, report.time)) return "\"" + word + "\" is not a time in seconds";
    while (words >> word) {
        std::uint8_t byte = 0;
        if (!ReadByte(word, byte)) return "\"" + word + "\" is not a byte of two hex digits";
        report.bytes.push_back(byte);
    }
    if (report.bytes.empty()) return "no report after the time";
    return {};
}

}  // namespace

std::vector<WiimoteReplay::Report> WiimoteReplay::Parse(const std::string& text, const std::string& name) {
    std::vector<Report> reports;
    std::istringstream lines(text);
    std::string line;
    // The number goes up for blank and skipped lines too, so a warning names the line as an editor
    // shows it.
    for (int number = 1; std::getline(lines, line); ++number) {
        // Without a "#", find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        Report report;
        const std::string why = ReadLine(line, report);
        if (!why.empty()) {
            std::string warning = name;
            warning += ":" + std::to_string(number) + ": skipped: ";
            warning += why;
            engine::Log::Warning(warning);
            continue;
        }
        reports.push_back(std::move(report));
    }
    return reports;
}

std::unique_ptr<WiimoteReplay> WiimoteReplay::Load(const std::filesystem::path& file) {
    auto text = engine::ReadWholeFile(file);
    if (!text) {
        engine::Log::Error("Wii Remote replay: cannot read " + file.string());
        return nullptr;
    }
    auto reports = Parse(*text, file.string());
    return std::unique_ptr<WiimoteReplay>(new WiimoteReplay("replay:" + file.string(), std::move(reports)));
}

int WiimoteReplay::Read(std::span<std::uint8_t> buffer) {
    // Zero means nothing is due. Only the next report is looked at, so one with an earlier time
    // than its predecessor still waits for it.
    if (next_ >= reports_.size() || reports_[next_].time > engine::Time::time() + kTimeSlack) return 0;
    const std::vector<std::uint8_t>& bytes = reports_[next_++].bytes;
    // A report longer than the buffer is cut, and its rest is not given later because next_ has
    // already moved on.
    std::size_t length = std::min(bytes.size(), buffer.size());
    std::copy_n(bytes.begin(), length, buffer.begin());
    return static_cast<int>(length);
}

}  // namespace quilby
