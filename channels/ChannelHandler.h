#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
class RectTransform;
class Sequence;
}  // namespace engine

namespace quilby {

// What every tile of the home grid has: the highlight border shown while the pointer (or a lifted
// channel) rests on it, and the hit area a lifted channel is tested against.
class ChannelHandler : public engine::Behaviour {
public:
    // Drawn under the tile's parts, at full size and alpha at once, stopping a running fade; the main Wii
    // Remote rumbles briefly.
    void ShowBlueBorder();
    // Drawn over the tile's parts while it shrinks a little and fades out over a second.
    void HideBlueBorder();
    // Whether a world point lies inside the hit area (its centre ± half its size on both axes).
    bool ButtonContainsPosition(glm::vec2 position) const;

    bool IsBeingHovered() const { return isBeingHovered_; }
    void SetBeingHovered(bool hovered) { isBeingHovered_ = hovered; }
    bool IsBorderFading() const { return blueBorderTween_ != nullptr; }
    engine::CanvasGroup* BlueBorder() const { return blueBorder_.Get(); }

    void RemapReferences(const engine::CloneMap& map) override;
    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    ChannelHandler() = default;
    ChannelHandler(const ChannelHandler& other);
    void OnDestroy() override;

    bool isBeingHovered_ = false;

private:
    void KillBorderTween();

    engine::Ref<engine::CanvasGroup> blueBorder_;
    engine::Ref<engine::RectTransform> buttonRectTransform_;
    std::shared_ptr<engine::Sequence> blueBorderTween_;
};

}  // namespace quilby
