#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A selectable that runs onClick when it is tapped or clicked with the left button, or submitted with
// Return while selected.
class Button : public ComponentOf<Button, Selectable>, public PointerClickHandler, public SubmitHandler {
public:
    static constexpr const char* kTypeName = "Button";

    UiEvent<> onClick;

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit() override;

private:
    bool Press();
};

}  // namespace engine
