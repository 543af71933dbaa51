#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "channels/AppInfo.h"
#include "engine/core/Ref.h"

namespace quilby {

class AppHandler;
class ChannelAnimation;

// One tile of the home grid: an app on one cell of one page, with the icon animation played on the tile
// and the banner shown when the channel opens, both named by their package file names. Each channel is
// kept as one JSON file of its own.
class Channel {
public:
    static constexpr std::int64_t kNoId = -1;
    static constexpr const char* kDeserializeError = "Error when deserializing channel!";

    // The animation cache's answer for a package file name: the animation, from the cache or loaded from
    // its package, or null for a package that cannot be loaded.
    using AnimationLookup = std::function<ChannelAnimation*(const std::string& fileName)>;
    // Unix time in milliseconds; tests set their own and reset it to the system's.
    using MillisecondClock = std::function<std::int64_t()>;
    static void SetIdClock(MillisecondClock clock);
    static void ResetIdClock();

    // A null record stands for an app with no name, package or icon.
    explicit Channel(std::shared_ptr<AppInfo> appInfo);
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    // Leaves the linked lists of both animations.
    ~Channel();

    // Never null.
    std::shared_ptr<AppInfo> info;
    // Page, counted from 0.
    int gridNumber = 0;
    // Column: 0 on the left, 1 on the right.
    int xPosition = 0;
    // Row, counted from 0 at the top.
    int yPosition = 0;
    // Creation time in Unix milliseconds; kNoId until CreateID.
    std::int64_t id = kNoId;

    // The cell within the page, two columns row by row.
    int CellIndex() const { return xPosition + 2 * yPosition; }

    void CreateID();
    // "channel_" + the package name in lower case without spaces + "_" + id + ".json", always a plain file
    // name: path separators become "_" and runs of dots one dot, whatever the package name holds.
    std::string GetFileName() const;

    // The package file names of the two animations, as the channel file stores them: a live animation's
    // own file name, else the name last set or read; none when the channel has no such animation.
    std::optional<std::string> IconAnimation() const;
    std::optional<std::string> BannerAnimation() const;
    // Drops the live animation until the next ResolveAnimations.
    void SetIconAnimation(std::optional<std::string> fileName);
    void SetBannerAnimation(std::optional<std::string> fileName);

    // Looks both names up (an empty name is none), so that the channel refers to the live animations; a
    // name that finds no animation is dropped, and the file, saved again, names none.
    void ResolveAnimations(const AnimationLookup& lookup);
    // Adds this channel to the linked lists of both live animations (once).
    void LinkAnimations();
    // Leaves both animations' linked lists and hands back the display objects the tile holds, so that no
    // animation draws into the tile any more. The channel keeps its animations, to link them again.
    void UnlinkAnimations();
    // Writes the channel's file.
    bool Save() const;

    // The live animations; null before ResolveAnimations, without one, or once the cache has let it go.
    ChannelAnimation* IconAnimationLink() const { return iconLink_.Get(); }
    ChannelAnimation* BannerAnimationLink() const { return bannerLink_.Get(); }

    // The tile that shows this channel now; none while it is lifted or not placed.
    engine::Ref<AppHandler> appHandler;

    const engine::Lifetime& GetLifetime() const { return lifetime_; }

    // The channel file's text: one JSON object without indentation.
    std::string Serialize() const;
    // A channel from a channel file's text; members the text lacks keep the constructor's values. Null,
    // with kDeserializeError logged, for text that is not a channel or holds a member of the wrong type.
    static std::unique_ptr<Channel> Deserialize(std::string_view text);

private:
    static std::int64_t SystemMilliseconds();
    static inline MillisecondClock idClock_ = &Channel::SystemMilliseconds;

    // One animation of the channel: its package file name and, once resolved, the live document.
    static std::optional<std::string> NameOf(const std::optional<std::string>& fileName,
                                             const engine::Ref<ChannelAnimation>& link);
    static void Resolve(std::optional<std::string>& fileName, engine::Ref<ChannelAnimation>& link,
                        const AnimationLookup& lookup);
    void Link(ChannelAnimation* animation);
    void UnlinkFrom(ChannelAnimation* animation);
    void LeaveLinkedList(ChannelAnimation* animation);

    std::optional<std::string> iconAnimation_;
    std::optional<std::string> bannerAnimation_;
    engine::Ref<ChannelAnimation> iconLink_;
    engine::Ref<ChannelAnimation> bannerLink_;
    engine::Lifetime lifetime_;
};

}  // namespace quilby
