/*
 * Sends each line to the console, the file and the sinks in turn under one process-wide mutex, so
 * lines from different threads do not interleave. LogCapture is built on a sink that copies lines
 * into a store with a mutex of its own, taken after the log's when a line arrives.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    bool console = true;
    int nextSinkId = 1;
    std::map<int, Log::Sink> sinks;
};

LogState& State() {
    // Made on first use, so logging also works from the static initialisers of other files.
    static LogState state;
    return state;
}

const char* LevelTag(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "I";
        case LogLevel::Warning:
            return "W";
        case LogLevel::Error:
            return "E";
    }
    return "?";
}

}  // namespace

void Log::Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Log::Warning(std::string_view line) {
    Write(LogLevel::Warning, line);
}
void Log::Error(std::string_view line) {
    Write(LogLevel::Error, line);
}

void Log::Write(LogLevel level, std::string_view line) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (state.console) {
        std::FILE* out = level == LogLevel::Info ? stdout : stderr;
        // A string_view need not end in a zero, so its length is passed as the precision.
        std::fprintf(out, "[%s] %.*s\n", LevelTag(level), static_cast<int>(line.size()), line.data());
    }
    if (state.file.is_open()) {
        state.file << '[' << LevelTag(level) << "] " << line << '\n';
        // Hands the line to the system at once, so a later crash of the process does not lose it.
        state.file.flush();
    }
    // Sinks run in order of id with the mutex held, so a sink must not log, nor add or remove
    // sinks.
    for (auto& [id, sink] : state.sinks) sink(level, line);
}

bool Log::SetFile(const std::filesystem::path& path) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // An open stream refuses a second open, so the old file is closed first; it stays closed if
    // the new one cannot be opened.
    state.file.close();
    state.file.open(path, std::ios::out | std::ios::trunc);
    return state.file.is_open();
}

void Log::CloseFile() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.file.close();
}

void Log::SetConsoleEnabled(bool enabled) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.console = enabled;
}

int Log::AddSink(Sink sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Ids only count up, so removing an old id again cannot take out a newer sink.
    int id = state.nextSinkId++;
    state.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.sinks.erase(id);
}

struct LogCapture::Store {
    mutable std::mutex mutex;
    std::vector<Line> lines;
};

LogCapture::LogCapture() : store_(std::make_shared<Store>()) {
    // The sink shares ownership of the store and never touches the LogCapture itself.
    sinkId_ = Log::AddSink([store = store_](LogLevel level, std::string_view text) {
        std::lock_guard lock(store->mutex);
        store->lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    // Waits for a Write in progress, as both take the log's mutex; no line arrives afterwards.
    Log::RemoveSink(sinkId_);
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(store_->mutex);
    return store_->lines;
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

// Counts lines, not occurrences: a line "a a" adds one for the fragment "a".
int LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(store_->mutex);
    int count = 0;
    for (const auto& line : store_->lines) {
        if (line.text.find(fragment) != std::string::npos) ++count;
    }
    return count;
}

void LogCapture::Clear() {
    std::lock_guard lock(store_->mutex);
    store_->lines.clear();
}

}  // namespace engine
