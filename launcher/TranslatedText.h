#pragma once

#include <string>
#include <utility>

#include "engine/core/Behaviour.h"

namespace quilby {

// Marks the Text on its node as the translation of a fixed id: the text is set before the node's first
// frame and again whenever the language changes.
class TranslatedText : public engine::ComponentOf<TranslatedText, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "TranslatedText";

    const std::string& Id() const { return id_; }
    // A new id takes effect at the next Refresh.
    void SetId(std::string id) { id_ = std::move(id); }
    // The node's Text shows the translation of the id; nothing happens while the id is empty.
    void Refresh();

    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Start() override;

private:
    std::string id_;
};

}  // namespace quilby
