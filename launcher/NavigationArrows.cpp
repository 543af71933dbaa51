/*
 * Keeps the four arrows that lead to the next or previous page or channel, and picks the one that
 * fits what is open.
 */
#include "launcher/NavigationArrows.h"

#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "launcher/ArrowController.h"

namespace quilby {

void NavigationArrows::Read(const engine::PropertyReader& reader) {
    const auto read = [&reader](const char* key, engine::Ref<ArrowController>& arrow) {
        // A key the layout lacks leaves the arrow as it was, so arrows set from code survive.
        if (reader.Has(key)) arrow = reader.ComponentRef<ArrowController>(key);
    };
    read("leftArrow", left_);
    read("rightArrow", right_);
    read("leftChannelArrow", leftChannel_);
    read("rightChannelArrow", rightChannel_);
}

void NavigationArrows::Remap(const engine::CloneMap& map) {
    // After a clone, the references must go through the map to point at the copy's arrows.
    left_ = map.Remap(left_);
    right_ = map.Remap(right_);
    leftChannel_ = map.Remap(leftChannel_);
    rightChannel_ = map.Remap(rightChannel_);
}

void NavigationArrows::SetPageArrows(ArrowController* left, ArrowController* right) {
    left_ = left;
    right_ = right;
}

void NavigationArrows::SetChannelArrows(ArrowController* left, ArrowController* right) {
    leftChannel_ = left;
    rightChannel_ = right;
}

ArrowController* NavigationArrows::For(bool forward) const {
    // Asked anew on each call, so opening a channel switches the pair at once: For(true) goes from
    // right_ to rightChannel_. The result can be null, which callers must check.
    const auto& arrow = ArrowController::IsChannelOpen() ? (forward ? rightChannel_ : leftChannel_)
                                                         : (forward ? right_ : left_);
    return arrow.Get();
}

}  // namespace quilby
