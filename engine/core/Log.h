#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The platform's plain log: every line goes to the console, to the log file when one is set, and to
// any sink (tests read lines through LogCapture). Safe to call from any thread.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    static void Write(LogLevel level, std::string_view line);

    static bool SetFile(const std::filesystem::path& path);
    static void CloseFile();
    static void SetConsoleEnabled(bool enabled);

    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects the lines logged while it lives.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    bool Contains(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear();

private:
    struct Store;
    std::shared_ptr<Store> store_;
    int sinkId_;
};

}  // namespace engine
