#pragma once

#include <httplib.h>

#include "server/ServiceContext.h"

namespace quilby::service {

// Reviews: one per user and animation, reports, their moderation, and the average rating.
class ReviewRoutes {
public:
    static constexpr int kPageSize = 20;
    static constexpr std::size_t kMaxDescriptionBytes = 2000;

    static void Add(httplib::Server& server, ServiceContext& context);
};

}  // namespace quilby::service
