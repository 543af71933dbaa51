#pragma once

#include <httplib.h>

#include "server/ServiceContext.h"

namespace quilby::service {

// The messages the service holds for a user; each user reads and deletes only their own.
class MessageRoutes {
public:
    static void Add(httplib::Server& server, ServiceContext& context);
};

}  // namespace quilby::service
