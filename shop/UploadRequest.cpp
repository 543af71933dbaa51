/*
 * Turns an upload's fields and file paths into the request path and the form parts to send. Text
 * fields come first, then the icon and banner packages, each followed by its thumbnail.
 */
#include "shop/UploadRequest.h"

#include <filesystem>
#include <stdexcept>

#include "engine/core/FileContents.h"

namespace quilby {
namespace {

FormPart FilePart(const std::string& name, const std::string& path, const char* contentType) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // A file of exactly 20000000 bytes passes. If the size can't be found, the read below decides
    // and reports the failure.
    if (!error && size > UploadRequest::kMaxFileBytes)
        throw std::runtime_error(path + " is too large to upload");
    auto bytes = engine::ReadWholeFile(path);
    if (!bytes) throw std::runtime_error("cannot read " + path);
    return {name, std::move(*bytes), std::filesystem::path(path).filename().string(), contentType};
}

void AddPackage(std::vector<FormPart>& parts, const std::string& prefix, const std::string& package,
                const std::string& thumbnail) {
    // An empty path means the part is not being sent. A new upload with just an icon has four
    // parts: two texts, the package and its thumbnail.
    if (package.empty()) return;
    if (thumbnail.empty()) throw std::runtime_error("the package " + package + " has no thumbnail");
    parts.push_back(FilePart(prefix + "File", package, "application/zip"));
    parts.push_back(FilePart(prefix + "Thumbnail", thumbnail, "image/png"));
}

}  // namespace

std::string UploadRequest::Path() const {
    return std::string("/animations/") + (updateId.empty() ? "create" : "update");
}

std::vector<FormPart> UploadRequest::ReadForm() const {
    std::vector<FormPart> parts = {{"Name", name, "", ""}, {"Description", description, "", ""}};
    if (!updateId.empty()) parts.push_back({"OnlineAnimationId", updateId, "", ""});
    AddPackage(parts, "Icon", iconPath, iconThumbnailPath);
    AddPackage(parts, "Banner", bannerPath, bannerThumbnailPath);
    return parts;
}

}  // namespace quilby
