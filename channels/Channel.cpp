/*
 * Holds one home-grid channel's state, turns it to and from JSON text, and keeps it registered
 * with the animations it shows. Deserialize restores only the animation names; ResolveAnimations
 * then turns names into live links and enters the channel in each animation's linkedChannels.
 * While a link is alive its animation supplies the name that Serialize writes, otherwise the
 * stored name does. Changing an animation, resolving again and destruction first leave the old
 * animation's list. The reading helpers report a bad member by throwing ReadError, which
 * Deserialize turns into a null result.
 */
#include "channels/Channel.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "animations/ChannelAnimation.h"
#include "animations/LowerCase.h"
#include "channels/AppHandler.h"
#include "channels/Base64.h"
#include "channels/SaveManager.h"
#include "channels/StoredJson.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace quilby {
namespace {

constexpr const char* kFilePrefix = "channel_";
constexpr const char* kFileExtension = ".json";

// A member of the wrong kind; the reason goes to the log under the fixed error line.
struct ReadError {
    std::string reason;
};

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsPathSeparatorOrNul(char c) {
    return c == '/' || c == '\\' || c == '\0';
}

// The package name as it appears in the channel's file name: lower case, no spaces, and nothing that could
// lead out of the channel folder (no separators, no "..").
std::string FileNamePart(std::string_view packageName) {
    std::string part;
    for (char c : packageName) {
        if (c == ' ') continue;
        const char shown = IsPathSeparatorOrNul(c) ? '_' : LowerAscii(c);
        // Runs of dots shrink to one. Spaces are skipped before this test, so dots parted only by
        // spaces count as a run too: "a. .b/c" becomes "a.b_c".
        if (shown == '.' && !part.empty() && part.back() == '.') continue;
        part.push_back(shown);
    }
    return part;
}

StoredJson NameOrNull(const std::optional<std::string>& name) {
    return name ? StoredJson(*name) : StoredJson(nullptr);
}

// An app without an icon is written as null rather than as an empty string; ReadIconPng takes null
// and a missing member alike as no icon.
StoredJson AppInfoJson(const AppInfo& info) {
    StoredJson json = StoredJson::object();
    json["name"] = info.name;
    json["packageName"] = info.packageName;
    const std::string png = info.IconAsBytes();
    json["iconAsBytes"] = png.empty() ? StoredJson(nullptr) : StoredJson(EncodeBase64(png));
    return json;
}

// Null means the key is absent, while a member holding JSON null still gives a pointer. The
// pointer leads into the object and lasts only as long as it does.
const StoredJson* Member(const StoredJson& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A missing or null member leaves the target as it was; any other kind that is not a string ends
// the whole read.
void ReadString(const StoredJson& object, const char* key, std::string& target) {
    const StoredJson* value = Member(object, key);
    if (!value || value->is_null()) return;
    if (!value->is_string()) throw ReadError{std::string("\"") + key + "\" is not a string"};
    target = value->get<std::string>();
}

// Unlike ReadString, null is a value here and clears the target; only a missing member leaves it
// alone.
void ReadOptionalString(const StoredJson& object, const char* key, std::optional<std::string>& target) {
    const StoredJson* value = Member(object, key);
    if (!value) return;
    if (value->is_null()) {
        target.reset();
        return;
    }
    if (!value->is_string()) throw ReadError{std::string("\"") + key + "\" is neither a string nor null"};
    target = value->get<std::string>();
}

// The range is checked before the conversion, because get would narrow without complaint. Unsigned
// and signed values are compared in their own 64-bit type: for an int target, 3000000000 exceeds
// 2147483647 and is refused, while -1 takes the signed branch and passes. Fractions, strings and
// null are refused as well.
template <class Integer>
void ReadInteger(const StoredJson& object, const char* key, Integer& target) {
    const StoredJson* value = Member(object, key);
    if (!value) return;
    const bool fits =
        (value->is_number_unsigned() &&
         value->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<Integer>::max())) ||
        (value->is_number_integer() && !value->is_number_unsigned() &&
         value->get<std::int64_t>() >= std::numeric_limits<Integer>::min() &&
         value->get<std::int64_t>() <= std::numeric_limits<Integer>::max());
    if (!fits) throw ReadError{std::string("\"") + key + "\" is not a whole number in range"};
    target = value->get<Integer>();
}

// The icon's PNG bytes; empty when the record has none.
std::string ReadIconPng(const StoredJson& object) {
    std::optional<std::string> base64;
    ReadOptionalString(object, "iconAsBytes", base64);
    if (!base64) return {};
    auto png = DecodeBase64(*base64);
    if (!png) throw ReadError{"\"iconAsBytes\" is not Base64"};
    return std::move(*png);
}

// The record without its icon, which is decoded only once the whole file has been read.
std::shared_ptr<AppInfo> ReadAppInfo(const StoredJson* object, std::string& iconPng) {
    if (!object) throw ReadError{"\"info\" is missing"};
    if (!object->is_object()) throw ReadError{"\"info\" is not an object"};
    auto info = std::make_shared<AppInfo>("", "");
    ReadString(*object, "name", info->name);
    ReadString(*object, "packageName", info->packageName);
    iconPng = ReadIconPng(*object);
    return info;
}

}  // namespace

