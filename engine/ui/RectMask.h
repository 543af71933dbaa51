#pragma once

#include "engine/core/Component.h"

namespace engine {

// Clips what its node's children draw (and where they can be hit) to its node's rectangle.
class RectMask : public ComponentOf<RectMask> {
public:
    static constexpr const char* kTypeName = "RectMask";

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    void ReadProperties(const PropertyReader& reader) override;

private:
    bool enabled_ = true;
};

}  // namespace engine
