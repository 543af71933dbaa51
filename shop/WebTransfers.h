#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shop/WebRequest.h"

namespace quilby {

// The requests in flight, on one libcurl multi handle that the main thread steps once per frame without
// waiting: connections are made and kept for reuse, and a finished request resumes its awaiters there.
class WebTransfers {
public:
    WebTransfers() = default;
    ~WebTransfers();
    WebTransfers(const WebTransfers&) = delete;
    WebTransfers& operator=(const WebTransfers&) = delete;

    // Starts the request. Its awaiter is done when it has finished, at once when it may not go out or
    // cannot start.
    void Send(std::shared_ptr<WebRequest> request);
    // Moves every transfer on as far as it can go now, and finishes those that are done.
    void Step();
    // Ends every request in flight as a network error.
    void StopAll(const std::string& why);
    int InFlight() const { return static_cast<int>(running_.size()); }

private:
    void* multi_ = nullptr;
    std::vector<std::shared_ptr<WebRequest>> running_;
};

}  // namespace quilby
