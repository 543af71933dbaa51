#pragma once

#include "engine/core/Behaviour.h"

namespace quilby {

// Keeps its element spinning about the screen's normal.
class RotateScript : public engine::ComponentOf<RotateScript, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "RotateScript";

    // Degrees per second.
    float speed = 1;

    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Update() override;
};

}  // namespace quilby
