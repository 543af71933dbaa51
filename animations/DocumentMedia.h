#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "engine/media/TextureCache.h"

namespace quilby {

class ChannelAnimation;

// The decoded media of one document, as an entry of the texture cache: decoded when the document is
// needed, with its sound (on the worker pool, one job a layer and one for the sound) and installed on the
// main thread within 2 ms a frame, or, under a fixed step, decoded and installed on the main thread a fixed
// number of documents a frame so that scripted runs repeat exactly; dropped again when the cache needs room
// and nothing pins it. A document shows nothing until all its media is in, so no half-drawn layers pop in.
class DocumentMedia : public engine::TextureCache::Entry {
public:
    // Documents decoded and installed a frame under a fixed step.
    static constexpr int kFixedStepInstallsPerFrame = 2;
    // Main-thread time installing may take a frame otherwise.
    static constexpr double kInstallSecondsPerFrame = 0.002;

    explicit DocumentMedia(ChannelAnimation& owner);
    DocumentMedia(const DocumentMedia&) = delete;
    DocumentMedia& operator=(const DocumentMedia&) = delete;
    ~DocumentMedia() override;

    // Main thread. True when every layer's media is in; otherwise starts decoding it (once).
    bool Request();
    // Decodes what is missing on the calling thread, before the document is shared with the main thread
    // (the loading worker does this for the icons of the first page).
    void DecodeNow();
    bool Decoding() const { return decoding_ != nullptr; }
    // Main thread: the document is used this frame (held by the cache when decoded).
    void Touch();
    // Stays decoded through this frame whatever the budget (the icons of the page on screen).
    void PinThisFrame();
    // The sound was asked to play before it was decoded: it plays once it is in, while the document is
    // still the one playing. Stopping the document forgets it.
    void OweSound() { soundOwed_ = true; }
    void ForgetOwedSound() { soundOwed_ = false; }

    std::size_t DecodedBytes() const override;
    bool Pinned() const override;
    void DropDecoded() override;

    // Main thread, once a frame: installs the decodes that finished, within the frame's share.
    static void InstallFinished();
    // Decodes started since the start, for measuring.
    static std::uint64_t DecodesStarted();

private:
    struct Decode;
    // Decoded on the pool, waiting to be installed; waiting to be decoded under a fixed step.
    static std::deque<std::shared_ptr<Decode>>& Finished();
    static std::deque<std::shared_ptr<Decode>>& Waiting();
    static void DecodeWaiting();
    void Install(Decode& decode);

    bool NeedsAudio() const;
    void PlayOwedSound();

    ChannelAnimation& owner_;
    std::shared_ptr<Decode> decoding_;
    // The sound of audioPath was decoded with the media (set, or found not decodable).
    bool audioTried_ = false;
    bool soundOwed_ = false;
    std::int64_t pinnedFrame_ = -1;
};

}  // namespace quilby
