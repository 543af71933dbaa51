/*
 * Turns animation documents and single layers into JSON text and back, and reads online info from
 * it. Writing and reading mirror each other: a document goes through its layers, and each layer
 * through its effects, under the same member names. The public functions run this work inside
 * WriteCaught or ReadCaught, which log a standard exception and turn it into an empty result. A
 * document that was read also gets a fix-up posted to the main thread, which may still be pending
 * when the caller receives it.
 */
#include "animations/AnimationJson.h"

#include <array>
#include <exception>

#include "animations/EffectJson.h"
#include "animations/StoredForm.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace quilby {
namespace {

// The kind is written by its integer value against this list, so the names must stand in the order
// of the enum's members.
constexpr std::array<std::string_view, 2> kChannelTypeNames{ChannelTypeName(CHANNELTYPE::ICON),
                                                            ChannelTypeName(CHANNELTYPE::BANNER)};

// A document past these bounds makes every frame slow, or never finishes loading: it is refused.
constexpr std::size_t kMaxLayers = 256;
constexpr std::size_t kMaxEffectsPerLayer = 64;

// The bound itself is allowed: 256 layers pass, while 257 throw "images holds 257, more than the
// 256 allowed". The throw ends the whole read, so no shortened document comes out.
void RequireAtMost(std::size_t count, std::size_t bound, const std::string& what) {
    if (count > bound)
        throw StoredFormError(what + " holds " + std::to_string(count) + ", more than the " +
                              std::to_string(bound) + " allowed");
}

// The member names here must match those in ReadImage, or a value is lost between saving and
// loading. Entries of animationList are dereferenced unchecked, so the list must not hold null.
StoredJson WriteImage(const AnimatedImage& image) {
    StoredJson object = StoredJson::object();
    object["imageName"] = StringValue(image.imageName);
    object["enabled"] = image.enabled;
    object["freezeLastFrame"] = image.freezeLastFrame;
    object["refreshAfterEnd"] = image.refreshAfterEnd;
    object["isIcon"] = image.isIcon;
    object["playbackSpeed"] = image.playbackSpeed;
    object["isVideo"] = image.isVideo;
    object["isGif"] = image.isGif;
    object["layer"] = image.layer;
    StoredJson effects = StoredJson::array();
    for (const auto& animation : image.animationList) effects.push_back(WriteEffect(*animation));
    object["animationList"] = std::move(effects);
    object["startTime"] = image.startTime;
    object["endTime"] = image.endTime;
    object["initialColor"] = ColourValue(image.initialColor);
    object["initialLocalPosition"] = Vector3Value(image.initialLocalPosition);
    object["initialLocalScale"] = Vector3Value(image.initialLocalScale);
    object["initialLocalRotation"] = Vector3Value(image.initialLocalRotation);
    return object;
}

// The what argument is the path of this object within the document and grows on the way down, so a
// problem in the first effect of the third layer is reported under "images[2].animationList[0]".
std::unique_ptr<AnimatedImage> ReadImage(const StoredJson& object, const std::string& what) {
    const MemberReader reader(object, what);
    auto image = std::make_unique<AnimatedImage>();
    reader.Read("imageName", image->imageName);
    reader.Read("enabled", image->enabled);
    reader.Read("freezeLastFrame", image->freezeLastFrame);
    reader.Read("refreshAfterEnd", image->refreshAfterEnd);
    reader.Read("isIcon", image->isIcon);
    reader.Read("playbackSpeed", image->playbackSpeed);
    reader.Read("isVideo", image->isVideo);
    reader.Read("isGif", image->isGif);
    reader.Read("layer", image->layer);
    const auto effects = reader.Array("animationList");
    // Checked before the loop, so an oversized list is refused before any of its effects is built.
    RequireAtMost(effects.size(), kMaxEffectsPerLayer, what + ".animationList");
    for (size_t i = 0; i < effects.size(); ++i) {
        image->AddAnimation(ReadEffect(effects[i], what + ".animationList[" + std::to_string(i) + "]"));
    }
    reader.Read("startTime", image->startTime);
    reader.Read("endTime", image->endTime);
    reader.Read("initialColor", image->initialColor);
    reader.Read("initialLocalPosition", image->initialLocalPosition);
    reader.Read("initialLocalScale", image->initialLocalScale);
    reader.Read("initialLocalRotation", image->initialLocalRotation);
    return image;
}

StoredJson WriteDocument(const ChannelAnimation& animation) {
    StoredJson object = StoredJson::object();
    object["type"] = EnumValue(static_cast<int>(animation.type), kChannelTypeNames);
    object["name"] = StringValue(animation.name);
    StoredJson images = StoredJson::array();
    for (const auto& image : animation.images) images.push_back(WriteImage(*image));
    object["images"] = std::move(images);
    // A document without a background stores an explicit null; ReadDocument treats that the same
    // as an absent member.
    object["background"] = animation.background ? WriteImage(*animation.background) : StoredJson(nullptr);
    object["id"] = animation.id;
    object["lastEdited"] = FormatDateTime(animation.lastEdited);
    object["duration"] = animation.duration;
    object["shouldLoopAudio"] = animation.shouldLoopAudio;
    return object;
}

// A document without a stored kind is an icon, the kind's first member.
std::unique_ptr<ChannelAnimation> ReadDocument(const StoredJson& object) {
    const MemberReader reader(object, "animation");
    CHANNELTYPE type = CHANNELTYPE::ICON;
    // The kind is read ahead of the other members because the constructor needs it.
    reader.ReadEnum("type", type, kChannelTypeNames);
    auto animation = std::make_unique<ChannelAnimation>(type);
    reader.Read("name", animation->name);
    const auto images = reader.Array("images");
    // The background is not counted here, so a document can hold 256 images and a background
    // besides. The bound on effects still applies to the background, since it also goes through
    // ReadImage.
    RequireAtMost(images.size(), kMaxLayers, "images");
    for (size_t i = 0; i < images.size(); ++i) {
        animation->images.push_back(ReadImage(images[i], "images[" + std::to_string(i) + "]"));
    }
    const StoredJson* background = reader.Find("background");
    if (background && !background->is_null()) animation->background = ReadImage(*background, "background");
    reader.Read("id", animation->id);
    reader.Read("lastEdited", animation->lastEdited);
    reader.Read("duration", animation->duration);
    reader.Read("shouldLoopAudio", animation->shouldLoopAudio);
    return animation;
}

// Back references and the background's size touch what the main thread shows, so they are set there;
// the document may be gone by the time a posted fix-up runs.
void PostDocumentFixUp(ChannelAnimation& animation) {
    // The plain pointer stays right when the owning unique_ptr is moved to the caller, since the
    // document itself does not move. It may be used only after the lifetime watch shows that the
    // document still exists.
    ChannelAnimation* target = &animation;
    engine::MainThread::Post([target, alive = animation.GetLifetime().Watch()] {
        if (!alive.expired()) target->FixUpAfterReading();
    });
}

OnlineInfo ReadOnlineInfo(const StoredJson& object) {
    const MemberReader reader(object, "onlineinfo");
    OnlineInfo info;
    reader.Read("authorName", info.authorName);
    reader.Read("authorId", info.authorId);
    reader.Read("animationId", info.animationId);
    reader.Read("bundle", info.bundle);
    return info;
}

template <class Write>
std::optional<std::string> WriteCaught(std::string_view what, Write write) {
    try {
        auto value = write();
        // JSON has no form for infinity or NaN, so the numbers are made finite before the text is
        // produced. Both steps are inside the try, so a standard exception from either is logged
        // and gives nullopt.
        MakeNumbersFinite(value, what);
        return value.dump();
    } catch (const std::exception& e) {
        engine::Log::Error("Unable to write " + std::string(what) + ": " + e.what());
        return std::nullopt;
    }
}

// The parsed text handed to read, with any failure logged; read's result or nothing.
template <class Read>
auto ReadCaught(std::string_view what, std::string_view text, Read read)
    -> std::optional<decltype(read(StoredJson()))> {
    try {
        // Malformed text and a refused member end in the same catch. The parsed value is a
        // temporary that dies with this statement, so read must not return anything that still
        // points into it.
        return read(ParseStoredJson(text));
    } catch (const std::exception& e) {
        engine::Log::Error("Unable to read " + std::string(what) + ": " + e.what());
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> SerializeChannelAnimation(const ChannelAnimation& animation) {
    return WriteCaught("the animation", [&] { return WriteDocument(animation); });
}

std::unique_ptr<ChannelAnimation> DeserializeChannelAnimation(std::string_view text) {
    auto animation = ReadCaught("the animation", text, ReadDocument);
    if (!animation) return nullptr;
    // The first star opens the optional and the second the unique_ptr, which ReadDocument never
    // leaves null. Posting comes before the move below, which empties the local pointer.
    PostDocumentFixUp(**animation);
    return std::move(*animation);
}

std::optional<std::string> SerializeAnimatedImage(const AnimatedImage& image) {
    return WriteCaught("the layer", [&] { return WriteImage(image); });
}

// Unlike a whole document, a single layer gets no posted fix-up.
std::unique_ptr<AnimatedImage> DeserializeAnimatedImage(std::string_view text) {
    auto image =
        ReadCaught("the layer", text, [](const StoredJson& object) { return ReadImage(object, "layer"); });
    // The optional is empty after a logged failure, which reaches the caller as a null pointer.
    return image ? std::move(*image) : nullptr;
}

std::optional<OnlineInfo> DeserializeOnlineInfo(std::string_view text) {
    return ReadCaught("the online info", text, ReadOnlineInfo);
}

}  // namespace quilby
