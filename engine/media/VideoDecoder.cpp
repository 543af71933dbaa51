/*
 * Turns a video file into timed RGBA frames on a worker thread and hands them to the main thread
 * through a bounded queue. Run drives the worker: it opens a FileDecoder, then for each pass reads
 * packets, stamps and converts the pictures, and pushes them, followed by a marker that carries
 * the pass's length. TakeDue is the other end, popping what the asked position has reached and
 * waiting a limited time for more. One mutex guards the queue and the flags; decoderWakes_ tells
 * the worker of room, requests or a stop, and mainWakes_ tells the reader of new items, failure or
 * the end.
 */
#include "engine/media/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdarg>
#include <functional>
#include <mutex>
#include <new>

#include "engine/core/Log.h"
#include "engine/media/MediaLimits.h"

namespace engine {
namespace {

// Frame threads per video: several videos may play at once.
constexpr int kCodecThreads = 2;
constexpr double kFallbackFrameSeconds = 1.0 / 25.0;

// FFmpeg's own complaints go to the engine log (as warnings: the player reports what they lead to).
void LogFfmpeg(void* context, int level, const char* format, va_list arguments) {
    // FFmpeg's levels grow as messages get less serious, so this keeps errors and worse.
    if (level > AV_LOG_ERROR) return;
    char line[1024];
    // Set anew for each message, so each one starts with FFmpeg's prefix naming its source.
    int printPrefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &printPrefix);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) Log::Warning("FFmpeg: " + text);
}

