#include "shop/WebTransfers.h"

#include <curl/curl.h>

#include <algorithm>
#include <utility>

namespace quilby {
namespace {

// A page of results asks for a rating of every row at once. More connections than the service has
// workers would wait for a worker's idle connection to time out; beyond this, requests wait their turn
// for an open connection instead.
constexpr long kMaxHostConnections = 6;

}  // namespace

WebTransfers::~WebTransfers() {
    StopAll("the request was stopped");
    if (multi_) curl_multi_cleanup(multi_);
}

void WebTransfers::Send(std::shared_ptr<WebRequest> request) {
    void* handle = request->Prepare();
    if (!handle) return;
    if (!multi_) {
        multi_ = curl_multi_init();
        if (multi_) curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxHostConnections);
    }
    if (!multi_ || curl_multi_add_handle(multi_, handle) != CURLM_OK)
        return request->Fail("cannot start the request");
    running_.push_back(std::move(request));
}

void WebTransfers::Step() {
    if (running_.empty()) return;
    int stillRunning = 0;
    curl_multi_perform(multi_, &stillRunning);
    std::vector<std::pair<std::shared_ptr<WebRequest>, CURLcode>> finished;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        WebRequest* request = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
        const CURLcode code = message->data.result;
        curl_multi_remove_handle(multi_, message->easy_handle);
        const auto found = std::find_if(running_.begin(), running_.end(),
                                        [&](const auto& running) { return running.get() == request; });
        if (found == running_.end()) continue;
        finished.emplace_back(std::move(*found), code);
        running_.erase(found);
    }
    // Awaiters resume here and may start new requests: the list is no longer being walked.
    for (auto& [request, code] : finished) request->Finish(code);
}

void WebTransfers::StopAll(const std::string& why) {
    auto stopped = std::move(running_);
    running_.clear();
    for (const auto& request : stopped) curl_multi_remove_handle(multi_, request->Handle());
    for (const auto& request : stopped) request->Fail(why);
}

}  // namespace quilby
