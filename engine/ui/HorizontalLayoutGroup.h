#pragma once

#include "engine/ui/LinearLayoutGroup.h"

namespace engine {

// Children in a row, first child at the left.
class HorizontalLayoutGroup : public ComponentOf<HorizontalLayoutGroup, LinearLayoutGroup> {
public:
    static constexpr const char* kTypeName = "HorizontalLayoutGroup";

protected:
    int MainAxis() const override { return 0; }
};

}  // namespace engine
