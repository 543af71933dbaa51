#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/media/Texture.h"

namespace engine {

class VideoDecoder;

// Plays the pictures of a video file (never its sound) into an output texture the size of the video.
// Decoding runs on a background thread; each Update moves the play position on by the frame's delta
// times the playback speed and shows the latest picture due. When a due picture is not decoded yet the
// main thread waits for it (a bounded time), so a clock stepped faster than real time still sees every
// picture in order. Events fire from Update on the main thread. A player plays only while it is active in
// a scene; disabling it stops it.
class VideoPlayer : public ComponentOf<VideoPlayer, Behaviour> {
public:
    static constexpr const char* kTypeName = "VideoPlayer";

    VideoPlayer();
    // Copies the settings (path, looping, speed), not the playback or the event handlers.
    VideoPlayer(const VideoPlayer& other);
    ~VideoPlayer() override;

    const std::string& Path() const { return path_; }
    // A different path stops the player and drops its texture.
    void SetPath(std::string path);
    bool IsLooping() const { return looping_; }
    void SetLooping(bool looping);
    float PlaybackSpeed() const { return speed_; }
    // Below 0 counts as 0 (frozen).
    void SetPlaybackSpeed(float speed);

    // Starts opening and decoding without playing; the first picture shows once it is ready.
    void Prepare();
    // Prepares when needed, then plays on from the position (from the start after the end was reached).
    void Play();
    void Pause();
    // Stops decoding (joining its thread) and goes back to the start; the texture keeps its last picture.
    void Stop();

    // The first picture has been decoded.
    bool IsPrepared() const { return prepared_; }
    bool IsPlaying() const { return playing_; }
    // Seconds into the video.
    double Time() const { return time_; }
    // The output, null until the first picture (and for a video that cannot be opened).
    const std::shared_ptr<engine::Texture>& Texture() const { return texture_; }

    std::function<void()> onPrepared;
    // Each time playback reaches the end: once when playing through, at every wrap when looping.
    std::function<void()> onEndReached;
    std::function<void(const std::string& message)> onError;

    // "path" (a file path), "looping", "playbackSpeed".
    void ReadProperties(const PropertyReader& reader) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    bool CanPlay() const;
    void StartDecoder();
    // Moves to the picture due now, waiting at most patienceMs for the decoder; counts the ends reached.
    void Present(int patienceMs, int& endsReached);
    void Show(std::vector<std::uint8_t> rgba);
    void ReportError(const std::string& problem);

    std::string path_;
    bool looping_ = false;
    float speed_ = 1.0f;

    std::unique_ptr<VideoDecoder> decoder_;
    std::shared_ptr<engine::Texture> texture_;
    bool prepared_ = false;
    bool playing_ = false;
    bool ended_ = false;
    // Passes over the file: each loop (or replay after the end) is the next pass.
    int pass_ = 0;
    double time_ = 0;
    // The frame in which Play was called: that frame's delta passed before playback began.
    std::int64_t playFrame_ = -1;
};

}  // namespace engine
