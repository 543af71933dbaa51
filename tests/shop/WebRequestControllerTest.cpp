/*
 * Drives WebRequestController against a running service and checks both ends of a call: the
 * request line that reached the service, read through LastRequest and Requests, and the reply,
 * status and log lines on the client side. The shared identity supplies the UserId and UserAuth
 * headers, so a test that needs an accepted user calls LogIn first. UploadTest does so in its
 * SetUp and leaves one complete UploadRequest, which its tests copy and trim. Calls hand back a
 * task whose reply Await yields, while thumbnail downloads report through a callback and are
 * waited for with StepUntil.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/media/PngCodec.h"
#include "engine/media/Texture.h"
#include "engine/ui/RawImage.h"
#include "server/ServiceFixture.h"
#include "shop/ServiceClientFixture.h"

namespace shoptest {
namespace {

using quilby::CHANNELTYPE;
using quilby::ExtensionMethods;
using quilby::FilterStatus;
using quilby::SearchFilter;
using quilby::SearchRequest;
using quilby::UploadRequest;
using quilby::UserRank;

using WebRequestControllerTest = ServiceClientTest;

// No LogIn runs here, so the identity is still empty. The paths then end in a bare slash, and the
// header names must still be sent, with values of size 0, rather than be left out.
TEST_F(WebRequestControllerTest, WithoutAStoredIdentityTheIdGoesEmptyIntoThePathAndTheHeadersGoOutEmpty) {
    const WebReply auth = Await(WebRequestController::SendAuthUser("123456"));
    EXPECT_EQ(LastRequest(), "POST /users/auth/");
    EXPECT_EQ(auth.statusCode, 404) << "no log-in waits for an empty id";
    EXPECT_FALSE(auth.sentHeaderSizes.contains("UserId")) << "auth carries no identity headers";

    const WebReply messages = Await(WebRequestController::SendGetMessages());
    EXPECT_EQ(LastRequest(), "GET /messages/get/");
    EXPECT_TRUE(messages.httpError);
    ASSERT_TRUE(messages.sentHeaderSizes.contains("UserId"));
    ASSERT_TRUE(messages.sentHeaderSizes.contains("UserAuth"));
    EXPECT_EQ(messages.sentHeaderSizes.at("UserId"), 0u);
    EXPECT_EQ(messages.sentHeaderSizes.at("UserAuth"), 0u);
    EXPECT_FALSE(messages.sentHeaderSizes.contains("Expect"));
}

TEST_F(WebRequestControllerTest, AnAccountLogsInWithoutItsTokenEverReachingTheLog) {
    // The capture has to exist before LogIn, because the create and auth answers it must inspect
    // arrive during that call.
    engine::LogCapture log;
    LogIn("Tabby");
    // Checked before the search below: an empty token would be found at position 0 of every line
    // and fail the test for the wrong reason.
    ASSERT_EQ(identity.auth.size(), 64u);
    EXPECT_EQ(Requests().at(0), "POST /users/create");
    // The fixed indexes 0 and 1 hold because LogIn is the first thing in this test to send a
    // request.
    EXPECT_EQ(Requests().at(1), "POST /users/auth/" + identity.userId);
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find(identity.auth), std::string::npos) << line.text;
    EXPECT_EQ(log.Count("Received: "), 1) << "only the create answer is logged";

    // LogIn has already spent the pending log-in, so a second auth gets 404. The count staying at
    // 1 shows that an error answer to auth is kept out of the log as well.
    const WebReply wrong = Await(WebRequestController::SendAuthUser("000000"));
    EXPECT_EQ(wrong.statusCode, 404) << "the log-in was used up";
    EXPECT_EQ(log.Count("Received: "), 1) << "no auth answer is logged, an error neither";

    EXPECT_EQ(Await(WebRequestController::SendGetRank()), UserRank::USER);
    const WebReply checked = Await(WebRequestController::SendCheckLogin());
    EXPECT_TRUE(checked.Succeeded());
    EXPECT_EQ(checked.sentHeaderSizes.at("UserAuth"), 64u);
    // Changes the rank at the service without a new log-in; the next SendGetRank must report it,
    // so the rank is not held over from the earlier call.
    SetRank("MOD");
    EXPECT_EQ(Await(WebRequestController::SendGetRank()), UserRank::MOD);

    // Swaps the token for another of the same length, so the service itself turns it down: that is
    // an HTTP error with a status and a body, not a network error.
    identity.auth = std::string(64, '0');
    // Drops the lines collected so far, so the match below can come only from the refused call.
    log.Clear();
    const WebReply refused = Await(WebRequestController::SendCheckLogin());
    EXPECT_TRUE(refused.httpError);
    EXPECT_FALSE(refused.networkError);
    EXPECT_EQ(refused.statusCode, 401);
    EXPECT_TRUE(log.Contains("Received: " + refused.body)) << "an HTTP error is logged with its body";
    // The service still holds MOD for this user, but a refused rank request falls back to USER,
    // the lowest claim the client can make here.
    EXPECT_EQ(Await(WebRequestController::SendGetRank()), UserRank::USER);
}

TEST_F(WebRequestControllerTest, SearchesSendTheirSegmentWithEveryValueEncoded) {
    // The expected targets show how a status is written: NEUTRAL as 1, ENFORCED as 2 and FORBIDDEN
    // as 0.
    const std::vector<SearchFilter> filters = {{"staticFilter", FilterStatus::NEUTRAL},
                                               {"iconFilter", FilterStatus::NEUTRAL},
                                               {"videoFilter", FilterStatus::ENFORCED}};
    // The cases pin down precedence and order. An overrideId leaves just sort and authorId,
    // dropping search, author, filters, review and favorites; without it, overrideReview leaves
    // just sort and needsReview. Otherwise the parts come as sort, search, author, onlyFavorites,
    // filters. An unset sort becomes popular, and an unset filter list gives the same target as an
    // empty one.
    const struct {
        SearchRequest search;
        // The last part is the page: 2 in the second case, 1 where none is given. Separators
        // between the pairs stay raw while the same characters inside a value are escaped, so
        // "a/b&c=d ü" becomes a%2Fb%26c%3Dd%20%C3%BC, the ü taking its two UTF-8 bytes.
        std::string target;
    } cases[] = {
        {{.search = "cat", .filters = filters},
         "/animations/search/sort=popular&search=cat&staticFilter=1&iconFilter=1&videoFilter=2/1"},
        {{.search = "cat",
          .author = "Tom",
          .sort = "newest",
          .page = 2,
          .filters = filters,
          .overrideId = "u1",
          .overrideReview = true,
          .onlyFavorites = true},
         "/animations/search/sort=newest&authorId=u1/2"},
        {{.search = "cat",
          .author = "Tom",
          .sort = "oldest",
          .filters = filters,
          .overrideReview = true,
          .onlyFavorites = true},
         "/animations/search/sort=oldest&needsReview=1/1"},
        {{.search = "cat", .filters = std::vector<SearchFilter>{}},
         "/animations/search/sort=popular&search=cat/1"},
        {{.search = "cat"}, "/animations/search/sort=popular&search=cat/1"},
        {{.author = "Tom",
          .filters = std::vector<SearchFilter>{{"iconFilter", FilterStatus::FORBIDDEN}},
          .onlyFavorites = true},
         "/animations/search/sort=popular&author=Tom&onlyFavorites=1&iconFilter=0/1"},
        {{.search = "a/b&c=d ü", .author = "x%y"},
         "/animations/search/sort=popular&search=a%2Fb%26c%3Dd%20%C3%BC&author=x%25y/1"},
    };
    for (const auto& c : cases) {
        const WebReply reply = Await(WebRequestController::SendSearchAnimation(c.search));
        EXPECT_EQ(LastRequest(), "GET " + c.target);
        EXPECT_FALSE(reply.networkError);
        // Any status but 400 will do, since the point is that the segment could be parsed, not
        // what the search found.
        EXPECT_NE(reply.statusCode, 400) << c.target << ": the service read the segment";
    }
}

TEST_F(WebRequestControllerTest, PathValuesStayOneSegmentWhateverTheyHold) {
    // In "../users" escaping the slash is enough, as the dots are then ordinary text in a longer
    // segment. A value of exactly ".." needs its dots escaped too, or it would read as a step up
    // the path. A raw ? or # would cut the path short.
    const struct {
        std::string id;
        std::string target;
    } cases[] = {
        {"../users", "/animations/get/..%2Fusers"},
        {"..", "/animations/get/%2E%2E"},
        {"a b?c#d", "/animations/get/a%20b%3Fc%23d"},
    };
    for (const auto& c : cases) {
        const WebReply reply = Await(WebRequestController::SendGetAnimation(c.id));
        EXPECT_EQ(LastRequest(), "GET " + c.target);
        // The range 400 to 499 means the service rejected the id as a bad or unknown one instead
        // of failing on it.
        EXPECT_GE(reply.statusCode, 400) << c.id;
        EXPECT_LT(reply.statusCode, 500) << c.id;
    }
    // The id comes second in the call but first in the path, followed by the value 1; its slash
    // must not add a segment between them.
    Await(WebRequestController::SendHeartAnimation(1, "a/b"));
    EXPECT_EQ(LastRequest(), "POST /animations/likes/a%2Fb/1");
    Await(WebRequestController::SendGetReview("a/b", "u/1"));
    EXPECT_EQ(LastRequest(), "GET /reviews/get/a%2Fb/u%2F1");
    EXPECT_TRUE(service.Running());
}

// An icon package and a banner package with their thumbnails, as files.
class UploadTest : public ServiceClientTest {
protected:
    void SetUp() override {
        LogIn("Whiskers");
        SetRank("VERIFIED");
        std::string problem;
        // Three by two pixels at four bytes each makes 24 bytes, all 200. The thumbnail test later
        // checks the width of 3 on the textures it gets back.
        thumbnail =
            engine::PngCodec::Encode(3, 2, std::vector<std::uint8_t>(std::size_t{3} * 2 * 4, 200), problem);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // with an empty thumbnail.
        ASSERT_FALSE(thumbnail.empty()) << problem;
        upload.iconPath =
            WriteFile("icon_cat.zip", servicetest::PackageBytes(files, {.type = CHANNELTYPE::ICON}));
        upload.iconThumbnailPath = WriteFile("icon_cat.png", thumbnail);
        upload.bannerPath =
            WriteFile("banner_cat.zip", servicetest::PackageBytes(files, {.type = CHANNELTYPE::BANNER}));
        upload.bannerThumbnailPath = WriteFile("banner_cat.png", thumbnail);
    }
    // Asks the service anew on each call, so a record read before an update must be fetched again
    // to show the change.
    nlohmann::json Animation(const std::string& id) {
        return ExtensionMethods::GetJsonResponse(Await(WebRequestController::SendGetAnimation(id)));
    }

    std::string thumbnail;
    UploadRequest upload{.name = "Cat", .description = "A cat"};
};

TEST_F(UploadTest, ABannerOnlyUploadThenAnUpdateWithTheIcon) {
    // Package and thumbnail paths are cleared as a pair: a package path without its thumbnail
    // makes the upload fail, as a later test checks.
    UploadRequest bannerOnly = upload;
    bannerOnly.iconPath.clear();
    bannerOnly.iconThumbnailPath.clear();
    // Past a megabyte a form would wait for "100 Continue" unless told not to.
    bannerOnly.bannerPath = WriteFile(
        "banner_big.zip",
        servicetest::PackageBytes(files, {.type = CHANNELTYPE::BANNER,
                                          .extra = {{"noise.bin", servicetest::NoiseBytes(1 << 21)}}}));
    const WebReply created = Await(WebRequestController::SendCreateAnimation(bannerOnly));
    ASSERT_TRUE(created.Succeeded()) << created.statusCode << " " << created.body;
    EXPECT_EQ(LastRequest(), "POST /animations/create");
    EXPECT_FALSE(created.sentHeaderSizes.contains("Expect"));
    EXPECT_TRUE(created.sentHeaderSizes.contains("UserAuth"));
    const std::string id = ExtensionMethods::GetJsonResponse(created).value("animationId", "");
    auto record = Animation(id);
    // The fallbacks here are the opposite of what is expected, so a missing key fails the check
    // instead of passing by default.
    EXPECT_EQ(record.value("hasIcon", true), false);
    EXPECT_EQ(record.value("hasBanner", false), true);
    EXPECT_EQ(record.value("bundle", 0), 1);

    UploadRequest update = upload;
    update.bannerPath.clear();
    // Setting updateId is what turns the same call from /animations/create into
    // /animations/update. The icon alone is sent this time, and the bundle number rises from 1 to
    // 2.
    update.updateId = id;
    const WebReply updated = Await(WebRequestController::SendCreateAnimation(update));
    ASSERT_TRUE(updated.Succeeded()) << updated.statusCode << " " << updated.body;
    EXPECT_EQ(LastRequest(), "POST /animations/update");
    record = Animation(id);
    EXPECT_EQ(record.value("hasIcon", false), true) << "the update carried its id and the icon";
    EXPECT_EQ(record.value("bundle", 0), 2);
}

TEST_F(UploadTest, APackageDownloadIsLoggedByItsSizeAndReadsAsNoJson) {
    const WebReply created = Await(WebRequestController::SendCreateAnimation(upload));
    ASSERT_TRUE(created.Succeeded()) << created.body;
    const std::string id = ExtensionMethods::GetJsonResponse(created).value("animationId", "");

    engine::LogCapture log;
    const WebReply package = Await(WebRequestController::SendDownloadAnimation(id, CHANNELTYPE::BANNER));
    ASSERT_TRUE(package.Succeeded()) << package.statusCode;
    EXPECT_EQ(LastRequest(), "GET /animations/download/" + id + "/banner");
    // Zip files begin with the letters PK, so this shows that the raw package arrived in the body.
    EXPECT_TRUE(package.body.starts_with("PK"));
    EXPECT_TRUE(
        log.Contains("Received: " + std::to_string(package.body.size()) + " bytes of application/zip"));
    // A successful reply that is not JSON must give an empty value from both readers, not an
    // exception.
    EXPECT_TRUE(ExtensionMethods::GetJsonResponse(package).empty());
    EXPECT_TRUE(ExtensionMethods::GetJsonArrayResponse(package).empty());
}

TEST_F(UploadTest, AnUploadWhoseFilesCannotBeReadFailsAndSendsNothing) {
    // Three ways to be unreadable: a file that does not exist, an icon package with no thumbnail
    // path, and a folder where a file is expected.
    UploadRequest missing = upload;
    missing.bannerThumbnailPath = (files / "nowhere.png").string();
    UploadRequest noThumbnail = upload;
    noThumbnail.iconThumbnailPath.clear();
    UploadRequest folder = upload;
    folder.iconPath = files.Path().string();
    for (const UploadRequest& broken : {missing, noThumbnail, folder}) {
        // SetUp has already sent log-in requests, so the count is compared before and after
        // instead of with zero. The task itself fails here, leaving no reply to read, hence Finish
        // and not Await.
        const std::size_t before = Requests().size();
        const auto task = WebRequestController::SendCreateAnimation(broken);
        Finish(task);
        EXPECT_TRUE(task.Failed());
        EXPECT_EQ(Requests().size(), before);
    }
}

TEST_F(UploadTest, FiveThumbnailsAskedForInOneFrameAreFetchedTwoAtATime) {
    const WebReply created = Await(WebRequestController::SendCreateAnimation(upload));
    ASSERT_TRUE(created.Succeeded()) << created.body;
    const std::string id = ExtensionMethods::GetJsonResponse(created).value("animationId", "");
    engine::Node* holder = MakeCanvas("Thumbnails");
    std::vector<engine::RawImage*> images;
    int delivered = 0;
    engine::LogCapture log;
    for (int i = 0; i < 5; ++i) {
        auto* image = MakeRect(holder, "Thumbnail", {10, 10})->AddComponent<engine::RawImage>();
        images.push_back(image);
        // Odd i takes the icon and even i the banner, so 0 to 4 gives two icons and three banners,
        // the counts checked at the end. The callback adds 1 only when a texture came.
        WebRequestController::SendDownloadThumbnail(id, i % 2 ? CHANNELTYPE::ICON : CHANNELTYPE::BANNER,
                                                    image, nullptr,
                                                    [&](auto texture) { delivered += texture != nullptr; });
    }
    // Checked before any stepping: of the five calls two have started and three wait their turn.
    EXPECT_EQ(controller->numberOfThumbnailRequests, 2);
    EXPECT_EQ(WebRequestController::RequestsInFlight(), 2);
    // The highest count seen must be exactly 2: the limit is kept, and it is also used instead of
    // fetching one by one.
    int most = 0;
    StepUntil([&] {
        most = std::max(most, WebRequestController::RequestsInFlight());
        EXPECT_LE(controller->numberOfThumbnailRequests, 2);
        return delivered == 5;
    });
    EXPECT_EQ(most, 2);
    EXPECT_EQ(controller->numberOfThumbnailRequests, 0);
    for (auto* image : images) {
        ASSERT_TRUE(image->GetTexture());
        EXPECT_EQ(image->GetTexture()->Width(), 3);
        EXPECT_TRUE(image->GetNode()->ActiveSelf());
    }
    const auto requests = Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "GET /animations/thumbnail/" + id + "/icon"), 2);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "GET /animations/thumbnail/" + id + "/banner"), 3);
    EXPECT_EQ(log.Count("Received: "), 0) << "thumbnails write no log line";
}

TEST_F(UploadTest, AThumbnailThatCannotBeFetchedShowsTheReplacementOrHides) {
    engine::Node* holder = MakeCanvas("Thumbnails");
    auto* replaced = MakeRect(holder, "Replaced", {10, 10})->AddComponent<engine::RawImage>();
    auto* hidden = MakeRect(holder, "Hidden", {10, 10})->AddComponent<engine::RawImage>();
    const auto replacement = engine::Texture::Solid(4, 4, {1, 0, 0, 1});
    int calls = 0;
    // The callback gets null even when a replacement is shown, so a caller can tell failure from
    // success. It holds calls by reference, which is why the test waits for both before it ends.
    auto expectNone = [&](const std::shared_ptr<engine::Texture>& texture) {
        EXPECT_FALSE(texture);
        ++calls;
    };
    WebRequestController::SendDownloadThumbnail("missing", CHANNELTYPE::ICON, replaced, replacement,
                                                expectNone);
    WebRequestController::SendDownloadThumbnail("missing", CHANNELTYPE::ICON, hidden, nullptr, expectNone);
    StepUntil([&] { return calls == 2; });
    EXPECT_EQ(replaced->GetTexture(), replacement);
    EXPECT_TRUE(replaced->GetNode()->ActiveSelf());
    EXPECT_FALSE(hidden->GetNode()->ActiveSelf());
}

}  // namespace
}  // namespace shoptest
