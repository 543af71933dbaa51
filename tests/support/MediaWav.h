/*
 * Builds a whole WAV file as a byte string: a 44-byte header, then the interleaved samples, with
 * each number appended low byte first by the two private helpers.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace testsupport {

// Small PCM WAV files made in memory.
class MediaWav {
public:
    // 16-bit samples of a quiet 440 Hz tone.
    static std::string Tone(int sampleRate, int channels, int sampleFrames) {
        const int dataBytes = sampleFrames * channels * 2;
        std::string wav = "RIFF";
        // The RIFF size leaves out the 8 bytes up to and including itself, so 100 stereo frames,
        // 400 data bytes, give 436 in a 444-byte string.
        Int32(wav, 36 + dataBytes);
        wav += "WAVEfmt ";
        Int32(wav, 16);
        Int16(wav, 1);  // PCM
        Int16(wav, channels);
        Int32(wav, sampleRate);
        Int32(wav, sampleRate * channels * 2);
        Int16(wav, channels * 2);
        Int16(wav, 16);
        wav += "data";
        Int32(wav, dataBytes);
        for (int frame = 0; frame < sampleFrames; ++frame) {
            const double phase = 2 * 3.14159265358979 * 440.0 * frame / sampleRate;
            const auto sample = static_cast<std::int16_t>(std::lround(2000 * std::sin(phase)));
            for (int channel = 0; channel < channels; ++channel) Int16(wav, sample);
        }
        return wav;
    }

private:
    static void Int16(std::string& out, int value) {
        out.push_back(static_cast<char>(value & 0xFF));
        out.push_back(static_cast<char>((value >> 8) & 0xFF));
    }
    static void Int32(std::string& out, int value) {
        // The low half goes first to keep the order little-endian: 44100 (0xAC44) becomes 44 AC 00
        // 00.
        Int16(out, value & 0xFFFF);
        Int16(out, (value >> 16) & 0xFFFF);
    }
};

}  // namespace testsupport
