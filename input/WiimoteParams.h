#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "input/Wiimote.h"

namespace engine {
class RectTransform;
}  // namespace engine

namespace quilby {

class WiimoteController;

// One remote's state: it turns the remote's reports into pointer movement, clicks, pages and rumble.
// The main remote (index 0) drives the system pointer and its cursor is the launcher's main cursor;
// every other remote moves a cursor of its own.
class WiimoteParams {
public:
    // Takes the remote, makes its cursor, lights its index and rumbles it.
    static std::unique_ptr<WiimoteParams> Create(WiimoteController& owner, std::unique_ptr<Wiimote> wiimote,
                                                 int index);

    std::unique_ptr<Wiimote> wiimote;
    int index = 0;
    engine::Ref<engine::RectTransform> cursor;
    glm::vec2 lastScreenPosition{0, 0};
    bool isLeftClicking = false, isRightClicking = false, isPlusClicking = false, isMinusClicking = false,
         isHomeClicking = false;
    bool isNunchuckCalibrated = false;
    glm::vec2 defaultNunchuckValues{128, 128};
    bool isInfraredCalibrated = false;
    int defaultInfraredIndex = 1;
    bool canRumble = true;

    // Remote 0, while it is there.
    bool IsMain() const { return index == 0 && !wiimote->IsGone(); }

    void Refresh();
    void RetrieveWiimoteData();
    void UpdatePointer();
    void CheckClicks();
    void Rumble(float time);
    // Lets go of the buttons it holds down, releases the remote and drops an extra remote's cursor.
    void CleanUp();
    // The lights of an index: 1 to 4 one by one, then the pairs, then the threes, then all four.
    static std::uint8_t IndexLeds(int index);
    void SetIndexLeds();

    void SimulateLeftClick();
    void ReleaseLeftClick();
    void SimulateRightClick();
    void ReleaseRightClick();
    void SimulatePlusClick();
    void ReleasePlusClick();
    void SimulateMinusClick();
    void ReleaseMinusClick();
    void SimulateHomeClick();
    void ReleaseHomeClick();
    void SimulateArrowClick(bool higher);

private:
    explicit WiimoteParams(WiimoteController& owner) : owner_(&owner) {}
    void MakeCursor();
    void CalibrateNunchuck();
    void MoveThroughNunchuck();
    void CalibrateInfrared();
    void MoveThroughIR(glm::vec2 pointing);
    void MoveThroughButtons();
    void TurnCursor(float degrees);
    // An extra remote's cursor, moved by a world offset or placed at a world point.
    void MoveCursorBy(glm::vec2 world);
    void PlaceCursorAt(glm::vec3 world);
    glm::vec3 CursorWorldPosition() const;
    // Sets a button's flag and acts on its press and release, once each.
    static void Track(bool held, bool& flag, WiimoteParams& self, void (WiimoteParams::*press)(),
                      void (WiimoteParams::*release)());

    WiimoteController* owner_;
};

}  // namespace quilby
