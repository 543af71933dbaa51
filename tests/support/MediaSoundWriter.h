/*
 * Synthesises a 440 Hz sine tone and encodes it to a file on disk. The static entry point turns
 * the duration into a sample count and runs a writer that lives for one call, so the base
 * destructor releases the FFmpeg contexts on success and on early error returns alike. The muxer,
 * stream and encoder are set up first, then the file is opened and its header written. Blocks of
 * samples then go to the encoder one at a time, each followed by draining its packets, before the
 * base class flushes and writes the trailer.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "support/MediaEncodedFile.h"

namespace testsupport {

// Writes a mono tone as a compressed sound file (Ogg Vorbis or MP3) with FFmpeg's encoders.
class MediaSoundWriter : MediaEncodedFile {
public:
    enum class Kind { OggVorbis, Mp3 };

    // Empty on success, else what went wrong.
    static std::string Write(const std::filesystem::path& path, Kind kind, int sampleRate, double seconds) {
        MediaSoundWriter writer;
        return writer.Run(path, kind, sampleRate, static_cast<int>(std::lround(seconds * sampleRate)));
    }

private:
    MediaSoundWriter() = default;

    std::string Run(const std::filesystem::path& path, Kind kind, int rate, int samples) {
        const char* container = kind == Kind::OggVorbis ? "ogg" : "mp3";
        const char* encoderName = kind == Kind::OggVorbis ? "libvorbis" : "libmp3lame";
        if (avformat_alloc_output_context2(&format_, nullptr, container, path.c_str()) < 0) return "no muxer";
        const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
        if (!encoder) return std::string("no encoder ") + encoderName;
        stream_ = avformat_new_stream(format_, nullptr);
        codec_ = avcodec_alloc_context3(encoder);
        // Planar float puts the single channel's samples in data[0], which the fill loop writes as
        // floats.
        codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec_->sample_rate = rate;
        codec_->bit_rate = 64000;
        av_channel_layout_default(&codec_->ch_layout, 1);
        // One tick per sample, so a block's pts is simply the number of samples before it.
        codec_->time_base = {1, rate};
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(codec_, encoder, nullptr) < 0) return "cannot open the encoder";
        avcodec_parameters_from_context(stream_->codecpar, codec_);
        stream_->time_base = codec_->time_base;
        if (avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return "cannot create the file";
        if (avformat_write_header(format_, nullptr) < 0) return "cannot write the header";

        // Known only once the encoder is open; zero means it takes blocks of any size. With 1152,
        // 2500 samples go out as 1152, 1152 and 196.
        const int frameSize = codec_->frame_size > 0 ? codec_->frame_size : 1024;
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        for (int written = 0; written < samples; written += frameSize) {
            av_frame_unref(frame_);
            frame_->format = codec_->sample_fmt;
            frame_->sample_rate = rate;
            frame_->nb_samples = std::min(frameSize, samples - written);
            av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
            if (av_frame_get_buffer(frame_, 0) < 0) return "no sample buffer";
            auto* data = reinterpret_cast<float*>(frame_->data[0]);
            // The phase counts from the start of the tone, not of the block, so the wave has no
            // jumps between blocks.
            for (int i = 0; i < frame_->nb_samples; ++i)
                data[i] =
                    0.2f * static_cast<float>(std::sin(2 * 3.14159265358979 * 440.0 * (written + i) / rate));
            frame_->pts = written;
            if (avcodec_send_frame(codec_, frame_) < 0 || !WritePackets()) return "cannot encode";
        }
        return Finish();
    }
};

}  // namespace testsupport
