#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/PhoneBridge.h"

namespace quilby {

// The pickers of the editor's media: the phone's picker on a phone, the in-app open dialog elsewhere.
// Each answers once, with the picked path or nothing when the user cancelled.
class MediaPickers {
public:
    static constexpr const char* kImageTitle = "Choose a new image to add to the Channel";
    static constexpr const char* kImageFilterName = "Image Files";
    static constexpr const char* kVideoTitle = "Choose a new video to add to the Channel";
    static constexpr const char* kVideoFilterName = "Video Files";
    static constexpr const char* kAudioTitle = "Choose a new sound for the Channel Banner";
    static constexpr const char* kAudioFilterName = "Audio Files";

    using Answer = engine::PhoneBridge::PickDone;

    static void ChooseImage(const Answer& answer);
    static void ChooseVideo(const Answer& answer);
    static void ChooseAudio(const Answer& answer);

private:
    static void Choose(const std::string& title, std::vector<std::string> mimeTypes,
                       const std::string& filterName, std::vector<std::string> extensions,
                       const Answer& answer);
};

}  // namespace quilby
