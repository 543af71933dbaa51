#pragma once

#include <memory>
#include <string>
#include <vector>

#include "channels/ChannelHandler.h"
#include "engine/core/FreshOnCopy.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Image;
class RawImage;
class Texture;
}  // namespace engine

namespace quilby {

// A free cell of the home grid: a small screen cycling through its frames under scrolling scan lines.
// The frames are the pictures framePrefix + 0 .. frameCount - 1 + ".png".
class EmptyAppHandler : public engine::ComponentOf<EmptyAppHandler, ChannelHandler> {
public:
    static constexpr const char* kTypeName = "EmptyAppHandler";

    // Stops both routines and starts them again from the current frame.
    void RestartAnimation();
    void StopAnimations();
    // The pointer or a lifted channel has left: not hovered, and the border fades.
    void ClearHover();

    int gridNumber = 0;
    int xPosition = 0;
    int yPosition = 0;

    int CurrentTexture() const { return currentTexture_; }
    int FrameCount() const { return static_cast<int>(textures_.size()); }
    float ScreenDelay() const { return screenDelay_; }
    float LinesDelay() const { return linesDelay_; }
    float LinesValue() const { return linesValue_; }
    engine::RawImage* Lines() const { return lines_.Get(); }

    void RemapReferences(const engine::CloneMap& map) override;
    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine AnimateScreenRoutine();
    engine::Routine AnimateLinesRoutine();
    void ShowFrame(int index);

    engine::Ref<engine::Image> screen_;
    engine::Ref<engine::RawImage> lines_;
    std::vector<std::shared_ptr<engine::Texture>> textures_;
    int currentTexture_ = 0;
    float screenDelay_ = 0.2f;
    float linesDelay_ = 0.1f;
    float linesValue_ = 0.01f;
    // The running routines; a copy of the tile starts with none.
    struct Running {
        engine::RoutineHandle screen;
        engine::RoutineHandle lines;
    };
    engine::FreshOnCopy<Running> running_;
};

}  // namespace quilby
