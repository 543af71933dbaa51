#pragma once

#include "animations/Animation.h"

namespace quilby {

// Scrolls the layer's picture inside its rectangle, in the direction (offsetX, offsetY) at speedPerSecond.
// The picture repeats, so it tiles as it scrolls; stopping keeps the offset reached.
class ScrollAnimation : public EffectOf<ScrollAnimation, Animation> {
public:
    static constexpr const char* kTypeName = "ScrollAnimation";

    void VisitFields(FieldVisitor& visitor) override;

    void Pause() override { paused = true; }
    void Resume() override { paused = false; }

    float offsetX = 0;
    float offsetY = 0;
    float speedPerSecond = 0;
    // The document is paused; never stored.
    bool paused = false;

protected:
    // Only checks that every display object can scroll, so a layer that cannot is reported once.
    void StartEffect(const EffectHolders& holders) override;
    void UpdateEffect(const EffectHolders& holders) override;
};

}  // namespace quilby
