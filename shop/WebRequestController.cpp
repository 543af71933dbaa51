/*
 * Talks to the animation service: the Send methods build a path, add the identity headers where
 * wanted and give back the answer. Those for JSON, empty and form requests meet in
 * HandleWebRequest, which hands the request to the shared transfers and resumes once it has
 * finished; Update moves those transfers on. Thumbnails take a route of their own, where a routine
 * waits for a free slot, then sends, decodes and fills an image. Requests are built through the
 * one claimed component, so Awake has to run before them.
 */
#include "shop/WebRequestController.h"

#include <stdexcept>
#include <utility>

#include "engine/assets/PropertyReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/OutsideWork.h"
#include "engine/core/Worker.h"
#include "engine/media/Texture.h"
#include "engine/ui/RawImage.h"
#include "launcher/SingleInstance.h"
#include "shop/ExtensionMethods.h"
#include "shop/ServiceAddress.h"
#include "shop/UrlPath.h"

namespace quilby {
namespace {

using engine::Task;

std::string KindName(CHANNELTYPE type) {
    return type == CHANNELTYPE::BANNER ? "banner" : "icon";
}

// Valid UTF-8 with no control characters but tabs and line breaks: text a log line may hold.
bool IsPlainText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if ((lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r') || lead == 0x7f) return false;
            ++i;
            continue;
        }
        // The lead byte gives the length: 0xC3 means 2, 0xE2 means 3, 0xF0 means 4. Stray
        // continuation bytes, and 0xC0 and 0xC1, which could start only overlong forms, give 0 and
        // are refused.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (length == 0 || lead > 0xF4 || i + length > text.size()) return false;
        // The mask keeps the lead's payload bits, 0x0F for a length of 3. E2 82 AC then builds
        // 0x2, 0x82 and 0x20AC, six bits at a time.
        std::uint32_t point = lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // A code point must need the length it was given: E0 80 AF decodes to 0x2F, below 0x800,
        // and is refused, as are the surrogates.
        const std::uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

std::string DescribeAnswer(const WebReply& reply) {
    // The size is tested first, so a large package is not scanned byte by byte. What fails either
    // test is logged as its size and type, such as "5000 bytes of image/png".
    if (reply.body.size() <= WebRequestController::kMaxLoggedAnswerBytes && IsPlainText(reply.body))
        return reply.body;
    return std::to_string(reply.body.size()) + " bytes of " +
           (reply.contentType.empty() ? std::string("no stated type") : reply.contentType);
}

// Puts a fetched thumbnail, or else the replacement, into the target, hiding it when there is neither.
void DeliverThumbnail(const engine::Ref<engine::RawImage>& target,
                      const std::shared_ptr<engine::Texture>& texture,
                      const std::shared_ptr<engine::Texture>& replacement,
                      const WebRequestController::ThumbnailAction& action) {
    const auto& shown = texture ? texture : replacement;
    if (engine::RawImage* image = target.Get()) {
        if (shown) image->SetTexture(shown);
        image->GetNode()->SetActive(shown != nullptr);
    }
    // The action gets the fetched texture, not the replacement, so null tells it that the fetch
    // brought no picture.
    if (action) action(texture);
}

// The upload's files, read whole before anything is sent, on a worker. Not a coroutine itself: the lambda
// keeps its own copy of the upload, outside any coroutine frame.
Task<std::vector<FormPart>> ReadFormOffTheMainThread(UploadRequest upload) {
    return engine::Worker::Run([upload = std::move(upload)] { return upload.ReadForm(); });
}

// A thumbnail download's place among those in flight, given back however its routine ends.
class ThumbnailSlot {
public:
    explicit ThumbnailSlot(WebRequestController& owner) : owner_(&owner) {
        ++owner.numberOfThumbnailRequests;
    }
    ~ThumbnailSlot() { Release(); }
    ThumbnailSlot(const ThumbnailSlot&) = delete;
    ThumbnailSlot& operator=(const ThumbnailSlot&) = delete;
    // Clearing the owner makes a second call do nothing: the routine releases early, and the
    // destructor calls this again. The Ref also keeps a slot from touching a controller that is
    // gone.
    void Release() {
        if (WebRequestController* owner = owner_.Get()) --owner->numberOfThumbnailRequests;
        owner_ = nullptr;
    }

private:
    engine::Ref<WebRequestController> owner_;
};

}  // namespace

// A fixed-step run waits for the service's answers as for its workers, so a script's taps land on what
// the answers bring however slow the network is.
void WebRequestController::Awake() {
    if (SingleInstance<WebRequestController>::Claim(this))
        engine::OutsideWork::SetInFlight(&RequestsInFlight);
}

void WebRequestController::OnDestroy() {
    // An instance without the claim stops here, or it would clear the counter the claimed one
    // registered.
    if (!SingleInstance<WebRequestController>::Release(this)) return;
    transfers_.StopAll("the service client stopped");
    engine::OutsideWork::SetInFlight(nullptr);
}

void WebRequestController::Update() {
    transfers_.Step();
}

void WebRequestController::ReadProperties(const engine::PropertyReader& reader) {
    host = reader.String("host", host);
    // Must be at least 1, because DownloadThumbnailRoutine waits while the number in flight has
    // reached it.
    maxNumberOfThumbnailRequests = reader.Int("maxNumberOfThumbnailRequests", maxNumberOfThumbnailRequests);
    connectTimeoutSeconds = reader.Float("connectTimeoutSeconds", static_cast<float>(connectTimeoutSeconds));
    timeoutSeconds = reader.Float("timeoutSeconds", static_cast<float>(timeoutSeconds));
    packageTimeoutSeconds = reader.Float("packageTimeoutSeconds", static_cast<float>(packageTimeoutSeconds));
    std::string refusal;
    // A refused host is kept with a warning; WebRequest::Prepare repeats the check on the whole
    // URL and ends a refused request as a network error.
    if (!ServiceAddress::IsAllowed(host, refusal)) reader.Warning("host: " + refusal);
}

void WebRequestController::SetHost(const std::string& url) {
    WebRequestController* self = SingleInstance<WebRequestController>::Require("SetHost");
    if (!self) return;
    // Affects requests built from now on; those already made hold their own URL.
    self->host = url;
    engine::Log::Info("The animation service for this run: " + url);
}

int WebRequestController::RequestsInFlight() {
    return _instance ? _instance->transfers_.InFlight() : 0;
}

WebRequestController& WebRequestController::Instance() {
    WebRequestController* self = SingleInstance<WebRequestController>::Require("a service request");
    if (!self) throw std::runtime_error("there is no WebRequestController");
    return *self;
}

std::string WebRequestController::GetUrl(const std::string& target) {
    // Joined as they are, with no slash added or dropped: the paths built here start with one, so
    // the host should end without.
    return Instance().host + target;
}

// The identity is asked for on each call, so a login shows in the next request. Both names are
// present even when no identity source is set, which the lookups with at("UserId") rely on.
WebRequestController::Headers WebRequestController::GetAuthHeader() {
    const WebRequestController& self = Instance();
    const ServiceIdentity who = self.identity ? self.identity() : ServiceIdentity{};
    return {{"UserId", who.userId}, {"UserAuth", who.auth}};
}

std::shared_ptr<WebRequest> WebRequestController::NewRequest(RequestType type, const std::string& target,
                                                             AnswerHandling handling) {
    const WebRequestController& self = Instance();
    // The limits are copied into the request, so later changes to the fields leave it alone.
    // Packages get their own time and size limits.
    const RequestLimits limits{
        .connectTimeoutSeconds = self.connectTimeoutSeconds,
        .timeoutSeconds = handling.package ? self.packageTimeoutSeconds : self.timeoutSeconds,
        .maxAnswerBytes = handling.package ? self.maxPackageBytes : self.maxAnswerBytes};
    return std::make_shared<WebRequest>(type, GetUrl(target), limits);
}

// The coroutine's parameters are taken by value because they live on in its frame; a reference
// could dangle once the caller's argument is gone while the request is awaited.
Task<WebReply> WebRequestController::SendJsonWebRequest(RequestType type, std::string target,
                                                        std::optional<nlohmann::ordered_json> body,
                                                        std::optional<Headers> headers,
                                                        AnswerHandling handling) {
    auto request = NewRequest(type, target, handling);
    // Text that is not valid UTF-8 would make dump throw; the replace handler puts U+FFFD in its
    // place.
    if (body)
        request->SetJsonBody(body->dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    co_return co_await HandleWebRequest(std::move(request), std::move(headers), handling);
}

Task<WebReply> WebRequestController::SendEmptyWebRequest(RequestType type, std::string target,
                                                         std::optional<Headers> headers,
                                                         AnswerHandling handling) {
    co_return co_await SendJsonWebRequest(type, std::move(target), std::nullopt, std::move(headers),
                                          handling);
}

Task<WebReply> WebRequestController::SendFormWebRequest(std::string target, std::vector<FormPart> formData,
                                                        std::optional<Headers> headers) {
    auto request = NewRequest(RequestType::POST, target, {});
    request->SetForm(formData);
    co_return co_await HandleWebRequest(std::move(request), std::move(headers), {});
}

Task<WebReply> WebRequestController::HandleWebRequest(std::shared_ptr<WebRequest> request,
                                                      std::optional<Headers> headers,
                                                      AnswerHandling handling) {
    if (headers) {
        for (const auto& [name, value] : *headers) request->SetHeader(name, value);
    }
    Instance().transfers_.Send(request);
    co_await ExtensionMethods::GetAwaiter(*request);
    const WebReply& reply = request->Reply();
    // A network error is logged and returned, not thrown, so callers have to look at the reply. An
    // HTTP error status takes the same logging path as an ordinary answer.
    if (reply.networkError)
        engine::Log::Warning("Error while sending to server: " + reply.errorText);
    else if (handling.logsAnswer)
        engine::Log::Info("Received: " + DescribeAnswer(reply));
    // Copied out here, since the reference points into the request, which may go when this
    // coroutine ends.
    co_return reply;
}

Task<WebReply> WebRequestController::SendCreateUser(std::string requestName, std::string requestEmail) {
    // Inner pairs that start with a string make nlohmann build an object, and the ordered type
    // keeps the keys as written.
    nlohmann::ordered_json body = {{"username", requestName}, {"email", requestEmail}};
    co_return co_await SendJsonWebRequest(RequestType::POST, "/users/create", std::move(body), std::nullopt);
}

Task<WebReply> WebRequestController::SendLoginUser(std::string requestEmail) {
    nlohmann::ordered_json body = {{"email", requestEmail}};
    co_return co_await SendJsonWebRequest(RequestType::POST, "/users/login", std::move(body), std::nullopt);
}

Task<WebReply> WebRequestController::SendAuthUser(std::string requestedCode) {
    nlohmann::ordered_json body = {{"emailCode", requestedCode}};
    const std::string userId = GetAuthHeader().at("UserId");
    // The user is named by the path, without identity headers, and the answer is kept out of the
    // log.
    co_return co_await SendJsonWebRequest(RequestType::POST, "/users/auth/" + UrlPath::Encode(userId),
                                          std::move(body), std::nullopt, {.logsAnswer = false});
}

Task<WebReply> WebRequestController::SendCheckLogin() {
    co_return co_await SendEmptyWebRequest(RequestType::GET, "/users/checklogin", GetAuthHeader());
}

// A failed request, an error status, or a rank that is missing or not an integer yields USER, so
// higher rights need a clear answer.
Task<UserRank> WebRequestController::SendGetRank() {
    std::optional<WebReply> reply;
    try {
        reply = co_await SendCheckLogin();
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("The rank could not be asked for: ") + error.what());
    }
    if (!reply || !reply->Succeeded()) co_return UserRank::USER;
    const auto answer = ExtensionMethods::GetJsonResponse(*reply);
    const auto rank = answer.find("rank");
    if (rank == answer.end() || !rank->is_number_integer()) co_return UserRank::USER;
    // Read as 64 bits so that the range is tested before narrowing: 3 gives ADMIN, 4 and -1 give
    // USER, and 4294967297 cannot wrap round to 1, which is VERIFIED.
    const auto value = rank->get<std::int64_t>();
    co_return value >= 0 && value <= static_cast<int>(UserRank::ADMIN) ? static_cast<UserRank>(value)
                                                                       : UserRank::USER;
}

Task<WebReply> WebRequestController::SendCreateAnimation(UploadRequest upload) {
    // Taken before the move below empties the upload.
    const std::string target = upload.Path();
    std::vector<FormPart> form = co_await ReadFormOffTheMainThread(std::move(upload));
    co_return co_await SendFormWebRequest(target, std::move(form), GetAuthHeader());
}

// The package flag brings the package limits for time and size in NewRequest.
Task<WebReply> WebRequestController::SendDownloadAnimation(std::string animationId, CHANNELTYPE channeltype) {
    co_return co_await SendEmptyWebRequest(
        RequestType::GET,
        "/animations/download/" + UrlPath::Encode(animationId) + "/" + KindName(channeltype), GetAuthHeader(),
        {.package = true});
}

Task<WebReply> WebRequestController::SendIncreaseDownloadAnon(std::string animationId) {
    co_return co_await SendEmptyWebRequest(
        RequestType::POST, "/animations/increasedownload/anon/" + UrlPath::Encode(animationId), std::nullopt);
}

Task<WebReply> WebRequestController::SendIncreaseDownloadRegistered(std::string animationId) {
    co_return co_await SendEmptyWebRequest(
        RequestType::POST, "/animations/increasedownload/registered/" + UrlPath::Encode(animationId),
        GetAuthHeader());
}

void WebRequestController::SendDownloadThumbnail(const std::string& animationId, CHANNELTYPE channeltype,
                                                 engine::Ref<engine::RawImage> targetTexture,
                                                 std::shared_ptr<engine::Texture> replacement,
                                                 ThumbnailAction action) {
    WebRequestController* self = SingleInstance<WebRequestController>::Require("SendDownloadThumbnail");
    // Without a component nothing is requested, and the target gets the replacement at once.
    if (!self) return DeliverThumbnail(targetTexture, nullptr, replacement, action);
    auto request =
        NewRequest(RequestType::GET,
                   "/animations/thumbnail/" + UrlPath::Encode(animationId) + "/" + KindName(channeltype), {});
    // The identity is fixed now, not when a slot comes free, which may be many frames later.
    for (const auto& [name, value] : GetAuthHeader()) request->SetHeader(name, value);
    self->StartRoutine(self->DownloadThumbnailRoutine(std::move(request), std::move(targetTexture),
                                                      std::move(replacement), std::move(action)));
}

engine::Routine WebRequestController::DownloadThumbnailRoutine(std::shared_ptr<WebRequest> request,
                                                               engine::Ref<engine::RawImage> targetTexture,
                                                               std::shared_ptr<engine::Texture> replacement,
                                                               ThumbnailAction action) {
    while (numberOfThumbnailRequests >= maxNumberOfThumbnailRequests) co_await engine::WaitFrame();
    // No suspension lies between the loop's last test and this count, so two routines cannot take
    // the same place: with a maximum of 4, the fifth waits.
    ThumbnailSlot slot(*this);
    try {
        transfers_.Send(request);
    } catch (const std::exception& error) {
        // Finishing the request here lets the await below return, so the replacement and the
        // action still come.
        request->Fail(error.what());
    }
    co_await ExtensionMethods::GetAwaiter(*request);
    // Given back before decoding and the action, so that a waiting download can start without
    // them.
    slot.Release();
    const WebReply& reply = request->Reply();
    const auto texture = reply.Succeeded() ? engine::Texture::Decode(reply.body) : nullptr;
    DeliverThumbnail(targetTexture, texture, replacement, action);
}

Task<WebReply> WebRequestController::SendSearchAnimation(SearchRequest search) {
    co_return co_await SendEmptyWebRequest(RequestType::GET, search.Path(), GetAuthHeader());
}

Task<WebReply> WebRequestController::SendGetAnimation(std::string id) {
    co_return co_await SendEmptyWebRequest(RequestType::GET, "/animations/get/" + UrlPath::Encode(id),
                                           GetAuthHeader());
}

// The number needs no encoding: to_string gives digits and at most a minus sign.
Task<WebReply> WebRequestController::SendHeartAnimation(int target, std::string id) {
    co_return co_await SendEmptyWebRequest(
        RequestType::POST, "/animations/likes/" + UrlPath::Encode(id) + "/" + std::to_string(target),
        GetAuthHeader());
}

// The outer std::string is what lets the pieces be joined, as two character pointers cannot be
// added.
Task<WebReply> WebRequestController::SendReviewAnimation(bool approve, std::string id) {
    co_return co_await SendEmptyWebRequest(
        RequestType::POST,
        std::string("/animations/") + (approve ? "approve" : "reject") + "/" + UrlPath::Encode(id),
        GetAuthHeader());
}

Task<WebReply> WebRequestController::SendDeleteAnimation(std::string id) {
    co_return co_await SendEmptyWebRequest(RequestType::DELETE, "/animations/delete/" + UrlPath::Encode(id),
                                           GetAuthHeader());
}

Task<WebReply> WebRequestController::SendGetReviews(std::string id, int page) {
    co_return co_await SendEmptyWebRequest(
        RequestType::GET, "/reviews/search/" + UrlPath::Encode(id) + "/" + std::to_string(page),
        GetAuthHeader());
}

Task<WebReply> WebRequestController::SendGetFlaggedReviews(int page) {
    co_return co_await SendEmptyWebRequest(RequestType::GET, "/reviews/reported/" + std::to_string(page),
                                           GetAuthHeader());
}

Task<WebReply> WebRequestController::SendApproveRating(std::string id) {
    co_return co_await SendEmptyWebRequest(RequestType::POST, "/reviews/approve/" + UrlPath::Encode(id),
                                           GetAuthHeader());
}

Task<WebReply> WebRequestController::SendDeleteReview(std::string id) {
    co_return co_await SendEmptyWebRequest(RequestType::DELETE, "/reviews/delete/" + UrlPath::Encode(id),
                                           GetAuthHeader());
}

Task<WebReply> WebRequestController::SendReportReview(std::string id) {
    co_return co_await SendEmptyWebRequest(RequestType::POST, "/reviews/report/" + UrlPath::Encode(id),
                                           GetAuthHeader());
}

// The ids are encoded one by one, so a slash within one, sent as "%2F", cannot shift the segments.
Task<WebReply> WebRequestController::SendGetReview(std::string animationId, std::string userId) {
    co_return co_await SendEmptyWebRequest(
        RequestType::GET, "/reviews/get/" + UrlPath::Encode(animationId) + "/" + UrlPath::Encode(userId),
        GetAuthHeader());
}

Task<WebReply> WebRequestController::SendAddReview(std::string animationId, std::string description,
                                                   int rating) {
    // Body values need no percent-encoding, since dump does the escaping; the rating goes as a
    // JSON number with no range test here.
    nlohmann::ordered_json body = {
        {"animationId", animationId}, {"description", description}, {"rating", rating}};
    co_return co_await SendJsonWebRequest(RequestType::POST, "/reviews/create", std::move(body),
                                          GetAuthHeader());
}

Task<WebReply> WebRequestController::SendGetRating(std::string animationId) {
    co_return co_await SendEmptyWebRequest(
        RequestType::GET, "/reviews/rating/" + UrlPath::Encode(animationId), GetAuthHeader());
}

Task<WebReply> WebRequestController::SendGetMessages() {
    // Asked for once, so the id in the path and the one in the headers are the same user's.
    const Headers headers = GetAuthHeader();
    co_return co_await SendEmptyWebRequest(RequestType::GET,
                                           "/messages/get/" + UrlPath::Encode(headers.at("UserId")), headers);
}

Task<WebReply> WebRequestController::SendDeleteMessage(std::string id) {
    co_return co_await SendEmptyWebRequest(RequestType::DELETE, "/messages/delete/" + UrlPath::Encode(id),
                                           GetAuthHeader());
}

}  // namespace quilby
