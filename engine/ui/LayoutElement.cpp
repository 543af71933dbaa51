/*
 * Fills the size overrides and the ignore flag from a property reader, passing each current value
 * as the fallback; on an untouched element the size fallbacks are -1, which means unset.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/assets/PropertyReader.h"

namespace engine {

void LayoutElement::ReadProperties(const PropertyReader& reader) {
    SetMinWidth(reader.Float("minWidth", min_.x));
    SetMinHeight(reader.Float("minHeight", min_.y));
    SetPreferredWidth(reader.Float("preferredWidth", preferred_.x));
    SetPreferredHeight(reader.Float("preferredHeight", preferred_.y));
    SetFlexibleWidth(reader.Float("flexibleWidth", flexible_.x));
    SetFlexibleHeight(reader.Float("flexibleHeight", flexible_.y));
    SetIgnoreLayout(reader.Bool("ignoreLayout", ignoreLayout_));
}

}  // namespace engine
