#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/SystemPointer.h"
#include "input/WiimoteController.h"
#include "support/GridHomeScreen.h"
#include "support/TempDir.h"

namespace testsupport {

// The launcher's home grid with remotes replayed from files: the whole path from HID reports to the
// pointer, with the remote itself replaced by its recorded reports (this machine has no Wii Remote).
class WiimoteHome : public GridHomeScreen {
protected:
    // Each remote's reports, timed from now.
    void Replay(const std::vector<std::string>& remotes) {
        quilby::WiimoteRunOptions options{.log = dir / "out.log"};
        for (size_t i = 0; i < remotes.size(); ++i) {
            auto file = dir / ("remote" + std::to_string(i) + ".txt");
            std::ofstream(file) << remotes[i];
            options.replays.push_back(file);
        }
        quilby::WiimoteController::UseRunOptions(options);
        StartHome();
    }
    static double At(double seconds) { return engine::Time::time() + seconds; }
    static quilby::WiimoteController& Controller() { return *quilby::WiimoteController::_instance; }
    static quilby::WiimoteParams& Remote(size_t index) { return *Controller().wiimoteData[index]; }
    static glm::ivec2 Pointer() { return Controller().Pointer().Position(); }

    // The output reports sent to one remote, as "SECONDS" and the hex bytes.
    struct Sent {
        double seconds;
        std::string hex;
    };
    std::vector<Sent> SentTo(int index) const {
        std::vector<Sent> sent;
        std::ifstream in(dir / "out.log");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            double seconds = 0;
            int remote = -1;
            words >> seconds >> remote;
            std::string hex;
            std::getline(words, hex);
            if (remote == index) sent.push_back({seconds, hex.substr(1)});
        }
        return sent;
    }

    TempDir dir;
};

}  // namespace testsupport
