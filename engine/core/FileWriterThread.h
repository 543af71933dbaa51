#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace engine {

// Writes one file atomically on a thread of its own, so the frame never waits for the disk. Only the
// newest of the contents handed over before a write starts is written: a hundred changes in a row cost
// one or two writes.
class FileWriterThread {
public:
    FileWriterThread() = default;
    FileWriterThread(const FileWriterThread&) = delete;
    FileWriterThread& operator=(const FileWriterThread&) = delete;
    // Writes what is still waiting, then stops.
    ~FileWriterThread();

    void Submit(std::filesystem::path path, std::string contents);
    // Waits until everything handed over is written; false when the last write failed.
    bool Flush();

private:
    struct Job {
        std::filesystem::path path;
        std::string contents;
    };
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::optional<Job> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    bool lastWriteOk_ = true;
    std::thread thread_;
};

}  // namespace engine
