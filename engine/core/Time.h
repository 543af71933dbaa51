#pragma once

#include <cstdint>

namespace engine {

// The frame clock as behaviours read it. The engine's frame loop is its only writer.
class Time {
public:
    // Seconds between the start of the previous frame and this one.
    static float deltaTime() { return deltaTime_; }
    // Seconds since the engine started, at the start of this frame.
    static double time() { return time_; }
    static std::int64_t frameCount() { return frameCount_; }

    // Frames per second the loop aims for; 0 or less runs as fast as the platform allows.
    static int TargetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }
    static bool VSync() { return vsync_; }
    static void SetVSync(bool enabled) { vsync_ = enabled; }

    // For the frame loop: begins the next frame, delta seconds after the last.
    static void BeginFrame(double delta);
    static void Reset();

private:
    static inline float deltaTime_ = 0;
    static inline double time_ = 0;
    static inline std::int64_t frameCount_ = 0;
    static inline int targetFrameRate_ = 60;
    static inline bool vsync_ = false;
};

}  // namespace engine
