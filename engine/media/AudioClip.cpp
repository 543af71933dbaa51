/*
 * Turns sound bytes, from memory or from a file, into a clip held whole in the mixer's format.
 * Decode and Load both end in DecodeNamed, which checks the signature, opens the mixer, lets
 * SDL_mixer decode and notes the mixer's byte rates. Those rates give the clip its length and
 * later let ChunkFrom turn seconds into a byte offset.
 */
#include "engine/media/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>

#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/media/AudioMixer.h"

namespace engine {
namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

bool HoldsFormat(std::string_view bytes, AudioClip::Format format) {
    switch (format) {
        case AudioClip::Format::Unknown:
            return true;
        case AudioClip::Format::Wav:
            return StartsWith(bytes, "RIFF") && bytes.substr(8, 4) == "WAVE";
        case AudioClip::Format::Ogg:
            return StartsWith(bytes, "OggS");
        case AudioClip::Format::Mp3: {
            // An ID3 tag, or straight into an MPEG audio frame (eleven sync bits).
            const bool frameSync = bytes.size() >= 2 && static_cast<std::uint8_t>(bytes[0]) == 0xFF &&
                                   (static_cast<std::uint8_t>(bytes[1]) & 0xE0) == 0xE0;
            // Bytes FF FB pass as a frame, since FB & E0 is E0; FF 1B does not, since 1B & E0 is
            // 0.
            return StartsWith(bytes, "ID3") || frameSync;
        }
    }
    return false;
}

const char* FormatName(AudioClip::Format format) {
    switch (format) {
        case AudioClip::Format::Unknown:
            return "sound";
        case AudioClip::Format::Wav:
            return "WAV";
        case AudioClip::Format::Mp3:
            return "MP3";
        case AudioClip::Format::Ogg:
            return "Ogg Vorbis";
    }
    return "sound";
}

}  // namespace

// SDL_mixer stops any channel still playing the chunk before it frees it.
void AudioClip::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
    Mix_FreeChunk(chunk);
}

// length_ reads chunk_, not the moved-from parameter, so chunk_ must stay declared before it.
// 352800 bytes at 176400 bytes per second give 2 seconds.
AudioClip::AudioClip(ChunkPtr chunk, int bytesPerSecond, int bytesPerFrame, std::string name)
    : chunk_(std::move(chunk)),
      bytesPerSecond_(bytesPerSecond),
      bytesPerFrame_(bytesPerFrame),
      length_(static_cast<float>(static_cast<double>(chunk_->alen) / bytesPerSecond)),
      name_(std::move(name)) {}

std::shared_ptr<AudioClip> AudioClip::Decode(std::string_view bytes, Format format, std::string name) {
    return DecodeNamed(bytes, format, std::move(name), "from memory");
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path, Format format) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes) {
        Log::Error("Could not read the sound " + path.string());
        return nullptr;
    }
    // For music/theme.ogg the clip is named theme, while errors show the whole path.
    return DecodeNamed(*bytes, format, path.stem().string(), path.string());
}

std::shared_ptr<AudioClip> AudioClip::DecodeNamed(std::string_view bytes, Format format, std::string name,
                                                  const std::string& what) {
    auto fail = [&](const std::string& reason) {
        Log::Error("Could not decode the sound " + what + ": " + reason);
        return nullptr;
    };
    if (bytes.empty()) return fail("no bytes");
    // SDL takes the size of a memory stream as an int.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail("too large");
    if (!HoldsFormat(bytes, format)) return fail(std::string("not a ") + FormatName(format) + " file");
    // The mixer must be open before decoding, because SDL_mixer converts the samples to the open
    // device's format.
    if (!AudioMixer::Open()) return fail("no sound device");
    // The stream reads the caller's bytes in place; they are needed until the load below returns.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!stream) return fail(SDL_GetError());
    // The 1 hands the stream to SDL_mixer, which closes it on failure too.
    ChunkPtr chunk(Mix_LoadWAV_RW(stream, 1));
    if (!chunk) return fail(Mix_GetError());
    const int bytesPerSecond = AudioMixer::BytesPerSecond();
    const int bytesPerFrame = AudioMixer::BytesPerFrame();
    // Another thread may have closed the mixer since Open; a rate of 0 cannot divide the length.
    if (bytesPerSecond <= 0) return fail("the sound device closed while decoding");
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(chunk), bytesPerSecond, bytesPerFrame, std::move(name)));
}

std::size_t AudioClip::Bytes() const {
    return chunk_->alen;
}

AudioClip::ChunkPtr AudioClip::ChunkFrom(float seconds) const {
    const int framesPerSecond = bytesPerSecond_ / bytesPerFrame_;
    // Counting in whole frames keeps the channels aligned: 0.5 s at 44100 frames per second and 4
    // bytes a frame is 22050 frames, offset 88200.
    const auto frames = static_cast<Uint32>(std::max(0.0f, seconds) * static_cast<float>(framesPerSecond));
    const Uint32 offset = std::min(chunk_->alen, frames * static_cast<Uint32>(bytesPerFrame_));
    return ChunkPtr(Mix_QuickLoad_RAW(chunk_->abuf + offset, chunk_->alen - offset));
}

}  // namespace engine
