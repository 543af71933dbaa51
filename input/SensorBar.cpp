/*
 * Turns the camera's dots into one pointing position. Two dots are matched to the previous pair
 * and their offset is stored; a single dot has its partner rebuilt from that offset. With no dots,
 * or one before any pair was seen, the bar counts as unseen, but the last dots and offset stay for
 * the next match.
 */
#include "input/SensorBar.h"

namespace quilby {

namespace {
glm::vec2 Turned(glm::vec2 camera) {
    return {SensorBar::kCameraWidth - camera.x, camera.y};
}
float Distance2(glm::vec2 a, glm::vec2 b) {
    glm::vec2 d = a - b;
    return glm::dot(d, d);
}
}  // namespace

void SensorBar::Update(std::span<const glm::vec2> cameraDots) {
    if (cameraDots.size() >= 2) {
        TakeBoth(Turned(cameraDots[0]), Turned(cameraDots[1]));
    } else if (cameraDots.size() == 1 && spread_) {
        PredictFrom(Turned(cameraDots[0]));
    } else {
        seen_ = false;
    }
}

// The pair keeps its identities: each dot is the one nearer to where that dot last was.
void SensorBar::TakeBoth(glm::vec2 a, glm::vec2 b) {
    // Compares the summed squared distances of both pairings. A tie keeps the given order, as does
    // a first pair, which has nothing to be matched to.
    const bool swapped = spread_ && Distance2(a, dots_[1]) + Distance2(b, dots_[0]) <
                                        Distance2(a, dots_[0]) + Distance2(b, dots_[1]);
    dots_ = swapped ? std::array<glm::vec2, 2>{b, a} : std::array<glm::vec2, 2>{a, b};
    spread_ = dots_[1] - dots_[0];
    seen_ = true;
}

void SensorBar::PredictFrom(glm::vec2 seen) {
    if (Distance2(seen, dots_[0]) <= Distance2(seen, dots_[1])) {
        dots_ = {seen, seen + *spread_};
    } else {
        // With dots last at (400, 300) and (600, 300), a lone dot at (590, 300) is nearer dot 1,
        // so dot 0 becomes (390, 300).
        dots_ = {seen - *spread_, seen};
    }
    seen_ = true;
}

glm::vec2 SensorBar::PointingPosition() const {
    if (!seen_) return {-1, -1};
    glm::vec2 middle = (dots_[0] + dots_[1]) * 0.5f;
    return {middle.x / kCameraWidth, middle.y / kCameraHeight};
}

void SensorBar::Forget() {
    dots_ = {glm::vec2(-1), glm::vec2(-1)};
    spread_.reset();
    seen_ = false;
}

}  // namespace quilby
