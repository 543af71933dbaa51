#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "animations/ChannelType.h"
#include "engine/core/Behaviour.h"
#include "engine/core/FreshOnCopy.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "shop/FormPart.h"
#include "shop/RequestType.h"
#include "shop/SearchRequest.h"
#include "shop/ServiceIdentity.h"
#include "shop/UploadRequest.h"
#include "shop/UserRank.h"
#include "shop/WebReply.h"
#include "shop/WebTransfers.h"

namespace engine {
class RawImage;
class Texture;
}  // namespace engine

namespace quilby {

// What a service request's answer may be (a package's bounds), and whether it goes into the log.
struct AnswerHandling {
    bool package = false;
    bool logsAnswer = true;
};

// The client of the animation service: one HTTP request per service operation against `host`, with the
// identity headers and the operation's body, awaited without blocking and handed back as a WebReply that
// the caller reads. Nothing is queued, retried or cached; only thumbnail downloads are capped.
class WebRequestController : public engine::ComponentOf<WebRequestController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "WebRequestController";
    static inline WebRequestController* _instance = nullptr;

    using Headers = std::map<std::string, std::string>;
    using ThumbnailAction = std::function<void(std::shared_ptr<engine::Texture>)>;

    static constexpr const char* kDefaultHost = "http://127.0.0.1:8765";
    // Longer answers are logged by their size and type.
    static constexpr std::size_t kMaxLoggedAnswerBytes = 4096;

    // The service's base address (scheme, host and port); a request goes to host + its path.
    std::string host = kDefaultHost;
    int maxNumberOfThumbnailRequests = 2;
    int numberOfThumbnailRequests = 0;
    // Without these a service that never answers would hold its caller forever.
    double connectTimeoutSeconds = 10;
    double timeoutSeconds = 60;
    double packageTimeoutSeconds = 300;
    std::size_t maxAnswerBytes = std::size_t{1} << 20;
    std::size_t maxPackageBytes = std::size_t{64} << 20;
    // Who the requests speak for, asked anew for every request; empty values when unset.
    std::function<ServiceIdentity()> identity;

    // The base address for this run (the command line's --service); stores nothing.
    static void SetHost(const std::string& url);

    static engine::Task<WebReply> SendCreateUser(std::string requestName, std::string requestEmail);
    static engine::Task<WebReply> SendLoginUser(std::string requestEmail);
    // Its answer carries the auth token: it is never logged.
    static engine::Task<WebReply> SendAuthUser(std::string requestedCode);
    static engine::Task<WebReply> SendCheckLogin();
    // The "rank" of SendCheckLogin; USER on any error.
    static engine::Task<UserRank> SendGetRank();
    // Fails, sending nothing, when a file cannot be read or a package has no thumbnail.
    static engine::Task<WebReply> SendCreateAnimation(UploadRequest upload);
    static engine::Task<WebReply> SendDownloadAnimation(std::string animationId, CHANNELTYPE channeltype);
    static engine::Task<WebReply> SendIncreaseDownloadAnon(std::string animationId);
    static engine::Task<WebReply> SendIncreaseDownloadRegistered(std::string animationId);
    // Fetches a thumbnail into targetTexture (when given) and hands it to action (when given): on any error
    // the target shows the replacement, or hides without one, and action gets no texture. At most
    // maxNumberOfThumbnailRequests are in flight; the others wait their turn, frame by frame.
    static void SendDownloadThumbnail(const std::string& animationId, CHANNELTYPE channeltype,
                                      engine::Ref<engine::RawImage> targetTexture = nullptr,
                                      std::shared_ptr<engine::Texture> replacement = nullptr,
                                      ThumbnailAction action = nullptr);
    static engine::Task<WebReply> SendSearchAnimation(SearchRequest search);
    static engine::Task<WebReply> SendGetAnimation(std::string id);
    // target 1 likes the animation, 0 takes the like back.
    static engine::Task<WebReply> SendHeartAnimation(int target, std::string id);
    static engine::Task<WebReply> SendReviewAnimation(bool approve, std::string id);
    static engine::Task<WebReply> SendDeleteAnimation(std::string id);
    static engine::Task<WebReply> SendGetReviews(std::string id, int page);
    static engine::Task<WebReply> SendGetFlaggedReviews(int page);
    static engine::Task<WebReply> SendApproveRating(std::string id);
    static engine::Task<WebReply> SendDeleteReview(std::string id);
    static engine::Task<WebReply> SendReportReview(std::string id);
    static engine::Task<WebReply> SendGetReview(std::string animationId, std::string userId);
    static engine::Task<WebReply> SendAddReview(std::string animationId, std::string description, int rating);
    static engine::Task<WebReply> SendGetRating(std::string animationId);
    static engine::Task<WebReply> SendGetMessages();
    static engine::Task<WebReply> SendDeleteMessage(std::string id);

    // Requests in flight now, thumbnails included.
    static int RequestsInFlight();

    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static WebRequestController& Instance();
    static std::string GetUrl(const std::string& target);
    static Headers GetAuthHeader();
    static std::shared_ptr<WebRequest> NewRequest(RequestType type, const std::string& target,
                                                  AnswerHandling handling);
    static engine::Task<WebReply> SendJsonWebRequest(RequestType type, std::string target,
                                                     std::optional<nlohmann::ordered_json> body,
                                                     std::optional<Headers> headers,
                                                     AnswerHandling handling = {});
    static engine::Task<WebReply> SendEmptyWebRequest(RequestType type, std::string target,
                                                      std::optional<Headers> headers,
                                                      AnswerHandling handling = {});
    static engine::Task<WebReply> SendFormWebRequest(std::string target, std::vector<FormPart> formData,
                                                     std::optional<Headers> headers);
    static engine::Task<WebReply> HandleWebRequest(std::shared_ptr<WebRequest> request,
                                                   std::optional<Headers> headers, AnswerHandling handling);
    engine::Routine DownloadThumbnailRoutine(std::shared_ptr<WebRequest> request,
                                             engine::Ref<engine::RawImage> targetTexture,
                                             std::shared_ptr<engine::Texture> replacement,
                                             ThumbnailAction action);

    engine::FreshOnCopy<WebTransfers> transfers_;
};

}  // namespace quilby
