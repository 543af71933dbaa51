/*
 * Turns one remote's state into pointer movement and clicks. Refresh first empties the pending
 * reports, then picks one way to move: the Nunchuk's stick, else the camera, else the D-pad; last
 * it compares the buttons with their earlier state. The main remote moves the system pointer,
 * while the others move cursors of their own in the scene. Calibration of the stick or the camera
 * is dropped when another way takes over and is taken anew on return.
 */
#include "input/WiimoteParams.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SystemPointer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "input/WiimoteController.h"
#include "input/WiimoteReport.h"
#include "launcher/AppController.h"
#include "launcher/ArrowController.h"
#include "launcher/CameraController.h"
#include "launcher/HsvColor.h"
#include "launcher/InputController.h"

namespace quilby {

namespace B = WiimoteReport;

namespace {

glm::ivec2 WholePixels(glm::vec2 position) {
    return {static_cast<int>(std::lround(position.x)), static_cast<int>(std::lround(position.y))};
}

// Counter-clockwise from a to b, in degrees.
float SignedAngle(glm::vec2 a, glm::vec2 b) {
    return glm::degrees(std::atan2(a.x * b.y - a.y * b.x, glm::dot(a, b)));
}

glm::vec3 ToParent(const engine::RectTransform& rect, glm::vec3 world) {
    engine::Node* parent = rect.GetNode()->Parent();
    engine::RectTransform* parentRect = parent ? engine::RectTransform::Of(parent) : nullptr;
    // Without a parent that has a RectTransform, the world position is used as it is.
    glm::mat4 toParent = parentRect ? glm::inverse(parentRect->WorldMatrix()) : glm::mat4(1);
    return glm::vec3(toParent * glm::vec4(world, 1));
}

}  // namespace

std::unique_ptr<WiimoteParams> WiimoteParams::Create(WiimoteController& owner,
                                                     std::unique_ptr<Wiimote> wiimote, int index) {
    std::unique_ptr<WiimoteParams> params(new WiimoteParams(owner));
    params->wiimote = std::move(wiimote);
    params->index = index;
    // Needs the index, which decides whether the shared cursor is used or a copy is made.
    params->MakeCursor();
    return params;
}

void WiimoteParams::MakeCursor() {
    InputController* input = InputController::_instance;
    // The cursor then stays null, and the methods that turn or place it do nothing.
    if (!input) return;
    if (index == 0) {
        // Borrowed from the input controller, so CleanUp only lets go of it. Other remotes own the
        // copy made below, and CleanUp destroys that.
        cursor = input->MainCursor();
        return;
    }
    engine::Node* holder = input->CursorHolder();
    engine::Node* original = input->CursorTemplate();
    if (!holder || !original) {
        engine::Log::Warning("WiimoteParams.Create: the input controller has no cursor template to copy");
        return;
    }
    engine::Node* copy = engine::Instantiate(*original, holder);
    copy->SetName("WiimoteCursor_" + std::to_string(index + 1));
    copy->SetActive(true);
    copy->SetAsFirstSibling();
    glm::vec4 color = InputController::GetCursorColor(index);
    if (auto* image = copy->Find<engine::Image>("Color")) image->SetColor(color);
    if (auto* text = copy->Find<engine::Text>("Text")) {
        // The number takes the hue and value of the cursor's colour at full saturation.
        glm::vec3 hsv = HsvColor::ToHsv(color);
        text->SetText(std::to_string(index + 1));
        text->SetColor(HsvColor::FromHsv(hsv.x, 1, hsv.z));
    }
    cursor = engine::RectTransform::Of(copy);
    PlaceCursorAt({0, 0, 0});
    if (cursor) cursor->SetLocalScale(glm::vec3(input->CursorScale(), input->CursorScale(), 1));
}

std::uint8_t WiimoteParams::IndexLeds(int index) {
    // The first four remotes light one lamp each and later ones a combination: index 4 gives
    // 0b0011, lamps 1 and 2. A negative index, or one from 13 on, lights all four.
    static constexpr std::uint8_t kLights[] = {0b0001, 0b0010, 0b0100, 0b1000, 0b0011, 0b0101, 0b1001,
                                               0b0110, 0b1010, 0b1100, 0b0111, 0b1011, 0b1110};
    if (index < 0 || index >= static_cast<int>(std::size(kLights))) return 0b1111;
    return kLights[index];
}

void WiimoteParams::SetIndexLeds() {
    wiimote->SetLeds(IndexLeds(index));
}

void WiimoteParams::Refresh() {
    RetrieveWiimoteData();
    UpdatePointer();
    CheckClicks();
}

void WiimoteParams::RetrieveWiimoteData() {
    // Reads until nothing is left, so that the frame works with the newest state and old reports
    // do not pile up. A remote that is gone gives 0 at once.
    while (wiimote->ReadPendingReport() > 0) {
    }
}

void WiimoteParams::UpdatePointer() {
    if (wiimote->CurrentExtension() == Wiimote::Extension::Nunchuk) {
        CalibrateNunchuck();
        MoveThroughNunchuck();
        isInfraredCalibrated = false;
        return;
    }
    isNunchuckCalibrated = false;
    glm::vec2 pointing = wiimote->PointingPosition();
    // An unseen bar gives -1 on both axes. A predicted dot can lie outside the camera's view and
    // pull one axis of a seen bar below 0, so one axis at or above 0 is enough.
    if (pointing.x >= 0 || pointing.y >= 0) {
        CalibrateInfrared();
        MoveThroughIR(pointing);
    } else {
        MoveThroughButtons();
        isInfraredCalibrated = false;
    }
}

void WiimoteParams::CalibrateNunchuck() {
    if (isNunchuckCalibrated) return;
    glm::ivec2 stick = wiimote->NunchukStick();
    engine::Log::Info("Calibrating! " + std::to_string(stick.x) + " || " + std::to_string(stick.y));
    // Whatever the stick reads now becomes its centre, so it should be at rest at this moment. A
    // reading of 0 on either axis is not accepted, and the next frame tries again.
    defaultNunchuckValues = glm::vec2(stick);
    isNunchuckCalibrated = stick.x != 0 && stick.y != 0;
}

void WiimoteParams::MoveThroughNunchuck() {
    if (!isNunchuckCalibrated) return;
    TurnCursor(0);
    glm::vec2 d = glm::vec2(wiimote->NunchukStick()) - defaultNunchuckValues;
    if (d.x == 0 && d.y == 0) return;
    if (IsMain()) {
        engine::SystemPointer& pointer = owner_->Pointer();
        // The stick's y grows upwards and the system pointer's downwards. An extra cursor moves in
        // world space, which also grows upwards, so its step is not turned round.
        glm::vec2 step{d.x, -d.y};
        // Rounding to whole pixels swallows small deflections: at the initial factor of 0.035, a
        // stick 14 off centre asks for 0.49 pixels and does not move the pointer, while 15 asks
        // for 0.525 and moves it by one.
        pointer.MoveTo(WholePixels(glm::vec2(pointer.Position()) + owner_->nunchuckFactorMain * step));
    } else {
        MoveCursorBy(owner_->nunchuckFactorExtra * d);
    }
}

// Held sideways, the D-pad's up and down move along x, its left and right along y.
void WiimoteParams::MoveThroughButtons() {
    TurnCursor(0);
    const bool main = IsMain();
    const float a = main ? owner_->arrowsFactorMain : owner_->arrowsFactorExtra;
    const bool up = wiimote->Held(B::kUp), down = wiimote->Held(B::kDown);
    const bool left = wiimote->Held(B::kLeft), right = wiimote->Held(B::kRight);
    if (!up && !down && !left && !right) return;
    // The step is taken once a frame, and opposite directions held together cancel out. With the
    // main remote's initial factor of 3, down moves the pointer 3 pixels to the right, and right
    // moves it 3 pixels up.
    glm::vec2 step{(up ? -a : 0) + (down ? a : 0), 0};
    // The system pointer's y grows downwards, the world's upwards.
    const float sign = main ? 1.0f : -1.0f;
    step.y = sign * ((left ? a : 0) + (right ? -a : 0));
    if (main) {
        engine::SystemPointer& pointer = owner_->Pointer();
        pointer.MoveTo(WholePixels(glm::vec2(pointer.Position()) + step));
    } else {
        MoveCursorBy(step);
    }
}

void WiimoteParams::CalibrateInfrared() {
    if (isInfraredCalibrated) return;
    const auto& dots = wiimote->ProbableSensorBarDots();
    // Equal dots do not tell left from right, so the choice waits for a later frame.
    if (dots[0] == dots[1]) return;
    isInfraredCalibrated = true;
    // The dot further right becomes the reference, which takes the remote to be upright at this
    // moment. Since the dots keep their identities, the choice still holds when the remote is
    // rolled over later.
    defaultInfraredIndex = dots[1].x > dots[0].x ? 1 : 0;
}

void WiimoteParams::MoveThroughIR(glm::vec2 pointing) {
    const float s = owner_->stabilizationFactor;
    if (IsMain()) {
        engine::SystemPointer& pointer = owner_->Pointer();
        glm::vec2 size(pointer.DisplaySize());
        glm::vec2 target = size * pointing;
        glm::vec2 current(pointer.Position());
        // Covers one part in s of the remaining way each frame, which smooths a shaking hand. With
        // s at 2, a pointer at x 100 with its target at 960 goes to 530, then 745. The target's y
        // is flipped because pointing grows upwards and the pointer's y downwards.
        glm::vec2 next = current + glm::vec2(target.x - current.x, size.y - target.y - current.y) / s;
        pointer.MoveTo(WholePixels(next));
    } else {
        // An extra remote's cursor is drawn in the launcher's window, so its pixels are the window's.
        glm::vec2 size = engine::Screen::Size();
        glm::vec2 target = size * pointing;
        glm::vec2 current = lastScreenPosition;
        glm::vec2 next = current + glm::vec2(target.x - current.x, size.y - target.y - current.y) / s;
        // Kept unrounded and apart from the cursor's own transform, so that the next frame's
        // smoothing goes on from the exact value.
        lastScreenPosition = next;
        const float m = owner_->extraControllerMultiplier;
        glm::vec2 screen{next.x * m - size.x / 2, (size.y - next.y) * m - size.y / 2};
        if (CameraController::_instance) PlaceCursorAt(CameraController::GetWorldPosition(screen));
    }
    const auto& dots = wiimote->ProbableSensorBarDots();
    glm::vec2 reference = dots[static_cast<std::size_t>(defaultInfraredIndex)];
    glm::vec2 other = dots[static_cast<std::size_t>(1 - defaultInfraredIndex)];
    // Equal dots have no direction, and normalizing a zero vector would give an unusable angle.
    if (reference == other) return;
    // With the bar level, the other dot lies left of the reference: v is (-1, 0), its quarter turn
    // is (0, 1), and the angle is 0. With the other dot straight below, v is (0, -1), the quarter
    // turn is (-1, 0) at 90 degrees, and the cursor turns by -90.
    glm::vec2 v = glm::normalize(other - reference);
    TurnCursor(-SignedAngle({0, 1}, {v.y, -v.x}));
}

void WiimoteParams::TurnCursor(float degrees) {
    if (engine::RectTransform* rect = cursor.Get()) rect->SetLocalEulerAngles({0, 0, degrees});
}

glm::vec3 WiimoteParams::CursorWorldPosition() const {
    engine::RectTransform* rect = cursor.Get();
    return rect ? rect->WorldPosition() : glm::vec3(0);
}

void WiimoteParams::MoveCursorBy(glm::vec2 world) {
    PlaceCursorAt(CursorWorldPosition() + glm::vec3(world, 0));
}

void WiimoteParams::PlaceCursorAt(glm::vec3 world) {
    engine::RectTransform* rect = cursor.Get();
    if (!rect) return;
    glm::vec3 local = ToParent(*rect, {world.x, world.y, 0});
    // Only x and y follow the given position; the cursor keeps its own depth under its parent.
    rect->SetLocalPosition({local.x, local.y, rect->LocalPosition().z});
}

void WiimoteParams::Track(bool held, bool& flag, WiimoteParams& self, void (WiimoteParams::*press)(),
                          void (WiimoteParams::*release)()) {
    // Nothing happens while the state stays the same, so a button held over many frames gives one
    // press and, when let go, one release.
    if (held == flag) return;
    flag = held;
    (self.*(held ? press : release))();
}

void WiimoteParams::CheckClicks() {
    // Either button holds the click, so changing from A to 2 without a gap does not release it.
    const bool two = wiimote->Held(B::kA) || wiimote->Held(B::kTwo);
    const bool one = wiimote->Held(B::kB) || wiimote->Held(B::kOne);
    // Only the first remote clicks, as there is one system pointer; plus, minus and home below
    // work on each remote.
    if (index == 0) {
        Track(two, isLeftClicking, *this, &WiimoteParams::SimulateLeftClick,
              &WiimoteParams::ReleaseLeftClick);
        Track(one, isRightClicking, *this, &WiimoteParams::SimulateRightClick,
              &WiimoteParams::ReleaseRightClick);
    }
    Track(wiimote->Held(B::kPlus), isPlusClicking, *this, &WiimoteParams::SimulatePlusClick,
          &WiimoteParams::ReleasePlusClick);
    Track(wiimote->Held(B::kMinus), isMinusClicking, *this, &WiimoteParams::SimulateMinusClick,
          &WiimoteParams::ReleaseMinusClick);
    Track(wiimote->Held(B::kHome), isHomeClicking, *this, &WiimoteParams::SimulateHomeClick,
          &WiimoteParams::ReleaseHomeClick);
}

void WiimoteParams::SimulateLeftClick() {
    owner_->Pointer().SetButton(engine::MouseButton::Left, true);
}
void WiimoteParams::ReleaseLeftClick() {
    owner_->Pointer().SetButton(engine::MouseButton::Left, false);
}
void WiimoteParams::SimulateRightClick() {
    owner_->Pointer().SetButton(engine::MouseButton::Right, true);
}
void WiimoteParams::ReleaseRightClick() {
    owner_->Pointer().SetButton(engine::MouseButton::Right, false);
}
void WiimoteParams::SimulatePlusClick() {
    SimulateArrowClick(true);
}
void WiimoteParams::ReleasePlusClick() {}
void WiimoteParams::SimulateMinusClick() {
    SimulateArrowClick(false);
}
void WiimoteParams::ReleaseMinusClick() {}
void WiimoteParams::SimulateHomeClick() {
    // Checked first because calling an empty std::function throws.
    if (WiimoteController::homePressed) WiimoteController::homePressed();
}
void WiimoteParams::ReleaseHomeClick() {}

void WiimoteParams::SimulateArrowClick(bool higher) {
    // Outside the main menu, plus and minus do nothing.
    if (!AppController::IsInMainMenu()) return;
    if (ArrowController* arrow = owner_->ArrowFor(higher)) arrow->ClickedArrow();
}

void WiimoteParams::Rumble(float time) {
    // A request made during a rumble or the pause after it is dropped, not queued. RumbleRoutine
    // sets the flag again at its end.
    if (!canRumble) return;
    canRumble = false;
    owner_->StartRumble(index, time);
}

void WiimoteParams::CleanUp() {
    // A mouse button still held has to be let go here, since no later refresh of this remote would
    // do it and the system would go on seeing it pressed.
    if (index == 0 && (isLeftClicking || isRightClicking)) {
        if (isLeftClicking) ReleaseLeftClick();
        if (isRightClicking) ReleaseRightClick();
        isLeftClicking = isRightClicking = false;
    }
    wiimote->Release();
    if (index != 0) {
        if (engine::RectTransform* rect = cursor.Get()) engine::Destroy(rect->GetNode());
    }
    cursor = nullptr;
}

}  // namespace quilby
