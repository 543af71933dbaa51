#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace engine {

// A sound decoded whole into the mixer's format, ready to play on any channel.
class AudioClip {
public:
    // What the bytes are expected to hold; Unknown leaves it to their content.
    enum class Format { Unknown, Wav, Mp3, Ogg };

    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const;
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

    // WAV, MP3 or Ogg Vorbis bytes (Unknown also takes the other formats the mixer knows). Null with a
    // logged error when they cannot be decoded or do not hold the format asked for. Opens the mixer when
    // it is not open yet. Safe on any thread.
    static std::shared_ptr<AudioClip> Decode(std::string_view bytes, Format format = Format::Unknown,
                                             std::string name = {});
    // Decode of a file's bytes, named after the file.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path,
                                           Format format = Format::Unknown);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Seconds, from the decoded sample frames at the mixer's rate.
    float Length() const { return length_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Bytes of decoded samples held.
    std::size_t Bytes() const;
    // The whole sound as the mixer plays it.
    Mix_Chunk* Chunk() const { return chunk_.get(); }
    // The sound from seconds onwards, sharing this clip's samples: it must not outlive the clip.
    ChunkPtr ChunkFrom(float seconds) const;

private:
    AudioClip(ChunkPtr chunk, int bytesPerSecond, int bytesPerFrame, std::string name);
    static std::shared_ptr<AudioClip> DecodeNamed(std::string_view bytes, Format format, std::string name,
                                                  const std::string& what);

    ChunkPtr chunk_;
    int bytesPerSecond_;
    int bytesPerFrame_;
    float length_;
    std::string name_;
};

}  // namespace engine