void RouteFfmpegLog() {
    // The callback is global to FFmpeg, so one registration serves all decoders, whichever thread
    // gets here first.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&LogFfmpeg); });
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Gives each picture of one pass its time from the start of the pass, keeping times rising even when
// the file's own timestamps are missing or out of order.
class PassClock {
public:
    PassClock(double timeBase, double nominalFrameSeconds)
        : timeBase_(timeBase), nominal_(nominalFrameSeconds) {}

    double Stamp(const AVFrame& frame) {
        const double duration =
            frame.pkt_duration > 0 ? static_cast<double>(frame.pkt_duration) * timeBase_ : nominal_;
        const std::int64_t stamp = frame.best_effort_timestamp;
        // The time used when the stamp is missing or does not rise: right after the previous
        // picture. With the last one at 0.08 s lasting 0.04 s, a stamp that works out at 0.04 s is
        // passed over for 0.12 s.
        double time = count_ == 0 ? 0 : last_ + lastDuration_;
        if (stamp != AV_NOPTS_VALUE) {
            // The origin is set by the first picture that has a stamp, moved back by the time
            // already given out. With a time base of 1/1000, an unstamped first picture of 0.04 s
            // followed by stamp 5040 gives origin 5000, so the second picture lands at 0.04 s.
            if (!origin_) origin_ = stamp - static_cast<std::int64_t>(time / timeBase_);
            const double stamped = static_cast<double>(stamp - *origin_) * timeBase_;
            if (count_ == 0 || stamped > last_) time = stamped;
        }
        last_ = time;
        lastDuration_ = duration;
        ++count_;
        return time;
    }
    // The pass's length: the last picture stays up for its own duration. 0 without pictures.
    double Length() const { return count_ == 0 ? 0 : last_ + lastDuration_; }

private:
    double timeBase_;
    double nominal_;
    std::optional<std::int64_t> origin_;
    double last_ = 0;
    double lastDuration_ = 0;
    int count_ = 0;
};

// Empty when a stream of this size may be decoded, else why not.
std::string SizeProblem(int width, int height) {
    // A size of 0, meaning none declared, passes here; the callers test for that themselves.
    if (width <= MediaLimits::kMaxSide && height <= MediaLimits::kMaxSide) return {};
    return "its pictures are " + std::to_string(width) + "x" + std::to_string(height) + ", larger than " +
           std::to_string(MediaLimits::kMaxSide) + " on a side";
}

// The FFmpeg side of one open file: its video stream, decoder and converter to RGBA.
class FileDecoder {
public:
    FileDecoder() = default;
    ~FileDecoder() {
        // These FFmpeg calls all accept null, so a decoder whose Open stopped halfway is released
        // the same way.
        sws_freeContext(scaler_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
    }
    FileDecoder(const FileDecoder&) = delete;
    FileDecoder& operator=(const FileDecoder&) = delete;

    // Empty on success, else why the file cannot be played.
    std::string Open(const std::string& path) {
        if (std::string problem = OpenHeader(path); !problem.empty()) return problem;
        const AVCodec* decoder = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream_ < 0 || !decoder) return "it holds no video that can be decoded";
        // The demuxer then drops packets of the other streams, such as sound, instead of handing
        // them to DecodePass.
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            if (static_cast<int>(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;
        }
        codec_ = avcodec_alloc_context3(decoder);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!codec_ || !frame_ || !packet_) return "out of memory";
        const AVStream* stream = format_->streams[stream_];
        if (int code = avcodec_parameters_to_context(codec_, stream->codecpar); code < 0)
            return AvError(code);
        codec_->thread_count = kCodecThreads;
        if (int code = avcodec_open2(codec_, decoder, nullptr); code < 0) return AvError(code);
        if (codec_->width <= 0 || codec_->height <= 0) return "its pictures have no size";
        // Checked again on the decoder's own size, which may differ from the declared one and
        // which ToRgba allocates by.
        return SizeProblem(codec_->width, codec_->height);
    }

    // Opens the file and reads the size its header declares; the stream is probed (which decodes
    // pictures) only when the header gives none, and never for a declared size that is refused.
    std::string OpenHeader(const std::string& path) {
        if (int code = avformat_open_input(&format_, path.c_str(), nullptr, nullptr); code < 0)
            return AvError(code);
        // Comes before the probe below, so that an oversized stream is turned away before any
        // picture of it is decoded.
        if (std::string problem = SizeProblem(DeclaredWidth(), DeclaredHeight()); !problem.empty())
            return problem;
        if (DeclaredWidth() <= 0 || DeclaredHeight() <= 0 || !HasVideoStream()) {
            if (int code = avformat_find_stream_info(format_, nullptr); code < 0) return AvError(code);
            if (std::string problem = SizeProblem(DeclaredWidth(), DeclaredHeight()); !problem.empty())
                return problem;
        }
        // Success here does not promise a video stream: Open looks for one itself, and ReadHeader
        // tests the size.
        return {};
    }

    // The size of the file's main video stream as declared, 0 when it declares none.
    int DeclaredWidth() const { return Declared() ? Declared()->width : 0; }
    int DeclaredHeight() const { return Declared() ? Declared()->height : 0; }

    int Width() const { return codec_->width; }
    int Height() const { return codec_->height; }

    bool Rewind() {
        const AVStream* stream = format_->streams[stream_];
        // A stream need not begin at 0, so the seek aims at its own start when that is known; the
        // backward flag accepts a key frame at or before it.
        const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        if (av_seek_frame(format_, stream_, start, AVSEEK_FLAG_BACKWARD) < 0) return false;
        // The previous pass ended by draining the decoder, which then takes no more packets until
        // it is flushed.
        avcodec_flush_buffers(codec_);
        return true;
    }

    // Hands every picture of one pass to push (which returns false to stop); the pass's length, or
    // nothing when push stopped it.
    std::optional<double> DecodePass(int pass, const std::function<bool(VideoDecoder::Frame)>& push) {
        // A new clock for each pass, so times begin at 0 again and the origin is found afresh.
        PassClock clock(av_q2d(format_->streams[stream_]->time_base), NominalFrameSeconds());
        while (true) {
            const int read = av_read_frame(format_, packet_);
            // A read error ends the pass like the end of the file: what was decoded still plays.
            if (read < 0) {
                // A null packet starts draining: the pictures the decoder still holds for
                // reordering or in its frame threads come out, and without it the last ones of the
                // pass would be lost.
                avcodec_send_packet(codec_, nullptr);
                if (!Drain(pass, clock, push)) return std::nullopt;
                return clock.Length();
            }
            // A damaged packet is skipped; the pictures around it still decode.
            if (packet_->stream_index == stream_) avcodec_send_packet(codec_, packet_);
            // Released before Drain, which may end the pass early; the packet is reused for the
            // next read.
            av_packet_unref(packet_);
            // Emptying the decoder after each packet leaves it room to accept the next one.
            if (!Drain(pass, clock, push)) return std::nullopt;
        }
    }

private:
    // Looked up on each call because probing can add streams or fill in a size. Null before the
    // file is open or when it has no video.
    const AVCodecParameters* Declared() const {
        if (!format_) return nullptr;
        const int stream = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        return stream < 0 ? nullptr : format_->streams[stream]->codecpar;
    }
    bool HasVideoStream() const { return Declared() != nullptr; }

    double NominalFrameSeconds() const {
        const AVStream* stream = format_->streams[stream_];
        // The average rate is preferred, then the base rate; a rate with a zero part is unknown.
        // The inverse is the picture's duration, so 25/1 gives 0.04 s.
        for (AVRational rate : {stream->avg_frame_rate, stream->r_frame_rate}) {
            if (rate.num > 0 && rate.den > 0) return av_q2d(av_inv_q(rate));
        }
        return kFallbackFrameSeconds;
    }

    bool Drain(int pass, PassClock& clock, const std::function<bool(VideoDecoder::Frame)>& push) {
        // A negative result means more input is needed, the end was reached or decoding failed;
        // each simply ends this round, and true lets the pass go on.
        while (avcodec_receive_frame(codec_, frame_) >= 0) {
            VideoDecoder::Frame picture{pass, clock.Stamp(*frame_), ToRgba()};
            av_frame_unref(frame_);
            if (!push(std::move(picture))) return false;
        }
        return true;
    }

    // Every picture comes out at the size the file started with.
    std::vector<std::uint8_t> ToRgba() {
        const int width = Width();
        const int height = Height();
        // Widened before multiplying so the product is not computed in int. The buffer starts
        // zeroed, so if no converter can be made the picture is transparent black.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                       4);
        // Reuses the converter while the input stays the same and replaces it when the picture
        // size or format changes mid-file. The old pointer must not be used after this call, hence
        // the assignment back.
        scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height,
                                       static_cast<AVPixelFormat>(frame_->format), width, height,
                                       AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler_) return rgba;
        std::uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {width * 4, 0, 0, 0};
        sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
        return rgba;
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int stream_ = -1;
};

}  // namespace

