/*
 * Animates a tile with two endless routines: one steps the screen through its loaded frames, the
 * other scrolls the lines by shifting their texture rectangle. Start goes through
 * RestartAnimation, which stops what is running, shows the current frame and starts both again.
 * The routine handles are kept so that a restart or OnDestroy can stop them, and the frame index
 * outlives a restart, so the cycle goes on where it was.
 */
#include "channels/EmptyAppHandler.h"

#include <cmath>

#include <string>

#include "engine/assets/Assets.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"

namespace quilby {

namespace {
// More frames than any screen loop needs; a larger count is a mistake in the layout.
constexpr int kMaxFrames = 64;
}  // namespace

void EmptyAppHandler::ReadProperties(const engine::PropertyReader& reader) {
    ChannelHandler::ReadProperties(reader);
    if (reader.Has("screen")) screen_ = reader.ComponentRef<engine::Image>("screen");
    if (reader.Has("lines")) lines_ = reader.ComponentRef<engine::RawImage>("lines");
    // The present value is the fallback, so a layout without the property keeps it.
    screenDelay_ = reader.Float("screenDelay", screenDelay_);
    linesDelay_ = reader.Float("linesDelay", linesDelay_);
    linesValue_ = reader.Float("linesValue", linesValue_);
    if (!reader.Has("framePrefix")) return;
    std::string prefix = reader.String("framePrefix");
    int count = reader.Int("frameCount", 0);
    if (count < 0 || count > kMaxFrames) {
        reader.Error("\"frameCount\" should be from 0 to " + std::to_string(kMaxFrames));
        return;
    }
    // Reached only with a valid count; a refused one leaves the earlier frames in place. A frame
    // that fails to load is left out, so FrameCount() can be lower than "frameCount".
    textures_.clear();
    for (int i = 0; i < count; ++i) {
        std::string path = prefix + std::to_string(i) + ".png";
        if (auto texture = engine::Assets::Texture(path))
            textures_.push_back(std::move(texture));
        else
            reader.Error("no screen frame " + path);
    }
}

void EmptyAppHandler::RemapReferences(const engine::CloneMap& map) {
    ChannelHandler::RemapReferences(map);
    screen_ = map.Remap(screen_);
    lines_ = map.Remap(lines_);
}

void EmptyAppHandler::Start() {
    RestartAnimation();
}

void EmptyAppHandler::OnDestroy() {
    StopAnimations();
    ChannelHandler::OnDestroy();
}

void EmptyAppHandler::RestartAnimation() {
    StopAnimations();
    if (!IsActiveAndEnabled()) return;
    // Shown at once, because the screen routine waits screenDelay_ before its first step.
    ShowFrame(currentTexture_);
    running_.screen = StartRoutine(AnimateScreenRoutine());
    running_.lines = StartRoutine(AnimateLinesRoutine());
}

void EmptyAppHandler::StopAnimations() {
    if (running_.screen) StopRoutine(running_.screen);
    if (running_.lines) StopRoutine(running_.lines);
    // Emptied handles make a second call do nothing.
    running_.screen = {};
    running_.lines = {};
}

void EmptyAppHandler::ClearHover() {
    isBeingHovered_ = false;
    HideBlueBorder();
}

// With frames loaded, index must be from 0 to FrameCount() - 1.
void EmptyAppHandler::ShowFrame(int index) {
    engine::Image* screen = screen_.Get();
    if (!screen || textures_.empty()) return;
    screen->SetTexture(textures_[static_cast<std::size_t>(index)]);
}

engine::Routine EmptyAppHandler::AnimateScreenRoutine() {
    co_await engine::WaitForSeconds(screenDelay_);
    while (true) {
        if (!textures_.empty()) {
            // With three frames the index runs 0, 1, 2, 0. The check above also keeps the
            // remainder from dividing by zero.
            currentTexture_ = (currentTexture_ + 1) % FrameCount();
            ShowFrame(currentTexture_);
        }
        co_await engine::WaitForSeconds(screenDelay_);
    }
}

// Each step moves the lines by the frame's duration times linesValue, in texture heights.
engine::Routine EmptyAppHandler::AnimateLinesRoutine() {
    co_await engine::WaitForSeconds(linesDelay_);
    while (true) {
        // Looked up again after every wait, since the image may be gone by then; the loop then
        // runs on without moving anything.
        if (engine::RawImage* lines = lines_.Get()) {
            // Only y changes, the rest is written back as read. fmod keeps the sign, so a negative
            // linesValue_ scrolls the other way, between 0 and -1.
            glm::vec4 uv = lines->UvRect();
            // Whole texture heights look the same: the offset stays small, so its steps keep their size.
            uv.y = std::fmod(uv.y + engine::Time::deltaTime() * linesValue_, 1.0f);
            lines->SetUvRect(uv);
        }
        co_await engine::WaitForSeconds(linesDelay_);
    }
}

}  // namespace quilby
