#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/platform/Platform.h"

namespace engine {
class RectTransform;
}  // namespace engine

namespace quilby {

// The pointer cursors drawn by the launcher: on a desktop the system cursor is hidden and the mouse
// cursor picture follows the mouse instead. The cursors shrink as the camera zooms in, so they keep
// their size on screen. cursorHolder and cursorTemplate are where the remotes' own cursors are made.
class InputController : public engine::ComponentOf<InputController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "InputController";
    static inline InputController* _instance = nullptr;

    // A desktop has a mouse to draw; a phone (also a simulated one) has fingers.
    static bool IsDesktop() { return engine::Platform::IsDesktop(); }

    // The configured colour of a remote's index, or a light random one beyond the list.
    static glm::vec4 GetCursorColor(int index);
    static void RefreshCursorSize();

    engine::RectTransform* MainCursor() const { return mainCursor_.Get(); }
    engine::Node* CursorHolder() const { return cursorHolder_.Get(); }
    engine::Node* CursorTemplate() const { return cursorTemplate_.Get(); }
    void SetMainCursor(engine::RectTransform* cursor);
    void SetIndexColors(std::vector<glm::vec4> colors) { indexColors_ = std::move(colors); }
    // The cursors' scale for the camera's size now.
    float CursorScale() const;

    void RemapReferences(const engine::CloneMap& map) override;
    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    static void ShowSystemCursor(bool shown);
    void ShowMainCursorOnDesktop();
    void FollowMouse();

    engine::Ref<engine::RectTransform> mainCursor_;
    engine::Ref<engine::Node> cursorHolder_;
    engine::Ref<engine::Node> cursorTemplate_;
    // Player colours: blue, red, green, yellow.
    std::vector<glm::vec4> indexColors_{
        {0.36f, 0.63f, 1.0f, 1}, {1.0f, 0.42f, 0.42f, 1}, {0.42f, 0.84f, 0.54f, 1}, {1.0f, 0.78f, 0.35f, 1}};
    float regularCursorScale_ = 1;
    float zoomedCursorScale_ = 0.1f;
};

}  // namespace quilby
