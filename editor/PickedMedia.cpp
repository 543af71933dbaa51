/*
 * Works out what a picked file is called in the package and whether its content counts as a GIF. A
 * name first gets the general file-safe replacement, then a stricter one, and gives way to a
 * generated name if the result is still refused. Uniqueness is a separate step that compares name
 * and source with the document's other layers and does no cleaning itself.
 */
#include "editor/PickedMedia.h"

#include <filesystem>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "animations/LowerCase.h"
#include "animations/StaticUtils.h"
#include "channels/ZipPackage.h"

namespace quilby {
namespace {

constexpr char kReplacement = 'z';

// Beyond what the file-safe names replace: what Windows and packages refuse in a name.
bool RefusedInPackageNames(char c) {
    constexpr std::string_view kRefused = "\\*\"<>|";
    // Without the cast, the bytes of a UTF-8 letter would be negative where char is signed and
    // would count as control characters.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f || kRefused.find(c) != std::string_view::npos;
}

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

// The source file a layer's media comes from.
const std::string& SourceOf(const AnimatedImage& layer) {
    return layer.isGif || layer.isVideo ? layer.videoPath : layer.picturePath;
}

bool TakenByOther(const AnimatedImage& layer, const std::string& name, const std::string& sourcePath) {
    if (!layer.channelAnimation) return false;
    for (const auto& other : layer.channelAnimation->images) {
        if (other.get() == &layer || other->isIcon || other->imageName != name) continue;
        // Layers showing the same source file may share a name, because they would write the same
        // content.
        if (SourceOf(*other) != sourcePath) return true;
    }
    return false;
}

}  // namespace

std::string PickedMedia::PackageName(std::string_view pickedName) {
    std::string name = StaticUtils::SanitizeString(pickedName);
    for (char& c : name)
        if (RefusedInPackageNames(c)) c = kReplacement;
    if (ZipPackage::IsSafeEntryName(name) && name.find_first_not_of('.') != std::string::npos) return name;
    const std::string extension = std::filesystem::path(name).extension().string();
    const bool plainExtension = extension.size() > 1 && extension.find('.', 1) == std::string::npos;
    // A name of "..." has the extension ".", which is too short to keep, so it becomes plain
    // "media".
    return std::string(kGeneratedName) + (plainExtension ? extension : "");
}

std::string PickedMedia::PackageNameOfPath(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return PackageName(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string PickedMedia::UnusedName(const AnimatedImage& layer, const std::string& name,
                                    const std::string& sourcePath) {
    if (!TakenByOther(layer, name, sourcePath)) return name;
    const std::filesystem::path parts(name);
    const std::string stem = parts.stem().string();
    const std::string extension = parts.extension().string();
    // If "cat.gif" and "cat_2.gif" are taken, this returns "cat_3.gif"; it ends because the
    // document has finitely many layers.
    for (int number = 2;; ++number) {
        std::string candidate = stem;
        candidate.append("_").append(std::to_string(number)).append(extension);
        if (!TakenByOther(layer, candidate, sourcePath)) return candidate;
    }
}

bool PickedMedia::IsGif(std::string_view bytes, std::string_view path) {
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return true;
    const bool png = StartsWith(bytes, "\x89PNG\r\n\x1a\n");
    const bool jpeg = StartsWith(bytes, "\xff\xd8\xff");
    // Content outranks the extension: a PNG named "cat.gif" is a still picture.
    if (png || jpeg) return false;
    return ToLowerInvariant(std::filesystem::path(path).extension().string()) == ".gif";
}

}  // namespace quilby
