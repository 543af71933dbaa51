/*
 * Puts the translation of the stored id on the node's Text, once at Start and again at each
 * Refresh, with TextController choosing the words.
 */
#include "launcher/TranslatedText.h"

#include "engine/assets/PropertyReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Text.h"
#include "launcher/TextController.h"

namespace quilby {

void TranslatedText::ReadProperties(const engine::PropertyReader& reader) {
    id_ = reader.String("id", id_);
}

void TranslatedText::Start() {
    Refresh();
}

void TranslatedText::Refresh() {
    if (id_.empty()) return;
    // The Text is looked up afresh each time and not cached; a missing node or Text is logged.
    auto* text = GetNode() ? GetNode()->GetComponent<engine::Text>() : nullptr;
    if (!text) {
        engine::Log::Error("TranslatedText: the node " +
                           (GetNode() ? GetNode()->Path() : std::string("(none)")) + " has no Text for \"" +
                           id_ + "\"");
        return;
    }
    text->SetText(TextController::GetTranslation(id_));
}

}  // namespace quilby
