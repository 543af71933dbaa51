#pragma once

namespace engine {

// Which kind of device the program runs as. Android builds are phones; a desktop build is a phone only
// while a simulated phone is the installed phone bridge (`--simulate-phone`, or a test). The development
// environment is off unless a run turns it on (`--development`, or a test through SetDevelopment).
class Platform {
public:
    static bool IsPhone();
    static bool IsDesktop() { return !IsPhone(); }
    static bool IsDevelopment() { return development_; }
    static void SetDevelopment(bool development) { development_ = development; }

private:
    static inline bool development_ = false;
};

}  // namespace engine
