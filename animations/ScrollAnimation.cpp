#include "animations/ScrollAnimation.h"

#include "animations/EffectHolder.h"
#include "animations/OptionOf.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/RawImage.h"

namespace quilby {

void ScrollAnimation::StartEffect(const EffectHolders& holders) {
    for (const auto& holder : holders) HolderRawImage(holder);
}

void ScrollAnimation::UpdateEffect(const EffectHolders& holders) {
    if (paused) return;
    const float step = engine::Time::deltaTime() * speedPerSecond;
    for (const auto& holder : holders) {
        // Display objects that went away or cannot scroll were reported when the effect started.
        engine::Node* node = holder.Get();
        engine::RawImage* image = node ? node->GetComponent<engine::RawImage>() : nullptr;
        if (!image) continue;
        glm::vec4 rect = image->UvRect();
        rect.x += step * offsetX;
        rect.y += step * offsetY;
        image->SetUvRect(rect);
    }
}

OptionList ScrollAnimation::GetOptions() {
    OptionList options = Animation::GetOptions();
    options.push_back(FieldOption("editor.title.scrollx", offsetX));
    options.push_back(FieldOption("editor.title.scrolly", offsetY));
    options.push_back(FieldOption("editor.title.scrollspeed", speedPerSecond));
    return options;
}

}  // namespace quilby