MediaHeader VideoDecoder::ReadHeader(const std::string& path) {
    RouteFfmpegLog();
    MediaHeader header;
    FileDecoder file;
    // If opening fails, FFmpeg leaves the context null, so both sizes below read as 0.
    header.problem = file.OpenHeader(path);
    header.width = file.DeclaredWidth();
    header.height = file.DeclaredHeight();
    if (header.Decodable() && (header.width <= 0 || header.height <= 0))
        header.problem = "it holds no video with a size";
    // Four bytes a pixel for each held frame: 1280x720 gives 3,686,400 bytes a frame and
    // 22,118,400 for six.
    if (header.Decodable())
        header.decodedBytes = static_cast<std::size_t>(header.width) *
                              static_cast<std::size_t>(header.height) * 4 * kHeldFrames;
    return header;
}

VideoDecoder::VideoDecoder(std::string path, bool looping) : path_(std::move(path)), looping_(looping) {
    RouteFfmpegLog();
    // Started in the body, once every member is built, because Run uses the mutex and the queue at
    // once.
    thread_ = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    decoderWakes_.notify_all();
    // The lock has to be released by now: the worker needs it to see stop_ and to get through
    // Finish, and joining while holding it would deadlock.
    thread_.join();
}

void VideoDecoder::SetLooping(bool looping) {
    {
        std::lock_guard lock(mutex_);
        // Read between passes, so turning looping off lets the pass under way finish.
        looping_ = looping;
    }
    decoderWakes_.notify_all();
}

void VideoDecoder::WantPass(int pass) {
    {
        std::lock_guard lock(mutex_);
        // The request only grows, so asking for an earlier pass later does not withdraw one
        // already wanted.
        wantedPass_ = std::max(wantedPass_, pass);
    }
    decoderWakes_.notify_all();
}

int VideoDecoder::Width() const {
    std::lock_guard lock(mutex_);
    return width_;
}

int VideoDecoder::Height() const {
    std::lock_guard lock(mutex_);
    return height_;
}

VideoDecoder::Due VideoDecoder::TakeDue(int pass, double time, std::chrono::milliseconds patience) {
    // A fixed deadline, so that repeated wakeups do not stretch the wait beyond patience.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::unique_lock lock(mutex_);
    Due due;
    TakeSettled(pass, time, due);
    // Taking items between waits also makes room in the queue, without which a full queue would
    // keep the worker from reaching the asked time. A pass end stops the loop because what follows
    // belongs to another pass.
    while (!due.passEnd && !Settled(pass, time)) {
        if (mainWakes_.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look, since items may have arrived just as the wait ran out.
            TakeSettled(pass, time, due);
            break;
        }
        TakeSettled(pass, time, due);
    }
    // Copied, not moved, so each later call reports the failure too.
    if (error_) due.error = *error_;
    return due;
}

