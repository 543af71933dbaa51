/*
 * Helpers that keep no state of their own: a hit test, the painting of a toggle, a yes/no
 * preference and a text clean-up. What they need beyond their arguments comes from the engine's
 * assets and preferences.
 */
#include "animations/StaticUtils.h"

#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace quilby {
namespace {

constexpr char kReplacement = 'z';

// NUL and "/" are the only characters the phone's and the desktop's file systems refuse.
bool ForbiddenInFileNames(char c) {
    return c == '\0' || c == '/';
}

bool ReservedInUrls(char c) {
    constexpr std::string_view kUrlCharacters = "&+$,/;:=?@";
    return kUrlCharacters.find(c) != std::string_view::npos;
}

}  // namespace

bool StaticUtils::IsBeingHovered(const engine::RectTransform* button, glm::vec2 pos) {
    if (!button) return false;
    const glm::vec2 centre(button->WorldPosition());
    // The absolute value lets a negative size work too. A 100 by 40 button centred on (200, 100)
    // takes x from 150 to 250 and y from 80 to 120.
    const glm::vec2 half = glm::abs(button->Size()) * 0.5f;
    const glm::vec2 offset = glm::abs(pos - centre);
    return offset.x <= half.x && offset.y <= half.y;
}

void StaticUtils::ChangeBooleanImage(const engine::Node* toggle, bool newBoolean) {
    const engine::Node* holder = toggle ? toggle->Find("ImageHolder") : nullptr;
    auto* color = holder ? holder->Find<engine::Image>("Color") : nullptr;
    auto* image = holder ? holder->Find<engine::RawImage>("Image") : nullptr;
    // Both images are found before either is changed, so an incomplete toggle is never half
    // painted. A null toggle ends here as well.
    if (!color || !image) {
        engine::Log::Error(
            "StaticUtils.ChangeBooleanImage: the toggle has no ImageHolder with Color and Image");
        return;
    }
    color->SetColor(newBoolean ? kTrueColor : kFalseColor);
    image->SetTexture(engine::Assets::Texture(newBoolean ? kCheckmarkTexture : kCrossTexture));
}

bool StaticUtils::GetSettingBoolean(std::string_view setting, int defaultValue) {
    // A stored number other than 1, such as 2 or -1, counts as false.
    return engine::Prefs::GetInt(setting, defaultValue) == 1;
}

std::string StaticUtils::SanitizeString(std::string_view text) {
    std::string safe(text);
    // Characters are replaced one for one, so the length stays, but different texts may become
    // equal: "a/b" and "a:b" both give "azb".
    for (char& c : safe) {
        if (ForbiddenInFileNames(c) || ReservedInUrls(c)) c = kReplacement;
    }
    return safe;
}

}  // namespace quilby
