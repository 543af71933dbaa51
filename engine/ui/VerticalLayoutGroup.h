#pragma once

#include "engine/ui/LinearLayoutGroup.h"

namespace engine {

// Children in a column, first child at the top.
class VerticalLayoutGroup : public ComponentOf<VerticalLayoutGroup, LinearLayoutGroup> {
public:
    static constexpr const char* kTypeName = "VerticalLayoutGroup";

protected:
    int MainAxis() const override { return 1; }
};

}  // namespace engine
