/*
 * Hands file writes to one worker thread through a single pending slot guarded by a mutex. Submit
 * fills the slot and wakes the worker, which empties it, writes without holding the lock and then
 * signals whoever waits in Flush.
 */
#include "engine/core/FileWriterThread.h"

#include <utility>

#include "engine/core/AtomicFile.h"

namespace engine {

FileWriterThread::~FileWriterThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void FileWriterThread::Submit(std::filesystem::path path, std::string contents) {
    {
        std::lock_guard lock(mutex_);
        // Replaces a job the worker has not taken yet, path included.
        pending_ = Job{std::move(path), std::move(contents)};
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

bool FileWriterThread::Flush() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !pending_ && !writing_; });
    return lastWriteOk_;
}

void FileWriterThread::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        // Stopping counts only once the slot is empty, so a job submitted before destruction is
        // still written.
        if (!pending_) return;
        Job job = std::move(*pending_);
        pending_.reset();
        // Set under the same lock that empties the slot, or Flush would find no work while the
        // write is still to come.
        writing_ = true;
        lock.unlock();
        const bool ok = AtomicFile::Write(job.path, job.contents);
        lock.lock();
        writing_ = false;
        lastWriteOk_ = ok;
        done_.notify_all();
    }
}

}  // namespace engine
