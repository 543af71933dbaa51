#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Task.h"
#include "shop/FormPart.h"
#include "shop/RequestLimits.h"
#include "shop/RequestType.h"
#include "shop/WebReply.h"

struct curl_slist;
struct curl_mime;

namespace quilby {

// Done when a request has finished, whatever its outcome; the request carries the answer.
using WebRequestAwaiter = engine::Task<void>;

// One service request on a libcurl easy handle: its method, URL, headers and body, then its answer.
// Built and finished on the main thread; WebTransfers drives it.
class WebRequest {
public:
    WebRequest(RequestType type, std::string url, RequestLimits limits);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Throws for a name or value that would break the request's head (a line break, or a name with a
    // colon or blank). An empty value goes out as an empty header.
    void SetHeader(const std::string& name, const std::string& value);
    // The body, sent as "application/json".
    void SetJsonBody(std::string text);
    // A multipart form ("multipart/form-data"), its parts in order.
    void SetForm(const std::vector<FormPart>& parts);

    const std::string& Url() const { return url_; }
    RequestType Type() const { return type_; }
    const WebReply& Reply() const { return reply_; }
    WebRequestAwaiter Done() const { return done_.GetTask(); }

    // For WebTransfers: the easy handle set up to send, or null when the request may not go out (it is
    // then finished, its reply saying why).
    void* Prepare();
    void* Handle() const { return handle_; }
    // The transfer ended with this CURLcode.
    void Finish(int code);
    // Ends a request that never ran, or was stopped, as a network error.
    void Fail(const std::string& why);

    // For the handle's callbacks: answer bytes as they arrive (false refuses them: too many), and the
    // request's head as it went out.
    bool TakeAnswerBytes(const char* data, std::size_t size);
    void RecordSentHead(std::string_view head);

private:
    void Complete();

    RequestType type_;
    std::string url_;
    RequestLimits limits_;
    void* handle_ = nullptr;
    curl_slist* headers_ = nullptr;
    curl_mime* form_ = nullptr;
    std::string body_;
    bool hasBody_ = false;
    bool tooLarge_ = false;
    bool finished_ = false;
    std::vector<char> errorBuffer_;
    WebReply reply_;
    engine::TaskSource<void> done_;
};

}  // namespace quilby
