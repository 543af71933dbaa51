/*
 * Turns the program's arguments into a CommandLine, or into an error text and no result. Parse
 * walks the arguments once from left to right and stores what each option asks for; nothing is
 * carried out here. Options that exclude each other are compared only after the walk, since they
 * may come in any order. A package command in first place skips all of this and keeps its operands
 * unread.
 */
#include "app/CommandLine.h"

#include <charconv>

#include "app/ListAppsCommand.h"
#include "app/PackageTools.h"
#include "app/PreviewCommand.h"
#include "shop/ServiceAddress.h"

namespace quilby {
namespace {

// Succeeds only when the number fills the whole text, so "5s", " 5", "+5" and an empty text are
// refused.
bool ParseNumber(const std::string& text, double& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Splits at the first "x", so "1280x720" gives 1280 and 720, while "8x600" fails because 8 is
// below the smallest side of 16. A fraction is cut off: "640.7x480" gives a width of 640. The
// results are written only after both sides have passed, so a refused size leaves them as they
// were.
bool ParseSize(const std::string& text, int& width, int& height) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    double w = 0, h = 0;
    if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h)) return false;
    if (w < 16 || h < 16 || w > 16384 || h > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

// Nothing ties these lines to the flags that Parse compares, so an option added there has to be
// described here by hand. The package commands bring their own lines.
std::string CommandLine::Usage() {
    return "usage: quilby [options]\n" + PackageTools::Usage() +
           "  --headless             draw off-screen with no display and no sound device\n"
           "  --size WxH             rendering size in pixels\n"
           "  --data-dir DIR         keep the data folder in DIR\n"
           "  --log FILE             also write the log to FILE\n"
           "  --run-for SECONDS      stop after this much time on the engine clock\n"
           "  --fixed-step SECONDS   advance the clock this much per frame without waiting\n"
           "  --input FILE           play a timed script of taps, holds, drags and keys\n"
           "  --screenshot FILE      save a PNG of the last frame\n"
           "  --dump-tree FILE       save the node tree as JSON at exit\n"
           "  --gallery              show every interface element on one screen\n"
           "  --test-scene           show the renderer's test scene\n"
           "  --preferences          show the preference list over the launcher\n"
           "  --popup ID             show a yes/no popup of that translation id at start\n"
           "  --preview PACKAGE.zip  play an animation package alone on the preview stage; exits 1 when\n"
           "                         the package cannot be read, 2 when its document is broken\n"
           "  --simulate-phone       run as on a phone, with a simulated phone and sample apps\n"
           "  --development          run as in the development environment (no phone calls)\n"
           "  --apps sample|system   take the sample apps or the computer's installed applications\n"
           "                         (default: installed ones in a window when any are found)\n"
           "  --list-apps            print the installed applications: id, name, icon or no icon\n"
           "  --service URL          use the animation service at URL for this run (https, or plain\n"
           "                         http to this machine only)\n"
           "  --wiimote-replay FILE  add a Wii Remote whose input reports come from FILE (repeatable;\n"
           "                         the first is the main remote)\n"
           "  --wiimote-log FILE     write every output report sent to the remotes to FILE\n"
           "  --wiimote-record FILE  record the first paired remote's input reports to FILE as a replay\n";
}

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& arguments, std::string& error) {
    CommandLine line;
    line.engine.title = "Quilby";
    // A package command counts only as the first argument. What follows it is passed on as
    // operands, even text that looks like an option, so none of the checks below apply to it.
    if (!arguments.empty() &&
        (arguments[0] == PackageTools::kPackCommand || arguments[0] == PackageTools::kInspectCommand)) {
        line.packageCommand = arguments[0];
        line.packageOperands.assign(arguments.begin() + 1, arguments.end());
        return line;
    }
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        // Takes the next argument as the option's value and moves i onto it, so that the loop does
        // not read it again as an option. For "--size 800x600" at index 0 it returns argument 1,
        // and the loop goes on at index 2. The value is taken as it stands, even when it begins
        // with dashes. At the end of the list it sets the error and returns null.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= arguments.size()) {
                error = flag + " needs a value";
                return nullptr;
            }
            return &arguments[++i];
        };
        const std::string* text = nullptr;
        if (flag == "--headless") {
            line.engine.headless = true;
            // Nobody watches a headless run: only the frames it saves are drawn.
            line.engine.drawOnlySavedFrames = true;
        } else if (flag == "--gallery") {
            line.gallery = true;
        } else if (flag == "--test-scene") {
            line.testScene = true;
        } else if (flag == "--preferences") {
            line.preferences = true;
        } else if (flag == "--simulate-phone") {
            line.simulatePhone = true;
        } else if (flag == "--development") {
            line.development = true;
        } else if (flag == ListAppsCommand::kFlag) {
            line.listApps = true;
        } else if (flag == "--apps") {
            // The assignment inside the condition is meant: it keeps the pointer and tests it at
            // once. On null, the error text has already been set by value().
            if (!(text = value())) return std::nullopt;
            if (!(line.apps = AppSource::FromName(*text))) {
                error = "--apps takes sample or system, not " + *text;
                return std::nullopt;
            }
        } else if (flag == "--popup") {
            if (!(text = value())) return std::nullopt;
            line.popup = *text;
        } else if (flag == "--service") {
            if (!(text = value())) return std::nullopt;
            std::string refusal;
            // The address is judged during parsing, so a refused one never reaches serviceUrl and
            // the reason goes into the error text.
            if (!ServiceAddress::IsAllowed(*text, refusal)) {
                error = "--service: " + refusal;
                return std::nullopt;
            }
            line.serviceUrl = *text;
        } else if (flag == PreviewCommand::kFlag) {
            if (!(text = value())) return std::nullopt;
            line.previewPackage = *text;
        } else if (flag == "--help" || flag == "-h") {
            // Asking for help does not end the walk, so a mistake in a later argument still gives
            // an error instead of a result.
            line.showHelp = true;
        } else if (flag == "--size") {
            if (!(text = value())) return std::nullopt;
            if (!ParseSize(*text, line.engine.width, line.engine.height)) {
                error = "--size takes WIDTHxHEIGHT in pixels, not " + *text;
                return std::nullopt;
            }
        } else if (flag == "--wiimote-replay" || flag == "--wiimote-log" || flag == "--wiimote-record") {
            // The value is fetched once for the whole group, because each call to value() uses up
            // an argument; the tests below then choose the field. Replays add up in the order
            // given, while a repeated log or record option replaces the earlier one.
            if (!(text = value())) return std::nullopt;
            if (flag == "--wiimote-replay") line.wiimote.replays.emplace_back(*text);
            if (flag == "--wiimote-log") line.wiimote.log = *text;
            if (flag == "--wiimote-record") line.wiimote.record = *text;
        } else if (flag == "--data-dir" || flag == "--log" || flag == "--input" || flag == "--screenshot" ||
                   flag == "--dump-tree") {
            // As with the remote options, one fetch serves all five flags. Repeating one of them
            // keeps the last path.
            if (!(text = value())) return std::nullopt;
            std::filesystem::path path(*text);
            if (flag == "--data-dir") line.engine.dataDir = path;
            if (flag == "--log") line.engine.logFile = path;
            if (flag == "--input") line.inputScript = path;
            if (flag == "--screenshot") line.screenshot = path;
            if (flag == "--dump-tree") line.dumpTree = path;
        } else if (flag == "--run-for" || flag == "--fixed-step") {
            if (!(text = value())) return std::nullopt;
            double seconds = 0;
            // Zero is refused along with negative numbers, and so is a unit after the number, as
            // in "2s".
            if (!ParseNumber(*text, seconds) || seconds <= 0) {
                error = flag + " takes a positive number of seconds, not " + *text;
                return std::nullopt;
            }
            (flag == "--run-for" ? line.engine.runFor : line.engine.fixedStep) = seconds;
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
    }
    // An empty text stands for an option that was not given, so an empty package name or popup id
    // does not count as a conflict.
    if (!line.previewPackage.empty() && (line.gallery || line.testScene || !line.popup.empty())) {
        error = std::string(PreviewCommand::kFlag) + " shows a package alone; it takes no --gallery, " +
                "--test-scene or --popup";
        return std::nullopt;
    }
    // Only the system source conflicts with these two flags; "--apps sample" may be combined with
    // either.
    if (line.apps == AppSource::Kind::System && (line.development || line.simulatePhone)) {
        error =
            "--apps system lists the computer's applications; --development and --simulate-phone "
            "take sample apps";
        return std::nullopt;
    }
    // One remote option of any kind is enough to count. The preference list is not among the
    // conflicts, as it is shown over the launcher that the remotes steer.
    const bool remotes =
        !line.wiimote.replays.empty() || !line.wiimote.log.empty() || !line.wiimote.record.empty();
    if (remotes && (line.gallery || line.testScene || !line.previewPackage.empty())) {
        error = "the --wiimote options steer the launcher; they take no --gallery, --test-scene or " +
                std::string(PreviewCommand::kFlag);
        return std::nullopt;
    }
    return line;
}

}  // namespace quilby
