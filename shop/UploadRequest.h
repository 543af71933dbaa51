#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shop/FormPart.h"

namespace quilby {

// An upload of an animation's icon and banner packages with their thumbnails, or an update of one.
struct UploadRequest {
    std::string name;
    std::string description;
    std::string bannerPath;
    std::string bannerThumbnailPath;
    std::string iconPath;
    std::string iconThumbnailPath;
    // The animation an update replaces; empty for a new one.
    std::string updateId;

    // Larger files are refused before they are read: the service takes no more in one request.
    static constexpr std::uintmax_t kMaxFileBytes = 20 * 1000 * 1000;

    // "/animations/create", or "/animations/update" with an update id.
    std::string Path() const;
    // The form's parts in the order the service reads them, with the files read whole. Throws, naming the
    // file, when a package has no thumbnail or a file is missing, unreadable or too large.
    std::vector<FormPart> ReadForm() const;
};

}  // namespace quilby
