#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/MediaHeader.h"

namespace engine {

// Decodes the pictures of a video file on its own thread into a short queue of RGBA frames, pass after
// pass when asked to loop. Times count from the start of each pass. The main thread takes the frames that
// are due and may wait, for a bounded time, until what is due is known. Joins its thread when destroyed.
class VideoDecoder {
public:
    struct Frame {
        int pass = 0;
        double time = 0;
        std::vector<std::uint8_t> rgba;
    };
    struct Due {
        // The latest frame at or before the asked position, when one became due since the last call.
        std::optional<Frame> frame;
        // Set when the asked pass ended at or before the asked time: its length in seconds.
        std::optional<double> passEnd;
        // Set when decoding failed: why.
        std::optional<std::string> error;
    };

    // Frames a decoder holds at most: the queue, the one being converted and the one on screen.
    static constexpr std::size_t kHeldFrames = 6;

    // The pictures' size as the file's header declares it (the container's, without decoding a picture),
    // and the memory a decoder of it holds. A stream larger than the media limit on a side is refused.
    static MediaHeader ReadHeader(const std::string& path);

    VideoDecoder(std::string path, bool looping);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // With looping, each pass is followed by the next one without being asked.
    void SetLooping(bool looping);
    // Asks for every pass up to pass to be decoded.
    void WantPass(int pass);
    // Takes what is due at time seconds into pass, waiting up to patience for the decoder when it has not
    // got that far yet.
    Due TakeDue(int pass, double time, std::chrono::milliseconds patience);
    // The pictures' size once the file is open (0 before).
    int Width() const;
    int Height() const;

private:
    struct Item {
        Frame frame;
        // Marks the end of frame.pass: frame.time is then the pass's length and there are no pixels.
        bool passEnd = false;
    };
    void Run();
    // Decoder side: false once the decoder is told to stop.
    bool Push(Item item);
    bool WaitForPass(int pass);
    void Fail(std::string error);
    void SetSize(int width, int height);
    void Finish();
    // Main side, with the lock held: whether the front item settles what is due at (pass, time).
    bool Settled(int pass, double time) const;
    void TakeSettled(int pass, double time, Due& due);

    static constexpr std::size_t kQueuedFrames = 4;

    const std::string path_;
    mutable std::mutex mutex_;
    std::condition_variable decoderWakes_;
    std::condition_variable mainWakes_;
    std::deque<Item> queue_;
    std::size_t queuedFrames_ = 0;
    bool looping_;
    int wantedPass_ = 0;
    bool stop_ = false;
    bool finished_ = false;
    std::optional<std::string> error_;
    int width_ = 0;
    int height_ = 0;
    std::thread thread_;
};

}  // namespace engine
