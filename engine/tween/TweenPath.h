#pragma once

#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

// Linear joins the points with straight lines; CatmullRom passes a smooth curve through them;
// CubicBezier reads the waypoints as triples: the waypoint, its IN control point, its OUT control point.
enum class PathType { Linear = 0, CatmullRom = 1, CubicBezier = 2 };

// A path from a start point through waypoints, walked by distance along it. Every segment is kept as a
// cubic Bezier; a table of lengths sampled along each segment turns a distance into a curve parameter.
class TweenPath {
public:
    static bool AcceptsWaypointCount(PathType type, size_t count);

    // The waypoint count must be accepted (a CubicBezier path ignores a last incomplete triple);
    // samplesPerSegment below 1 counts as 1.
    TweenPath(PathType type, glm::vec3 start, const std::vector<glm::vec3>& waypoints, int samplesPerSegment);

    float Length() const { return lengths_.back(); }
    int SegmentCount() const { return static_cast<int>(segments_.size()); }
    glm::vec3 Start() const { return start_; }
    glm::vec3 End() const;
    // The point distance along the path, clamped to its ends.
    glm::vec3 PointAtDistance(float distance) const;

private:
    struct Segment {
        glm::vec3 p0, p1, p2, p3;
        glm::vec3 At(float u) const;
    };

    void BuildLinear(const std::vector<glm::vec3>& points);
    void BuildCatmullRom(const std::vector<glm::vec3>& points);
    void BuildCubicBezier(const std::vector<glm::vec3>& waypoints);
    void BuildLengthTable();

    glm::vec3 start_;
    int samples_;
    std::vector<Segment> segments_;
    // Distance from the start at every sample: samples_ per segment, plus the start.
    std::vector<float> lengths_;
};

}  // namespace engine