void Channel::SetIdClock(MillisecondClock clock) {
    idClock_ = std::move(clock);
}

void Channel::ResetIdClock() {
    idClock_ = &Channel::SystemMilliseconds;
}

std::int64_t Channel::SystemMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Channel::Channel(std::shared_ptr<AppInfo> appInfo)
    : info(appInfo ? std::move(appInfo) : std::make_shared<AppInfo>("", "")) {}

Channel::~Channel() {
    LeaveLinkedList(iconLink_.Get());
    LeaveLinkedList(bannerLink_.Get());
}

// The id is part of the file name, so it has to be set before the first Save.
void Channel::CreateID() {
    id = idClock_();
}

// For example, package "Com.Example App" with id 1700000000000 gives
// "channel_com.exampleapp_1700000000000.json". A change of either part names a different file.
std::string Channel::GetFileName() const {
    return kFilePrefix + FileNamePart(ToLowerInvariant(info->packageName)) + "_" + std::to_string(id) +
           kFileExtension;
}

std::optional<std::string> Channel::IconAnimation() const {
    return NameOf(iconAnimation_, iconLink_);
}

std::optional<std::string> Channel::BannerAnimation() const {
    return NameOf(bannerAnimation_, bannerLink_);
}

// The old animation's list is left while the link still leads to it. Only memory changes here; the
// caller saves the channel.
void Channel::SetIconAnimation(std::optional<std::string> fileName) {
    LeaveLinkedList(iconLink_.Get());
    iconAnimation_ = std::move(fileName);
    iconLink_ = nullptr;
}

void Channel::SetBannerAnimation(std::optional<std::string> fileName) {
    LeaveLinkedList(bannerLink_.Get());
    bannerAnimation_ = std::move(fileName);
    bannerLink_ = nullptr;
}

// Both lists are left before either link is overwritten, since afterwards the old animations could
// no longer be reached. The lookup is asked for both names each time, so it must also answer for
// an animation that is not meant to change.
void Channel::ResolveAnimations(const AnimationLookup& lookup) {
    LeaveLinkedList(iconLink_.Get());
    LeaveLinkedList(bannerLink_.Get());
    Resolve(iconAnimation_, iconLink_, lookup);
    Resolve(bannerAnimation_, bannerLink_, lookup);
    LinkAnimations();
}

void Channel::LinkAnimations() {
    Link(iconLink_.Get());
    Link(bannerLink_.Get());
}

void Channel::Link(ChannelAnimation* animation) {
    if (!animation) return;
    auto& linked = animation->linkedChannels;
    if (std::find(linked.begin(), linked.end(), engine::Ref<Channel>(this)) == linked.end())
        linked.emplace_back(this);
}

void Channel::UnlinkAnimations() {
    UnlinkFrom(iconLink_.Get());
    UnlinkFrom(bannerLink_.Get());
}

