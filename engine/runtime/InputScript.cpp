/*
 * Turns the text of an input script into events in time order and hands them out as a clock
 * reaches them. Load reads the file and passes its text to Parse, which strips comments and gives
 * each remaining line to ParseLine. A line that does not fit throws ParseError, so a half-read
 * script is never returned. The engine then calls TakeDue in each frame that is not held by a
 * wait, and next_ keeps the place between calls.
 */
#include "engine/runtime/InputScript.h"

#include <SDL.h>

#include <algorithm>
#include <sstream>

#include "engine/core/FileContents.h"

namespace engine {
namespace {

[[noreturn]] void Fail(const std::string& name, int line, const std::string& why) {
    throw InputScript::ParseError(name + " line " + std::to_string(line) + ": " + why);
}

glm::vec2 ReadPosition(std::istringstream& in, const std::string& name, int line) {
    glm::vec2 position;
    if (!(in >> position.x >> position.y)) Fail(name, line, "expected X Y");
    return position;
}

// Skips the blanks before the argument but keeps those inside it, so "text a b" yields "a b". With
// nothing left it returns an empty string, which callers turn into an error.
std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in >> std::ws, rest);
    return rest;
}

InputScript::Event ParseLine(const std::string& text, const std::string& name, int line) {
    std::istringstream in(text);
    InputScript::Event event;
    event.line = line;
    std::string verb;
    if (!(in >> event.time)) Fail(name, line, "expected a time in seconds");
    if (event.time < 0) Fail(name, line, "times cannot be negative");
    if (!(in >> verb)) Fail(name, line, "expected an event after the time");
    using Kind = InputScript::Event::Kind;
    if (verb == "tap" || verb == "down" || verb == "up" || verb == "move") {
        event.kind = verb == "tap"    ? Kind::Tap
                     : verb == "down" ? Kind::Down
                     : verb == "up"   ? Kind::Up
                                      : Kind::Move;
        event.position = ReadPosition(in, name, line);
        std::string button;
        // The button is optional and defaults to left. A tap or move does not read one, so a word
        // after its position fails as unexpected below.
        if ((event.kind == Kind::Down || event.kind == Kind::Up) && in >> button) {
            if (button != "left" && button != "right")
                Fail(name, line, "the button is left or right, not " + button);
            event.rightButton = button == "right";
        }
    } else if (verb == "touch") {
        event.kind = Kind::Touch;
        std::string phase;
        if (!(in >> event.touchId >> phase)) Fail(name, line, "expected touch ID down|move|up X Y");
        if (phase == "down")
            event.touchPhase = 0;
        else if (phase == "move")
            event.touchPhase = 1;
        else if (phase == "up")
            event.touchPhase = 2;
        else
            Fail(name, line, "a touch is down, move or up, not " + phase);
        event.position = ReadPosition(in, name, line);
    } else if (verb == "key") {
        event.kind = Kind::Key;
        std::string key = Rest(in);
        event.key = SDL_GetKeyFromName(key.c_str());
        if (event.key == SDLK_UNKNOWN) Fail(name, line, "unknown key " + key);
    } else if (verb == "text" || verb == "screenshot" || verb == "pick" || verb == "wait") {
        event.kind = verb == "text"         ? Kind::Text
                     : verb == "screenshot" ? Kind::Screenshot
                     : verb == "pick"       ? Kind::Pick
                                            : Kind::Wait;
        event.text = Rest(in);
        if (event.text.empty()) Fail(name, line, verb + " needs an argument");
        // Rest has taken the whole line, so there is nothing extra to look for.
        return event;
    } else if (verb == "quit") {
        event.kind = Kind::Quit;
    } else {
        Fail(name, line, "unknown event " + verb);
    }
    if (std::string extra; in >> extra) Fail(name, line, "unexpected " + extra);
    return event;
}

}  // namespace

InputScript InputScript::Parse(const std::string& source, const std::string& name) {
    InputScript script;
    std::istringstream lines(source);
    std::string text;
    int line = 0;
    while (std::getline(lines, text)) {
        // Blank and comment lines count too, so the number in an error matches the file.
        ++line;
        if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        script.events_.push_back(ParseLine(text, name, line));
    }
    // TakeDue stops at the first event not yet due, so it needs time order. The sort is stable: a
    // down and an up both at 1.5 stay in the order written.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    return script;
}

InputScript InputScript::Load(const std::filesystem::path& path) {
    const auto text = ReadWholeFile(path);
    if (!text) throw ParseError("cannot read the input script " + path.string());
    return Parse(*text, path.filename().string());
}

std::vector<InputScript::Event> InputScript::TakeDue(double time) {
    std::vector<Event> due;
    // The same tolerance as routine waits: a stepped clock's sums fall a hair short.
    while (next_ < events_.size() && events_[next_].time <= time + 1e-6) {
        due.push_back(events_[next_++]);
        // Later events stay back even when due, since the engine's pause shifts them: with a wait
        // at 2 that lasts 5 s, a tap at 3 plays at 8.
        if (due.back().kind == Event::Kind::Wait) break;
    }
    return due;
}

}  // namespace engine
