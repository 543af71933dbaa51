#pragma once

#include <httplib.h>

#include <fstream>
#include <mutex>

#include "server/Database.h"
#include "server/Outbox.h"
#include "server/ServiceContext.h"
#include "server/ServiceOptions.h"

namespace quilby::service {

// The running service: the store and the mail under the data folder, every route, the request log, and
// a clean stop on SIGTERM or SIGINT.
class AnimationService {
public:
    static constexpr std::size_t kMaxBodyBytes = std::size_t{20} * 1024 * 1024;
    static constexpr std::size_t kRequestsPerConnection = 100;

    // Throws DatabaseError when the data folder's store cannot be opened.
    explicit AnimationService(const ServiceOptions& options);

    // Binds, announces the address on standard output and in DIR/port, and serves until a stop signal.
    // The process's stop signals must be blocked before any thread starts. False when it cannot bind.
    bool Run();

private:
    void AddRoutes();
    void LogRequest(const httplib::Request& request);
    bool WritePortFile(int port) const;
    int Bind();

    ServiceOptions options_;
    Database database_;
    Outbox outbox_;
    ServiceContext context_;
    httplib::Server server_;
    std::ofstream requestLog_;
    std::mutex logMutex_;
    int listenSocket_ = -1;
};

}  // namespace quilby::service
