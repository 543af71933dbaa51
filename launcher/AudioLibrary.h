#pragma once

#include <memory>

#include "engine/core/Behaviour.h"

namespace engine {
class AudioClip;
}  // namespace engine

namespace quilby {

// The launcher's built-in sounds under fixed names, each an asset given in the layout under the same
// name ("CLICK_CHANNEL": "sounds/click_channel.ogg"). A clip the layout does not give, or that cannot be
// read, stays null and plays nothing.
class AudioLibrary : public engine::ComponentOf<AudioLibrary, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "AudioLibrary";
    static inline AudioLibrary* _instance = nullptr;

    using Clip = std::shared_ptr<engine::AudioClip>;

    Clip CLICK_CHANNEL;
    Clip OPEN_CHANNEL;
    Clip HOVER_CHANNEL;
    Clip LEAVE_CHANNEL;
    Clip MUSIC_MENU_START;
    Clip MUSIC_MENU_LOOP;
    Clip MUSIC_SHOP_START;
    Clip MUSIC_SHOP_LOOP;
    Clip MENU_START_JINGLE;
    Clip HOVER_BUTTON;
    Clip CLICK_BUTTON;
    Clip CLICK_BUTTON_BACK;
    Clip CLICK_PLUSLESS;
    Clip CLICK_WARNING;
    Clip SHOP_LOADING;

    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace quilby
