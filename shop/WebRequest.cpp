/*
 * Carries one HTTP exchange on a curl easy handle. Headers and a body or form are gathered first,
 * then Prepare turns them into handle options. While the transfer runs, curl's callbacks feed the
 * answer's bytes and the outgoing head into the reply. Finish or Fail ends it, and both go through
 * Complete, which releases whoever awaits the request; the first ending counts and later ones
 * change nothing.
 */
#include "shop/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "shop/ServiceAddress.h"

namespace quilby {
namespace {

CURL* NewHandle() {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* handle = curl_easy_init();
    if (!handle) throw std::runtime_error("cannot make an HTTP request");
    return handle;
}

// curl takes a return smaller than the chunk as an order to abort, so 0 stops a refused answer.
std::size_t CollectAnswer(char* data, std::size_t size, std::size_t count, void* self) {
    const std::size_t bytes = size * count;
    return static_cast<WebRequest*>(self)->TakeAnswerBytes(data, bytes) ? bytes : 0;
}

int WatchTraffic(CURL*, curl_infotype kind, char* data, std::size_t size, void* self) {
    if (kind == CURLINFO_HEADER_OUT) static_cast<WebRequest*>(self)->RecordSentHead({data, size});
    return 0;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

bool IsHeaderName(const std::string& name) {
    return !name.empty() && name.find_first_of(":; \t\r\n") == std::string::npos;
}

// To curl a timeout of 0 means its default or no limit, so a tiny positive value such as 0.0004 s,
// which truncates to 0, is raised to 1 ms.
long Milliseconds(double seconds) {
    return seconds <= 0 ? 0 : std::max(1L, static_cast<long>(seconds * 1000));
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

WebRequest::WebRequest(RequestType type, std::string url, RequestLimits limits)
    : type_(type),
      url_(std::move(url)),
      limits_(limits),
      handle_(NewHandle()),
      errorBuffer_(CURL_ERROR_SIZE, '\0') {}

WebRequest::~WebRequest() {
    // The handle goes first because it still points at the form and the header list.
    curl_easy_cleanup(handle_);
    curl_mime_free(form_);
    curl_slist_free_all(headers_);
}

void WebRequest::SetHeader(const std::string& name, const std::string& value) {
    if (!IsHeaderName(name) || HasLineBreak(value))
        throw std::invalid_argument("the header " + name + " cannot go into a request");
    // curl drops a header given as "Name:"; "Name;" sends it with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    // On failure the append returns null and leaves the old list whole, so headers_ is replaced
    // after the check and the destructor can still free it.
    curl_slist* grown = curl_slist_append(headers_, line.c_str());
    if (!grown) throw std::runtime_error("cannot add the header " + name);
    headers_ = grown;
}

void WebRequest::SetJsonBody(std::string text) {
    body_ = std::move(text);
    hasBody_ = true;
    SetHeader("Content-Type", "application/json");
}

// curl copies names and bytes, so the parts may go once this returns. If a part fails, the
// half-built form stays in form_ for the destructor.
void WebRequest::SetForm(const std::vector<FormPart>& parts) {
    curl_mime_free(form_);
    form_ = curl_mime_init(handle_);
    if (!form_) throw std::runtime_error("cannot make a form");
    for (const FormPart& part : parts) {
        curl_mimepart* added = curl_mime_addpart(form_);
        if (!added || curl_mime_name(added, part.name.c_str()) != CURLE_OK ||
            curl_mime_data(added, part.bytes.data(), part.bytes.size()) != CURLE_OK ||
            (!part.fileName.empty() && curl_mime_filename(added, part.fileName.c_str()) != CURLE_OK) ||
            (!part.contentType.empty() && curl_mime_type(added, part.contentType.c_str()) != CURLE_OK))
            throw std::runtime_error("cannot add the form part " + part.name);
    }
}

void* WebRequest::Prepare() {
    std::string refusal;
    if (!ServiceAddress::IsAllowed(url_, refusal)) {
        Fail(refusal);
        return nullptr;
    }
    const bool plainHttp = url_.compare(0, 7, "http://") == 0;
    const bool posting = type_ == RequestType::POST;
    // No "100 Continue" round trip: the body goes with the head.
    curl_slist* grown = curl_slist_append(headers_, "Expect:");
    // A POST without a body carries no content type at all.
    if (grown && posting && !hasBody_ && !form_) grown = curl_slist_append(grown, "Content-Type:");
    if (!grown) throw std::runtime_error("cannot add the request's headers");
    headers_ = grown;

    CURL* handle = handle_;
    curl_easy_setopt(handle, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // The path goes out exactly as built; its values are already encoded.
    curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Plain http only ever goes to this machine: never through a proxy, where the identity would show.
    if (plainHttp) curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(limits_.connectTimeoutSeconds));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, Milliseconds(limits_.timeoutSeconds));
    // Stops an answer whose stated length is too large; TakeAnswerBytes counts the bytes for one
    // that states none.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxAnswerBytes));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer_.data());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CollectAnswer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    // The head that went out is read back for its header names; nothing is printed.
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &WatchTraffic);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle, CURLOPT_PRIVATE, this);
    if (form_) {
        curl_easy_setopt(handle, CURLOPT_MIMEPOST, form_);
    } else if (hasBody_ || posting) {
        // curl keeps a pointer to the body, not a copy, so body_ must not change until the
        // transfer ends. The explicit size also makes a bodiless POST go out with length 0.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body_.c_str());
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    // The options above choose POST or GET by themselves; other methods need naming, as does a GET
    // that carries a body, which curl would otherwise send as a POST.
    if (type_ != RequestType::POST && (type_ != RequestType::GET || hasBody_ || form_))
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, RequestMethodName(type_));
    return handle;
}

bool WebRequest::TakeAnswerBytes(const char* data, std::size_t size) {
    // Subtracting avoids an overflowing sum, and the stored size never passes the limit: with a
    // limit of 100 and 90 held, 10 more fit and 11 are refused.
    if (size > limits_.maxAnswerBytes - reply_.body.size()) {
        tooLarge_ = true;
        return false;
    }
    reply_.body.append(data, size);
    return true;
}

void WebRequest::RecordSentHead(std::string_view head) {
    reply_.sentHeaderSizes.clear();
    bool requestLine = true;
    while (!head.empty()) {
        const auto end = head.find('\n');
        const std::string_view line = head.substr(0, end);
        head = end == std::string_view::npos ? std::string_view{} : head.substr(end + 1);
        // The request line may hold a colon in its path, so it is skipped before lines are split
        // into names and values.
        if (std::exchange(requestLine, false)) continue;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        reply_.sentHeaderSizes[std::string(Trimmed(line.substr(0, colon)))] =
            Trimmed(line.substr(colon + 1)).size();
    }
}

void WebRequest::Finish(int code) {
    if (finished_) return;
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
        char* contentType = nullptr;
        curl_easy_getinfo(handle_, CURLINFO_CONTENT_TYPE, &contentType);
        reply_.statusCode = status;
        // An error status keeps its body, so callers can read what the service said.
        reply_.httpError = status >= 400;
        reply_.contentType = contentType ? contentType : "";
        Complete();
        return;
    }
    const auto result = static_cast<CURLcode>(code);
    // A refusal by TakeAnswerBytes reaches here as a plain write error, so tooLarge_ supplies the
    // real reason. Otherwise curl's own message is used, or the code's general text when the
    // buffer is empty.
    if (tooLarge_ || result == CURLE_FILESIZE_EXCEEDED)
        Fail("the answer is larger than " + std::to_string(limits_.maxAnswerBytes) + " bytes");
    else
        Fail(errorBuffer_[0] ? std::string(errorBuffer_.data()) : std::string(curl_easy_strerror(result)));
}

void WebRequest::Fail(const std::string& why) {
    if (finished_) return;
    reply_.networkError = true;
    reply_.httpError = false;
    reply_.statusCode = 0;
    reply_.errorText = why;
    // A partly received answer is dropped, so callers don't take it for a whole one.
    reply_.body.clear();
    reply_.contentType.clear();
    Complete();
}

void WebRequest::Complete() {
    finished_ = true;
    done_.SetResult();
}

}  // namespace quilby
