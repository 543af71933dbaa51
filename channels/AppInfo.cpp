/*
 * Holds an app's label, package and icon, the icon being a texture, PNG bytes or a draw function
 * not yet run. Icon and IconAsBytes both settle a waiting draw first, so they agree on the
 * picture. The setters work on a shared slot, which a decode posted to the main thread holds only
 * weakly.
 */
#include "channels/AppInfo.h"

#include <utility>

#include "engine/core/MainThread.h"
#include "engine/media/Texture.h"

namespace quilby {

AppInfo::AppInfo(std::string appName, std::string appPackageName, std::shared_ptr<engine::Texture> icon)
    : name(std::move(appName)),
      packageName(std::move(appPackageName)),
      iconSlot_(std::make_shared<IconSlot>()) {
    iconSlot_->icon = std::move(icon);
}

const std::shared_ptr<engine::Texture>& AppInfo::Icon() const {
    DrawIconSource();
    return iconSlot_->icon;
}

void AppInfo::DrawIconSource() const {
    IconSlot& slot = *iconSlot_;
    if (!slot.draw) return;
    // Taken out of the slot before it runs, so a draw that asks for the icon itself does not start
    // again.
    std::string png = std::exchange(slot.draw, nullptr)();
    if (auto icon = png.empty() ? nullptr : engine::Texture::Decode(png)) {
        slot.icon = std::move(icon);
        slot.bytes = std::move(png);
        slot.iconFromBytes = true;
    }
}

void AppInfo::SetIconSource(std::function<std::string()> draw) {
    iconSlot_->draw = std::move(draw);
}

void AppInfo::SetIcon(std::shared_ptr<engine::Texture> icon) {
    iconSlot_->draw = nullptr;
    iconSlot_->icon = std::move(icon);
    // Without this, IconAsBytes would still return the former picture after the icon is set to
    // null.
    iconSlot_->bytes.clear();
    iconSlot_->iconFromBytes = false;
}

std::string AppInfo::IconAsBytes() const {
    DrawIconSource();
    const IconSlot& slot = *iconSlot_;
    return slot.icon && !slot.iconFromBytes ? slot.icon->EncodePng() : slot.bytes;
}

void AppInfo::SetIconAsBytes(std::string png) {
    iconSlot_->bytes = png;
    std::weak_ptr<IconSlot> slot = iconSlot_;
    engine::MainThread::Post([slot, png = std::move(png)] {
        auto target = slot.lock();
        if (!target) return;
        auto icon = engine::Texture::Decode(png);
        if (!icon) return;
        target->icon = std::move(icon);
        target->iconFromBytes = true;
    });
}

}  // namespace quilby
