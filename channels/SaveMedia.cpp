#include "channels/SaveMedia.h"

#include <system_error>

#include "animations/AnimatedImage.h"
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

bool CopySourceFile(const AnimatedImage& layer, const fs::path& target) {
    std::error_code error;
    // Layers duplicated in the editor share their file and its name: the last copy is the same bytes.
    fs::copy_file(layer.videoPath, target, fs::copy_options::overwrite_existing, error);
    if (!error) return true;
    engine::Log::Error("Could not copy " + layer.videoPath + " to " + target.string() + ": " +
                       error.message());
    return false;
}

bool WritePicture(const AnimatedImage& layer, const fs::path& target) {
    if (!layer.image) {
        engine::Log::Error("Layer " + target.filename().string() + " has no picture to save");
        return false;
    }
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
    if (layer.isGif || layer.isVideo) return CopySourceFile(layer, target);
    return WritePicture(layer, target);
}

}  // namespace quilby