// The tile's display objects leave the layers' lists; the caller destroys the tile with them.
void Channel::UnlinkFrom(ChannelAnimation* animation) {
    if (!animation) return;
    // Without a tile there are no display objects to hand back, and only the list is left.
    // Otherwise each layer gives up the first holder that is the tile's node or lies beneath it;
    // holders in other tiles stay.
    if (const AppHandler* tile = appHandler.Get()) {
        const engine::Node* tileNode = tile->GetNode();
        for (const auto& layer : animation->images) {
            auto& holders = layer->holders;
            const auto inTile = std::find_if(holders.begin(), holders.end(), [tileNode](const auto& holder) {
                const engine::Node* node = holder.Get();
                return node && (node == tileNode || node->IsDescendantOf(tileNode));
            });
            if (inTile != holders.end()) holders.erase(inTile);
        }
    }
    LeaveLinkedList(animation);
}

// Drops dead references along with this channel's own entry, and does nothing when the channel is
// not listed.
void Channel::LeaveLinkedList(ChannelAnimation* animation) {
    if (animation)
        std::erase_if(animation->linkedChannels,
                      [this](const engine::Ref<Channel>& linked) { return !linked || linked.Get() == this; });
}

bool Channel::Save() const {
    return SaveManager::SaveChannel(*this);
}

// The live animation wins because its file name can change after the link was made, as when a
// preview is installed.
std::optional<std::string> Channel::NameOf(const std::optional<std::string>& fileName,
                                           const engine::Ref<ChannelAnimation>& link) {
    if (const ChannelAnimation* animation = link.Get()) return animation->GetImportedFileName();
    return fileName;
}

// A name survives only with a live animation behind it, so after this call name and link are
// either both set or both empty.
void Channel::Resolve(std::optional<std::string>& fileName, engine::Ref<ChannelAnimation>& link,
                      const AnimationLookup& lookup) {
    ChannelAnimation* animation = fileName && !fileName->empty() ? lookup(*fileName) : nullptr;
    link = animation;
    if (!animation) fileName.reset();
}

std::string Channel::Serialize() const {
    StoredJson json = StoredJson::object();
    json["info"] = AppInfoJson(*info);
    json["gridNumber"] = gridNumber;
    json["xPosition"] = xPosition;
    json["yPosition"] = yPosition;
    json["id"] = id;
    json["IconAnimation"] = NameOrNull(IconAnimation());
    json["BannerAnimation"] = NameOrNull(BannerAnimation());
    // Text that is not valid UTF-8, in an app name for instance, gets replacement characters; the
    // default handler would throw and the channel could not be saved.
    return json.dump(-1, ' ', false, StoredJson::error_handler_t::replace);
}

std::unique_ptr<Channel> Channel::Deserialize(std::string_view text) {
    try {
        // With exceptions turned off, malformed text comes back as a discarded value, which is
        // then reported like the other read errors.
        const StoredJson json = StoredJson::parse(text, nullptr, false);
        if (json.is_discarded()) throw ReadError{"not JSON"};
        if (!json.is_object()) throw ReadError{"not a JSON object"};
        std::string iconPng;
        auto channel = std::make_unique<Channel>(ReadAppInfo(Member(json, "info"), iconPng));
        ReadInteger(json, "gridNumber", channel->gridNumber);
        ReadInteger(json, "xPosition", channel->xPosition);
        ReadInteger(json, "yPosition", channel->yPosition);
        ReadInteger(json, "id", channel->id);
        ReadOptionalString(json, "IconAnimation", channel->iconAnimation_);
        ReadOptionalString(json, "BannerAnimation", channel->bannerAnimation_);
        // The icon is handed over last, so a file refused for a later member never gets that far.
        // The animation links are still null in the returned channel.
        if (!iconPng.empty()) channel->info->SetIconAsBytes(std::move(iconPng));
        return channel;
    } catch (const ReadError& error) {
        engine::Log::Error(kDeserializeError);
        engine::Log::Info("Channel file: " + error.reason);
        return nullptr;
    }
}

}  // namespace quilby
