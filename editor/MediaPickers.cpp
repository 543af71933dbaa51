/*
 * Offers one entry point for each kind of media, and all of them go through Choose with two
 * descriptions of the accepted files. The phone's picker gets the MIME types and the desktop
 * dialog gets the extensions, so a new format has to be added to both lists.
 */
#include "editor/MediaPickers.h"

#include <utility>

#include "engine/platform/Platform.h"
#include "engine/ui/FileDialogs.h"

namespace quilby {

void MediaPickers::ChooseImage(const Answer& answer) {
    Choose(kImageTitle, {"image/*"}, kImageFilterName, {"png", "jpg", "jpeg", "gif"}, answer);
}

void MediaPickers::ChooseVideo(const Answer& answer) {
    Choose(kVideoTitle, {"video/*"}, kVideoFilterName, {"mp4", "mov", "wmv", "webm"}, answer);
}

void MediaPickers::ChooseAudio(const Answer& answer) {
    Choose(kAudioTitle, {"audio/wav", "audio/x-wav", "audio/mpeg", "audio/mp3", "audio/ogg"},
           kAudioFilterName, {"mp3", "wav", "ogg"}, answer);
}

// A phone picks from its gallery or files; a desktop shows the in-app open dialog.
void MediaPickers::Choose(const std::string& title, std::vector<std::string> mimeTypes,
                          const std::string& filterName, std::vector<std::string> extensions,
                          const Answer& answer) {
    if (engine::Platform::IsPhone()) {
        const bool asked = engine::PhoneBridge::Current().PickFile({title, std::move(mimeTypes)}, answer);
        // When PickFile reports that nothing was asked, the caller still gets an answer, the same
        // one as for no choice.
        if (!asked && answer) answer(std::nullopt);
        return;
    }
    // The callback keeps its own copy of answer, since the reference may be gone when the dialog
    // reports back.
    engine::FileDialogs::Open(
        title, {engine::FileFilter{filterName, std::move(extensions)}},
        [answer](const std::optional<std::filesystem::path>& path) {
            if (answer) answer(path ? std::optional<std::string>(path->string()) : std::nullopt);
        });
}

}  // namespace quilby
