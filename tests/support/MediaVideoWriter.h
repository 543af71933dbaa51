/*
 * Encodes a list of colours as a video, one solid picture per colour, in order. Both static entry
 * points run a writer that lives for one call; they differ in whether the size declared in the
 * container matches the encoded one. A single frame buffer is refilled for each picture, sent to
 * the encoder and its packets drained through the base class, which also flushes at the end and
 * frees the contexts.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/MediaEncodedFile.h"

namespace testsupport {

// Writes small lossless videos (FFV1 in Matroska) whose pictures are each one solid colour, so a test
// can tell exactly which picture a player shows.
class MediaVideoWriter : MediaEncodedFile {
public:
    using Colour = std::array<std::uint8_t, 3>;

    // Empty on success, else what went wrong.
    static std::string Write(const std::filesystem::path& path, int width, int height,
                             const std::vector<Colour>& pictures, int framesPerSecond) {
        MediaVideoWriter writer;
        return writer.Run(path, width, height, pictures, framesPerSecond, {width, height});
    }
    // The same pictures in a container whose header declares another size: a crafted header, never a
    // real encoding of that size.
    static std::string WriteDeclaring(const std::filesystem::path& path, std::array<int, 2> declared,
                                      const std::vector<Colour>& pictures) {
        MediaVideoWriter writer;
        // The pictures are really encoded at 16x16 and 10 frames per second; only the container's
        // size comes from declared.
        return writer.Run(path, 16, 16, pictures, 10, declared);
    }

private:
    MediaVideoWriter() = default;

    std::string Run(const std::filesystem::path& path, int width, int height,
                    const std::vector<Colour>& pictures, int fps, std::array<int, 2> declared) {
        if (avformat_alloc_output_context2(&format_, nullptr, "matroska", path.c_str()) < 0)
            return "no muxer";
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_FFV1);
        if (!encoder) return "no FFV1 encoder";
        stream_ = avformat_new_stream(format_, nullptr);
        codec_ = avcodec_alloc_context3(encoder);
        codec_->width = width;
        codec_->height = height;
        // Four bytes per pixel in the order B, G, R, A, which Fill relies on.
        codec_->pix_fmt = AV_PIX_FMT_BGRA;
        codec_->time_base = {1, fps};
        codec_->framerate = {fps, 1};
        // Must be set before the encoder is opened, so that its header data goes into the
        // container's header where the format wants it there.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(codec_, encoder, nullptr) < 0) return "cannot open the encoder";
        avcodec_parameters_from_context(stream_->codecpar, codec_);
        // Overrides the size just copied from the encoder, so this must come after that copy and
        // before the header is written. The encoder itself keeps the true width and height.
        stream_->codecpar->width = declared[0];
        stream_->codecpar->height = declared[1];
        stream_->time_base = codec_->time_base;
        stream_->avg_frame_rate = codec_->framerate;
        if (avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return "cannot create the file";
        if (avformat_write_header(format_, nullptr) < 0) return "cannot write the header";

        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        frame_->format = codec_->pix_fmt;
        frame_->width = width;
        frame_->height = height;
        if (av_frame_get_buffer(frame_, 0) < 0) return "no picture buffer";
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            // The encoder may still hold a reference to the last picture; this gives the frame a
            // buffer of its own before Fill overwrites it.
            if (av_frame_make_writable(frame_) < 0) return "picture buffer busy";
            Fill(pictures[i]);
            // The time base is one tick per picture, so at 10 frames per second picture 3 is shown
            // at 0.3 s.
            frame_->pts = static_cast<std::int64_t>(i);
            if (avcodec_send_frame(codec_, frame_) < 0 || !WritePackets()) return "cannot encode";
        }
        return Finish();
    }

    void Fill(const Colour& colour) {
        for (int y = 0; y < frame_->height; ++y) {
            // Rows are stepped by linesize, which can exceed width * 4 because FFmpeg may pad rows
            // for alignment.
            std::uint8_t* row = frame_->data[0] + static_cast<std::ptrdiff_t>(y) * frame_->linesize[0];
            for (int x = 0; x < frame_->width; ++x) {
                // The colour is given as R, G, B but stored reversed: {255, 128, 0} becomes the
                // bytes 0, 128, 255, 255, the last being opaque alpha.
                row[x * 4 + 0] = colour[2];
                row[x * 4 + 1] = colour[1];
                row[x * 4 + 2] = colour[0];
                row[x * 4 + 3] = 255;
            }
        }
    }
};

}  // namespace testsupport
