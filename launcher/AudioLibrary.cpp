#include "launcher/AudioLibrary.h"

#include <array>
#include <string>

#include "engine/assets/PropertyReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/media/AudioClip.h"
#include "launcher/SingleInstance.h"

namespace quilby {
namespace {

struct NamedClip {
    const char* name;
    AudioLibrary::Clip AudioLibrary::*clip;
};

constexpr std::array kClips{
    NamedClip{"CLICK_CHANNEL", &AudioLibrary::CLICK_CHANNEL},
    NamedClip{"OPEN_CHANNEL", &AudioLibrary::OPEN_CHANNEL},
    NamedClip{"HOVER_CHANNEL", &AudioLibrary::HOVER_CHANNEL},
    NamedClip{"LEAVE_CHANNEL", &AudioLibrary::LEAVE_CHANNEL},
    NamedClip{"MUSIC_MENU_START", &AudioLibrary::MUSIC_MENU_START},
    NamedClip{"MUSIC_MENU_LOOP", &AudioLibrary::MUSIC_MENU_LOOP},
    NamedClip{"MUSIC_SHOP_START", &AudioLibrary::MUSIC_SHOP_START},
    NamedClip{"MUSIC_SHOP_LOOP", &AudioLibrary::MUSIC_SHOP_LOOP},
    NamedClip{"MENU_START_JINGLE", &AudioLibrary::MENU_START_JINGLE},
    NamedClip{"HOVER_BUTTON", &AudioLibrary::HOVER_BUTTON},
    NamedClip{"CLICK_BUTTON", &AudioLibrary::CLICK_BUTTON},
    NamedClip{"CLICK_BUTTON_BACK", &AudioLibrary::CLICK_BUTTON_BACK},
    NamedClip{"CLICK_PLUSLESS", &AudioLibrary::CLICK_PLUSLESS},
    NamedClip{"CLICK_WARNING", &AudioLibrary::CLICK_WARNING},
    NamedClip{"SHOP_LOADING", &AudioLibrary::SHOP_LOADING},
};

}  // namespace

void AudioLibrary::Awake() {
    if (!SingleInstance<AudioLibrary>::Claim(this)) return;
}

void AudioLibrary::OnDestroy() {
    SingleInstance<AudioLibrary>::Release(this);
}

// A clip whose file is missing is reported by the reader; one the layout leaves out is reported here, so
// each silent clip is named once, when the library is made, and never again when it is played.
void AudioLibrary::ReadProperties(const engine::PropertyReader& reader) {
    for (const NamedClip& named : kClips) {
        if (!reader.Has(named.name)) {
            reader.Warning(std::string("no clip for ") + named.name);
            continue;
        }
        this->*named.clip = reader.AudioAsset(named.name);
    }
}

}  // namespace quilby