bool VideoDecoder::Settled(int pass, double time) const {
    if (error_) return true;
    // An empty queue settles the matter only when the worker has finished; otherwise a due frame
    // may still come. Items arrive in order of pass and time, so a front item past the position
    // proves nothing earlier is left.
    if (queue_.empty()) return finished_;
    const Item& front = queue_.front();
    return front.frame.pass > pass || (front.frame.pass == pass && front.frame.time > time);
}

void VideoDecoder::TakeSettled(int pass, double time, Due& due) {
    bool took = false;
    while (!queue_.empty()) {
        Item& front = queue_.front();
        const bool reached =
            front.frame.pass < pass || (front.frame.pass == pass && front.frame.time <= time);
        if (!reached) break;
        if (front.passEnd) {
            const bool endsThisPass = front.frame.pass == pass;
            if (endsThisPass) due.passEnd = front.frame.time;
            queue_.pop_front();
            // What follows belongs to the next pass, which the caller asks about next.
            if (endsThisPass) break;
            continue;
        }
        // Overwrites any earlier frame, so late ones are skipped. Asked for 0.10 s with 0.04, 0.08
        // and 0.12 queued, this returns 0.08 and leaves 0.12.
        due.frame = std::move(front.frame);
        queue_.pop_front();
        --queuedFrames_;
        took = true;
    }
    // Pass ends do not count against the queue's limit, so removing only those frees no room worth
    // a wakeup.
    if (took) decoderWakes_.notify_all();
}

void VideoDecoder::Run() {
    try {
        FileDecoder file;
        if (std::string problem = file.Open(path_); !problem.empty()) {
            Fail(problem);
        } else {
            SetSize(file.Width(), file.Height());
            auto push = [this](Frame frame) { return Push(Item{std::move(frame), false}); };
            // The first pass starts unasked; later ones wait until looping is on or the pass is
            // wanted.
            for (int pass = 0; pass == 0 || WaitForPass(pass); ++pass) {
                if (pass > 0 && !file.Rewind()) {
                    Fail("it cannot be played from the start again");
                    break;
                }
                const auto length = file.DecodePass(pass, push);
                // No length means Push refused a picture because the decoder is being destroyed.
                if (!length) break;
                // Without this stop, a looping file with no pictures would be rewound over and
                // over.
                if (*length <= 0) {
                    Fail("it holds no pictures");
                    break;
                }
                // Pushed after the pass's last picture, so the reader meets it once all of them
                // are taken.
                if (!Push(Item{Frame{pass, *length, {}}, true})) break;
            }
        }
    } catch (const std::bad_alloc&) {
        Fail("out of memory");
    }
    Finish();
}

bool VideoDecoder::Push(Item item) {
    std::unique_lock lock(mutex_);
    // With four frames queued the worker waits here, which bounds memory. A pass end has no pixels
    // and goes in even when the queue is full.
    decoderWakes_.wait(lock, [&] { return stop_ || item.passEnd || queuedFrames_ < kQueuedFrames; });
    if (stop_) return false;
    if (!item.passEnd) ++queuedFrames_;
    queue_.push_back(std::move(item));
    mainWakes_.notify_all();
    return true;
}

bool VideoDecoder::WaitForPass(int pass) {
    std::unique_lock lock(mutex_);
    // After WantPass(2) without looping, passes 1 and 2 go through and the worker sleeps before
    // pass 3.
    decoderWakes_.wait(lock, [&] { return stop_ || looping_ || wantedPass_ >= pass; });
    return !stop_;
}

void VideoDecoder::Fail(std::string error) {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
    mainWakes_.notify_all();
}

void VideoDecoder::SetSize(int width, int height) {
    std::lock_guard lock(mutex_);
    width_ = width;
    height_ = height;
}

void VideoDecoder::Finish() {
    std::lock_guard lock(mutex_);
    // Reached after success, failure and stop alike, so a reader facing an empty queue is not left
    // waiting for its full patience.
    finished_ = true;
    mainWakes_.notify_all();
}

}  // namespace engine
