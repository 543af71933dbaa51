/*
 * Loads a canvas group's four settings from a property reader, passing each current value along as
 * the fallback.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/assets/PropertyReader.h"

namespace engine {

void CanvasGroup::ReadProperties(const PropertyReader& reader) {
    SetAlpha(reader.Float("alpha", alpha_));
    SetInteractable(reader.Bool("interactable", interactable_));
    SetBlocksRaycasts(reader.Bool("blocksRaycasts", blocksRaycasts_));
    SetIgnoreParentGroups(reader.Bool("ignoreParentGroups", ignoreParentGroups_));
}

}  // namespace engine
