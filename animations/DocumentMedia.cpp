#include "animations/DocumentMedia.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>
#include <vector>

#include "animations/AnimationController.h"
#include "animations/ChannelAnimation.h"
#include "animations/LayerMedia.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/core/Worker.h"
#include "engine/core/WorkerPool.h"
#include "engine/media/AudioClip.h"
#include "engine/runtime/Engine.h"
#include "launcher/AudioController.h"

namespace quilby {
namespace {

std::atomic<std::uint64_t> g_decodesStarted{0};

bool FixedStep() {
    const engine::Engine* engine = engine::Engine::Instance();
    return engine && engine->Settings().fixedStep > 0;
}

}  // namespace

// One decode of a document's layers: each job fills its layer's result; the last posts the whole to the
// main thread. The document may go, or drop and decode again, meanwhile: owner reads null then, and a
// decode that is no longer the document's own is not installed.
struct DocumentMedia::Decode {
    std::weak_ptr<const void> alive;
    DocumentMedia* owner = nullptr;
    std::vector<AnimatedImage*> layers;
    std::vector<LayerMedia::Source> sources;
    std::vector<LayerMedia::Decoded> results;
    // The document's sound, when it waits for one.
    std::string audioPath;
    std::shared_ptr<engine::AudioClip> audio;
    std::atomic<std::size_t> left{0};

