#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Texture;
}

namespace quilby {

// What the launcher knows of an app: its label, the package to start (an Android package id or a special
// target such as "quilby.market") and its icon. Channels read from a file have their own record; a
// channel made from the installed-apps list shares that list's record, so records live in shared_ptrs.
class AppInfo {
public:
    AppInfo(std::string name, std::string packageName, std::shared_ptr<engine::Texture> icon = nullptr);
    AppInfo(const AppInfo&) = delete;
    AppInfo& operator=(const AppInfo&) = delete;

    std::string name;
    std::string packageName;

    // Main thread only. An icon still to be drawn (SetIconSource) is drawn here, the first time.
    const std::shared_ptr<engine::Texture>& Icon() const;
    void SetIcon(std::shared_ptr<engine::Texture> icon);

    // The icon as PNG bytes. An icon decoded from bytes gives those bytes (a large picture shown scaled
    // down keeps its full size); without an icon, the bytes last given that have not become one (still
    // being decoded, or not a picture), so saving the record again keeps what its file held; else empty.
    std::string IconAsBytes() const;
    // Any thread: the decoding of png into the new icon is posted to the main thread, so until it has run
    // the icon keeps its earlier value. Bytes that are not a picture leave the icon as it was.
    void SetIconAsBytes(std::string png);
    // Main thread only: the icon is drawn by draw (PNG bytes, empty when it cannot be) when first asked
    // for, so that a long list of apps draws only the icons that show. A failed draw is not tried again.
    void SetIconSource(std::function<std::string()> draw);

private:
    // Shared with decodings still waiting on the main thread, which then find out whether the record
    // still exists.
    struct IconSlot {
        std::shared_ptr<engine::Texture> icon;
        std::string bytes;
        // The icon is the picture bytes hold.
        bool iconFromBytes = false;
        // Draws the icon on first use.
        std::function<std::string()> draw;
    };

    // Runs a waiting draw, once.
    void DrawIconSource() const;

    std::shared_ptr<IconSlot> iconSlot_;
};

}  // namespace quilby
