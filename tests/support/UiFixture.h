#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Node.h"
#include "engine/platform/Input.h"
#include "engine/ui/Image.h"
#include "support/EngineFixture.h"

namespace testsupport {

// The engine fixture with touches, keys and typed text, in design units from the top-left (the centre of
// the default 1080 x 1920 screen is (540, 960)).
class UiFixture : public EngineFixture {
protected:
    static glm::vec2 Centre() { return {540, 960}; }
    // A design position from the top-left for a point given from the canvas centre, y up.
    static glm::vec2 FromCentre(glm::vec2 offset) { return Centre() + glm::vec2(offset.x, -offset.y); }

    // An image rectangle under parent at an offset from its centre.
    static engine::Node* MakeImage(engine::Node* parent, const char* name, glm::vec2 size,
                                   glm::vec2 position = {0, 0}) {
        engine::Node* node = MakeRect(parent, name, size, position);
        node->AddComponent<engine::Image>();
        return node;
    }

    void Touch(long long id, engine::Touch::Phase phase, glm::vec2 at) {
        engine::Input::InjectTouch(id, phase, At(at.x, at.y));
    }
    void PressKey(SDL_Keycode key) {
        engine::Input::InjectKey(key, true);
        Step();
        engine::Input::InjectKey(key, false);
        Step();
    }
    void TypeText(const std::string& text) {
        engine::Input::InjectText(text);
        Step();
    }
};

}  // namespace testsupport
