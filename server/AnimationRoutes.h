#pragma once

#include <httplib.h>

#include "server/ServiceContext.h"

namespace quilby::service {

// Uploads and updates, search, the record, downloads, thumbnails, likes, moderation and deletion.
class AnimationRoutes {
public:
    static constexpr int kPageSize = 20;
    static constexpr std::size_t kMaxTitleBytes = 200;
    static constexpr std::size_t kMaxDescriptionBytes = 4000;
    static constexpr std::size_t kMaxThumbnailBytes = 2'000'000;

    static void Add(httplib::Server& server, ServiceContext& context);
};

}  // namespace quilby::service
