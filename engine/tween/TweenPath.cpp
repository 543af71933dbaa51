/*
 * Turns waypoints into cubic Bezier segments and finds the point at a given distance along them.
 * The constructor first builds the segments for the chosen type and then measures them, as the
 * length table is sampled from the finished segments. PointAtDistance searches that table, and the
 * index it finds gives both the segment and the parameter inside it.
 */
#include "engine/tween/TweenPath.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace engine {

// Zero waypoints pass for every type; for a cubic Bezier 6 pass and 7 do not.
bool TweenPath::AcceptsWaypointCount(PathType type, size_t count) {
    return type != PathType::CubicBezier || count % 3 == 0;
}

TweenPath::TweenPath(PathType type, glm::vec3 start, const std::vector<glm::vec3>& waypoints,
                     int samplesPerSegment)
    : start_(start), samples_(std::max(samplesPerSegment, 1)) {
    std::vector<glm::vec3> points;
    points.reserve(waypoints.size() + 1);
    // With the start always in the list it is never empty, so points.size() - 1 in BuildCatmullRom
    // cannot wrap around.
    points.push_back(start);
    points.insert(points.end(), waypoints.begin(), waypoints.end());
    switch (type) {
        case PathType::Linear:
            BuildLinear(points);
            break;
        case PathType::CatmullRom:
            BuildCatmullRom(points);
            break;
        case PathType::CubicBezier:
            // Takes the waypoints without the start, which would shift every triple by one.
            BuildCubicBezier(waypoints);
            break;
    }
    BuildLengthTable();
}

glm::vec3 TweenPath::End() const {
    return segments_.empty() ? start_ : segments_.back().p3;
}

glm::vec3 TweenPath::PointAtDistance(float distance) const {
    if (segments_.empty()) return start_;
    if (distance <= 0) return start_;
    if (distance >= Length()) return End();
    // The first sample at or beyond the distance; the point lies between it and the one before.
    const auto after = std::lower_bound(lengths_.begin() + 1, lengths_.end(), distance);
    // The search begins at the second entry, so stepping back one sample never goes below zero.
    const size_t sample = static_cast<size_t>(after - lengths_.begin()) - 1;
    const float span = lengths_[sample + 1] - lengths_[sample];
    const float within = span > 0 ? (distance - lengths_[sample]) / span : 0;
    const size_t perSegment = static_cast<size_t>(samples_);
    const size_t segment = sample / perSegment;
    // With 10 samples per segment, sample 23 and within 0.5 give segment 2 and u = (3 + 0.5) / 10
    // = 0.35.
    const float u = (static_cast<float>(sample % perSegment) + within) / static_cast<float>(samples_);
    return segments_[segment].At(u);
}

glm::vec3 TweenPath::Segment::At(float u) const {
    const float v = 1 - u;
    return v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
}

void TweenPath::BuildLinear(const std::vector<glm::vec3>& points) {
    // Control points at thirds make the Bezier a straight line walked at an even pace.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const glm::vec3 a = points[i];
        const glm::vec3 b = points[i + 1];
        segments_.push_back({a, a + (b - a) / 3.f, a + (b - a) * (2.f / 3.f), b});
    }
}

void TweenPath::BuildCatmullRom(const std::vector<glm::vec3>& points) {
    // The ends are mirrored so the curve leaves the first point and reaches the last one along the path.
    const size_t last = points.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        const glm::vec3 p1 = points[i];
        const glm::vec3 p2 = points[i + 1];
        // For a lone pair 0 and 3 the mirrored neighbours are -3 and 6, which puts the control
        // points at 1 and 2: a straight, even line.
        const glm::vec3 p0 = i > 0 ? points[i - 1] : 2.f * p1 - p2;
        const glm::vec3 p3 = i + 2 <= last ? points[i + 2] : 2.f * p2 - p1;
        segments_.push_back({p1, p1 + (p2 - p0) / 6.f, p2 - (p3 - p1) / 6.f, p2});
    }
}

void TweenPath::BuildCubicBezier(const std::vector<glm::vec3>& waypoints) {
    // Each triple is a waypoint, the control point leaving the previous point, the one reaching the waypoint.
    glm::vec3 previous = start_;
    for (size_t i = 0; i + 2 < waypoints.size(); i += 3) {
        const glm::vec3 waypoint = waypoints[i];
        segments_.push_back({previous, waypoints[i + 1], waypoints[i + 2], waypoint});
        previous = waypoint;
    }
}

void TweenPath::BuildLengthTable() {
    lengths_.reserve(segments_.size() * static_cast<size_t>(samples_) + 1);
    // The leading zero keeps Length() valid, at 0, for a path without segments.
    lengths_.push_back(0);
    for (const Segment& segment : segments_) {
        glm::vec3 previous = segment.p0;
        // Starts at 1 because a segment's first point is already covered by the entry before it.
        for (int k = 1; k <= samples_; ++k) {
            const glm::vec3 point = segment.At(static_cast<float>(k) / static_cast<float>(samples_));
            // Sums straight chords, so a curve measures slightly short; more samples bring it
            // closer.
            lengths_.push_back(lengths_.back() + glm::distance(previous, point));
            previous = point;
        }
    }
}

}  // namespace engine
