#include "channels/SaveMedia.h"

#include <system_error>

#include "animations/AnimatedImage.h"
#include "animations/LayerMedia.h"
#include "channels/ZipPackage.h"
#include "engine/core/Log.h"
#include "engine/media/Texture.h"

namespace quilby {

namespace fs = std::filesystem;

std::optional<std::string> PlainMediaName(std::string_view imageName) {
    std::string plain = fs::path(imageName).filename().string();
    if (plain.empty() || !ZipPackage::IsSafeEntryName(plain)) return std::nullopt;
    return plain;
}

namespace {

bool CopySourceFile(const std::string& source, const fs::path& target) {
    std::error_code error;
    // Layers duplicated in the editor share their file and its name: the last copy is the same bytes.
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
    if (!error) return true;
    engine::Log::Error("Could not copy " + source + " to " + target.string() + ": " + error.message());
    return false;
}

// The file a layer was loaded from may have been replaced since (another package unpacked in its place):
// its bytes are copied only while they are still the ones the layer was loaded from.
bool SourceChanged(const AnimatedImage& layer, const std::string& path) {
    if (!layer.mediaSource || layer.mediaSource->path != path) return false;
    return !LayerMedia::StillMatches(*layer.mediaSource);
}

// A picture nobody changed goes back as the bytes it was read from: one decoded scaled down keeps its
// full size, and one that could not be decoded is kept as the user had it.
bool WritePicture(const AnimatedImage& layer, const fs::path& target) {
    std::error_code error;
    const bool changed = layer.IsPictureAsRead() && SourceChanged(layer, layer.picturePath);
    if (changed && !layer.image) {
        engine::Log::Error("The picture file " + layer.picturePath +
                           " changed since its package was loaded; it is not saved as this layer's");
        return false;
    }
    if (layer.IsPictureAsRead() && !changed && fs::is_regular_file(layer.picturePath, error))
        return CopySourceFile(layer.picturePath, target);
    if (!layer.image) {
        engine::Log::Error("Layer " + target.filename().string() + " has no picture to save");
        return false;
    }
    if (layer.IsPictureAsRead())
        engine::Log::Warning("The picture file " + layer.picturePath +
                             " is gone; saving the picture as shown");
    return layer.image->SavePng(target);
}

}  // namespace

bool SaveLayerMedia(const AnimatedImage& layer, const fs::path& folder) {
    if (layer.isIcon || !layer.imageName) return true;
    const auto plain = PlainMediaName(*layer.imageName);
    if (!plain) {
        engine::Log::Error("Layer media name \"" + *layer.imageName + "\" is not a file name");
        return false;
    }
    const fs::path target = folder / *plain;
    if (layer.isGif && SourceChanged(layer, layer.videoPath)) {
        engine::Log::Error("The GIF file " + layer.videoPath +
                           " changed since its package was loaded; it is not saved as this layer's");
        return false;
    }
    if (layer.isGif || layer.isVideo) return CopySourceFile(layer.videoPath, target);
    return WritePicture(layer, target);
}

}  // namespace quilby
