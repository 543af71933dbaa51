#pragma once

#include <SDL_keycode.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// A timed list of pointer, touch and key events, one per line:
//   T tap X Y | T down X Y [left|right] | T up X Y [left|right] | T move X Y
//   T touch ID down|move|up X Y | T key NAME | T text STRING | T screenshot FILE | T pick PATH|- | T quit
//   T wait PATH
// Times are seconds of the engine clock; positions are design units from the top-left; '#' starts a comment.
// A pick queues PATH (from the working folder when relative) as the answer of the next file picker or
// dialog, and "-" a cancel. A wait stops the script's own clock until the node at PATH (from the scene's
// root) is active; the engine gives up after kWaitLimitSeconds of its clock.
class InputScript {
public:
    struct Event {
        enum class Kind { Tap, Down, Up, Move, Touch, Key, Text, Screenshot, Pick, Quit, Wait };
        double time = 0;
        Kind kind = Kind::Move;
        glm::vec2 position{0};
        bool rightButton = false;
        long long touchId = 0;
        int touchPhase = 0;  // 0 down, 1 move, 2 up
        SDL_Keycode key = SDLK_UNKNOWN;
        std::string text;
        int line = 0;
    };

    class ParseError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Throws ParseError naming the line that does not parse.
    static InputScript Parse(const std::string& source, const std::string& name = "input");
    static InputScript Load(const std::filesystem::path& path);

    const std::vector<Event>& Events() const { return events_; }
    double EndTime() const { return events_.empty() ? 0 : events_.back().time; }

    static constexpr double kWaitLimitSeconds = 60;

    // The events due by the given time that have not been handed out yet, up to and with the first wait.
    std::vector<Event> TakeDue(double time);
    bool Finished() const { return next_ >= events_.size(); }

private:
    std::vector<Event> events_;
    size_t next_ = 0;
};

}  // namespace engine
