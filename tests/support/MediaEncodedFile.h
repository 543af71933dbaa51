#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <string>

namespace testsupport {

// What the test writers of encoded media files share: FFmpeg's contexts, their clean-up, and handing
// encoded packets to the file.
class MediaEncodedFile {
protected:
    MediaEncodedFile() = default;
    ~MediaEncodedFile() {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        if (format_ && format_->pb) avio_closep(&format_->pb);
        avformat_free_context(format_);
    }
    MediaEncodedFile(const MediaEncodedFile&) = delete;
    MediaEncodedFile& operator=(const MediaEncodedFile&) = delete;

    bool WritePackets() {
        while (true) {
            const int received = avcodec_receive_packet(codec_, packet_);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
            if (received < 0) return false;
            av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            if (av_interleaved_write_frame(format_, packet_) < 0) return false;
        }
    }

    // Drains the encoder and closes the file; empty on success, else what went wrong.
    std::string Finish() {
        if (avcodec_send_frame(codec_, nullptr) < 0 || !WritePackets()) return "cannot flush";
        if (av_write_trailer(format_) < 0) return "cannot finish the file";
        return {};
    }

    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
};

}  // namespace testsupport
