#pragma once

#include "engine/core/Ref.h"

namespace engine {
class CloneMap;
class PropertyReader;
}  // namespace engine

namespace quilby {

class ArrowController;

// The grid's page arrows and the open channel's arrows, as the controllers that press them for the user
// (swipes, keys) find them in their layout properties: "leftArrow", "rightArrow", "leftChannelArrow" and
// "rightChannelArrow".
class NavigationArrows {
public:
    void Read(const engine::PropertyReader& reader);
    void Remap(const engine::CloneMap& map);
    void SetPageArrows(ArrowController* left, ArrowController* right);
    void SetChannelArrows(ArrowController* left, ArrowController* right);

    // The arrow that moves forward or back: the open channel's while a channel is open, else the grid's.
    ArrowController* For(bool forward) const;

private:
    engine::Ref<ArrowController> left_;
    engine::Ref<ArrowController> right_;
    engine::Ref<ArrowController> leftChannel_;
    engine::Ref<ArrowController> rightChannel_;
};

}  // namespace quilby