    std::size_t Jobs() const { return layers.size() + (audioPath.empty() ? 0 : 1); }
    // Job i: a layer's media, or the sound after them.
    void Run(std::size_t i) {
        if (i < layers.size()) {
            results[i] = LayerMedia::Decode(sources[i]);
        } else {
            audio = AudioController::DecodeSound(audioPath);
        }
    }
};

std::deque<std::shared_ptr<DocumentMedia::Decode>>& DocumentMedia::Finished() {
    static std::deque<std::shared_ptr<Decode>> finished;
    return finished;
}

std::deque<std::shared_ptr<DocumentMedia::Decode>>& DocumentMedia::Waiting() {
    static std::deque<std::shared_ptr<Decode>> waiting;
    return waiting;
}

DocumentMedia::DocumentMedia(ChannelAnimation& owner) : owner_(owner) {}

DocumentMedia::~DocumentMedia() = default;

bool DocumentMedia::NeedsAudio() const {
    return !owner_.audioPath.empty() && !owner_.audioClip && !audioTried_;
}

bool DocumentMedia::Request() {
    if (owner_.FinishedLoading() && !NeedsAudio()) return true;
    if (decoding_) return false;
    // Asked every frame for every document shown: one with nothing to decode (a layer still loading
    // that is not decoded here) makes no decode.
    const bool layersToDecode = std::any_of(owner_.images.begin(), owner_.images.end(),
                                            [](const auto& layer) { return layer->NeedsDecode(); });
    if (!layersToDecode && !NeedsAudio()) return true;
    auto decode = std::make_shared<Decode>();
    decode->alive = owner_.GetLifetime().Watch();
    decode->owner = this;
    for (const auto& layer : owner_.images) {
        if (!layer->NeedsDecode()) continue;
        decode->layers.push_back(layer.get());
        decode->sources.push_back(*layer->mediaSource);
    }
    if (NeedsAudio()) decode->audioPath = owner_.audioPath;
    decode->results.resize(decode->layers.size());
    decoding_ = decode;
    ++g_decodesStarted;
    // Under a fixed step the decode waits its turn on the main thread, so that the frame it lands in is
    // the same on any machine.
    if (FixedStep()) {
        Waiting().push_back(decode);
        return false;
    }
    decode->left = decode->Jobs();
    for (std::size_t i = 0; i < decode->Jobs(); ++i) {
        engine::Worker::Pool().Submit([decode, i] {
            decode->Run(i);
            if (--decode->left > 0) return;
            engine::MainThread::Post([decode] { Finished().push_back(decode); });
        });
    }
    return false;
}

void DocumentMedia::DecodeNow() {
    for (const auto& layer : owner_.images)
        if (layer->NeedsDecode()) layer->ApplyDecoded(LayerMedia::Decode(*layer->mediaSource));
}

void DocumentMedia::InstallFinished() {
    if (FixedStep()) {
        DecodeWaiting();
        return;
    }
    auto& finished = Finished();
    const auto start = std::chrono::steady_clock::now();
    int installed = 0;
    while (!finished.empty()) {
        if (installed > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
                kInstallSecondsPerFrame)
            break;
        std::shared_ptr<Decode> decode = finished.front();
        finished.pop_front();
        if (decode->alive.expired() || decode->owner->decoding_ != decode) continue;
        decode->owner->Install(*decode);
        ++installed;
    }
}

// A fixed number of documents a step of the clock, decoded here and installed at once. Frames whose
// clock holds still (while a worker runs) take none, so what lands when depends on the clock alone.
void DocumentMedia::DecodeWaiting() {
    if (engine::Time::deltaTime() <= 0) return;
    auto& waiting = Waiting();
    int installed = 0;
    while (!waiting.empty() && installed < kFixedStepInstallsPerFrame) {
        std::shared_ptr<Decode> decode = waiting.front();
        waiting.pop_front();
        if (decode->alive.expired() || decode->owner->decoding_ != decode) continue;
        for (std::size_t i = 0; i < decode->Jobs(); ++i) decode->Run(i);
        decode->owner->Install(*decode);
        ++installed;
    }
}

// Layers deleted or given other media while decoding keep what they have now.
void DocumentMedia::Install(Decode& decode) {
    decoding_.reset();
    for (std::size_t i = 0; i < decode.layers.size(); ++i) {
        AnimatedImage* layer = decode.layers[i];
        const bool stillHere = std::any_of(owner_.images.begin(), owner_.images.end(),
                                           [layer](const auto& own) { return own.get() == layer; });
        if (!stillHere || !layer->NeedsDecode() || layer->mediaSource->path != decode.sources[i].path)
            continue;
        layer->ApplyDecoded(std::move(decode.results[i]));
    }
    // A sound that cannot be decoded is not tried again until the media is dropped.
    if (!decode.audioPath.empty() && decode.audioPath == owner_.audioPath && !owner_.audioClip) {
        owner_.audioClip = std::move(decode.audio);
        audioTried_ = true;
        PlayOwedSound();
    }
    engine::TextureCache::Add(*this);
}

void DocumentMedia::PlayOwedSound() {
    const bool owed = std::exchange(soundOwed_, false);
    if (owed && owner_.audioClip && AnimationController::CurrentChannelAnimation() == &owner_ &&
        !AnimationController::IsPaused())
        owner_.PlayAudio();
}

void DocumentMedia::Touch() {
    if (!owner_.FinishedLoading()) return;
    if (engine::TextureCache::Holds(*this)) {
        engine::TextureCache::Touch(*this);
    } else if (DecodedBytes() > 0) {
        engine::TextureCache::Add(*this);
    }
}

void DocumentMedia::PinThisFrame() {
    pinnedFrame_ = engine::Time::frameCount();
}

std::size_t DocumentMedia::DecodedBytes() const {
    std::size_t bytes = 0;
    for (const auto& layer : owner_.images) bytes += layer->DecodedBytes();
    if (audioTried_ && owner_.audioClip) bytes += owner_.audioClip->Bytes();
    return bytes;
}

bool DocumentMedia::Pinned() const {
    return pinnedFrame_ == engine::Time::frameCount() ||
           AnimationController::CurrentChannelAnimation() == &owner_ ||
           AnimationController::PreviewStageAnimation() == &owner_;
}

void DocumentMedia::DropDecoded() {
    owner_.Stop();
    decoding_.reset();
    for (const auto& layer : owner_.images) layer->DropDecodedMedia();
    // A sound read from its file comes back from it; one set in the editor has no file yet and stays.
    if (audioTried_) owner_.audioClip.reset();
    audioTried_ = false;
}

std::uint64_t DocumentMedia::DecodesStarted() {
    return g_decodesStarted.load();
}

}  // namespace quilby
