#pragma once

#include <array>
#include <optional>
#include <span>

#include <glm/glm.hpp>

namespace quilby {

// The sensor bar as the remote's camera sees it: two dots, kept apart by identity from frame to frame,
// with the one out of sight predicted from the other while a single dot is seen. Positions are camera
// pixels (0..1023 by 0..767) turned so that x grows as the remote points right and y as it points up:
// the camera sees the bar move the other way along x.
class SensorBar {
public:
    static constexpr float kCameraWidth = 1023;
    static constexpr float kCameraHeight = 767;

    // The dots the camera reports this frame, in its own pixels, untouched.
    void Update(std::span<const glm::vec2> cameraDots);
    // The middle of the bar from 0 to 1 on both axes, or (-1, -1) while it is not seen.
    glm::vec2 PointingPosition() const;
    // The two dots, each keeping its identity; the last ones seen while the bar is out of sight.
    const std::array<glm::vec2, 2>& ProbableDots() const { return dots_; }
    void Forget();

private:
    void TakeBoth(glm::vec2 a, glm::vec2 b);
    void PredictFrom(glm::vec2 seen);

    std::array<glm::vec2, 2> dots_{glm::vec2(-1), glm::vec2(-1)};
    // Dot 1 minus dot 0 when both were last seen together.
    std::optional<glm::vec2> spread_;
    bool seen_ = false;
};

}  // namespace quilby
