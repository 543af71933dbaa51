/*
 * Exercises the animation part of the service over HTTP: uploads, downloads, search, likes,
 * messages, reviews and moderation. The tests register users, raise some of them in rank, and send
 * the same request as different users to show who may do what. The rank must be set before an
 * upload, because below VERIFIED an animation waits for a moderator and stays hidden from public
 * searches. After a refused request the state is usually read again, to show that nothing changed.
 */
#include <gtest/gtest.h>

#include "server/ServiceFixture.h"

using namespace servicetest;

namespace {

// The helpers are members because they share the fixture's HTTP client; both read results as the
// given user would see them.
class ServiceAnimationTest : public ServiceFixture {
protected:
    // Downloads the icon package and returns the onlineinfo.json inside it. EXPECT is used because
    // a fatal assertion cannot stand in a function that returns a value.
    nlohmann::json OnlineInfoOf(const Session& session, const std::string& id) {
        const auto download =
            client_.Get(("/animations/download/" + id + "/icon").c_str(), session.Headers());
        EXPECT_EQ(Status(download), 200);
        // The result holds no response when the request itself failed, so reading its body must be
        // avoided; the caller gets a JSON null.
        if (!download) return nullptr;
        const auto text = DownloadedEntry(download->body, "onlineinfo.json");
        // With exceptions turned off, malformed text gives a discarded value, which fails the
        // caller's comparison instead of ending the test by a throw.
        return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    }
    // Returns the ids of page 1 in the order the service sent them. Any status but 200 gives an
    // empty list, so an empty result does not tell a refusal from a search without matches; tests
    // that care check the status themselves.
    std::vector<std::string> SearchIds(const std::string& segment, const httplib::Headers& headers = {}) {
        const auto result = client_.Get(("/animations/search/" + segment + "/1").c_str(), headers);
        std::vector<std::string> ids;
        if (Status(result) != 200) return ids;
        // The body needs a name here: looping over a member of a temporary would leave the loop
        // with a destroyed object.
        const auto body = Body(result);
        for (const auto& animation : body["animations"]) ids.push_back(animation["animationId"]);
        return ids;
    }
};

TEST_F(ServiceAnimationTest, DownloadsCarryTheServicesOnlineInfoWithAGrowingBundle) {
    const Session ann = Register("ann");
    SetRank(ann, "VERIFIED");
    // The package brings its own onlineinfo.json with false names and a bundle of 9, which must
    // not reach those who download it.
    PackageRecipe spoofed;
    spoofed.extra = {
        {"onlineinfo.json", R"({"authorName":"mallory","authorId":"x","animationId":"y","bundle":9})"}};
    const std::string id = UploadIcon(ann, spoofed);
    ASSERT_FALSE(id.empty());
    // The whole object is compared, so a leftover or additional key fails as well as a wrong
    // value.
    EXPECT_EQ(OnlineInfoOf(ann, id),
              (nlohmann::json{
                  {"authorName", "ann"}, {"authorId", ann.userId}, {"animationId", id}, {"bundle", 1}}));

    // Passing the id turns the upload into an update of that animation: the id stays and the
    // bundle goes from 1 to 2.
    ASSERT_EQ(Status(Upload(ann, PackageBytes(dir_, {}), "", id)), 200);
    EXPECT_EQ(OnlineInfoOf(ann, id)["bundle"], 2);
    const auto record = Body(client_.Get(("/animations/get/" + id).c_str(), ann.Headers()));
    EXPECT_EQ(record["bundle"], 2);
    EXPECT_EQ(record["author"], "ann");
    EXPECT_EQ(record["hasIcon"], true);
    EXPECT_EQ(record["hasBanner"], false);
    EXPECT_EQ(Status(client_.Get(("/animations/thumbnail/" + id + "/icon").c_str())), 200);
    // Only an icon was uploaded, so the banner is not found, in line with hasBanner above.
    EXPECT_EQ(Status(client_.Get(("/animations/download/" + id + "/banner").c_str())), 404);

    const Session bob = Register("bob");
    EXPECT_EQ(Status(Upload(bob, PackageBytes(dir_, {}), "", id)), 403) << "only the author updates";
    // The refused update must not have raised the bundle, which is still 2.
    EXPECT_EQ(OnlineInfoOf(ann, id)["bundle"], 2);
}

TEST_F(ServiceAnimationTest, DownloadCountsAndLikes) {
    const Session ann = Register("ann");
    SetRank(ann, "VERIFIED");
    const std::string id = UploadIcon(ann);
    const Session bob = Register("bob");
    // Three requests make two downloads: one anonymous, and one for bob, whose second request adds
    // nothing.
    client_.Post(("/animations/increasedownload/anon/" + id).c_str());
    client_.Post(("/animations/increasedownload/registered/" + id).c_str(), bob.Headers());
    client_.Post(("/animations/increasedownload/registered/" + id).c_str(), bob.Headers());
    EXPECT_EQ(Body(client_.Get(("/animations/get/" + id).c_str()))["downloads"], 2) << "a user counts once";

    ASSERT_EQ(Status(client_.Post(("/animations/likes/" + id + "/1").c_str(), bob.Headers())), 200);
    EXPECT_EQ(Body(client_.Get(("/animations/get/" + id).c_str(), bob.Headers()))["isLiked"], true);
    // The favourites list depends on the asker, so the search is sent with bob's session.
    EXPECT_EQ(SearchIds("sort=popular&onlyFavorites=1", bob.Headers()), std::vector<std::string>{id});
    // The last part of the path sets the like, 1 for on and 0 for off.
    ASSERT_EQ(Status(client_.Post(("/animations/likes/" + id + "/0").c_str(), bob.Headers())), 200);
    EXPECT_EQ(Body(client_.Get(("/animations/get/" + id).c_str(), bob.Headers()))["isLiked"], false);
    // Without a session there is nobody to record the like for.
    EXPECT_EQ(Status(client_.Post(("/animations/likes/" + id + "/1").c_str())), 401);
}

TEST_F(ServiceAnimationTest, UploadsBelowVerifiedWaitForAModerator) {
    const Session ann = Register("ann");
    const Session mod = Register("mod");
    SetRank(mod, "MOD");
    // No rank was set for ann, so this upload goes to the moderators' queue.
    const std::string id = UploadIcon(ann);
    EXPECT_TRUE(SearchIds("sort=newest").empty());
    // Others get 404 and not 403, so the answer does not reveal that the animation exists.
    EXPECT_EQ(Status(client_.Get(("/animations/get/" + id).c_str())), 404) << "hidden from others";
    EXPECT_EQ(Status(client_.Get(("/animations/get/" + id).c_str(), ann.Headers())), 200)
        << "seen by its author";
    // A search for the author's own id, sent by that author, includes what is still waiting.
    EXPECT_EQ(SearchIds("sort=newest&authorId=" + ann.userId, ann.Headers()), std::vector<std::string>{id});
    // The status is checked directly because SearchIds would return an empty list for the refusal.
    EXPECT_EQ(Status(client_.Get("/animations/search/sort=newest&needsReview=1/1", ann.Headers())), 403);
    EXPECT_EQ(SearchIds("sort=newest&needsReview=1", mod.Headers()), std::vector<std::string>{id});

    // The author may not approve the animation; the refusal leaves it waiting for the moderator's
    // request on the next line.
    EXPECT_EQ(Status(client_.Post(("/animations/approve/" + id).c_str(), ann.Headers())), 403);
    ASSERT_EQ(Status(client_.Post(("/animations/approve/" + id).c_str(), mod.Headers())), 200);
    EXPECT_EQ(SearchIds("sort=newest"), std::vector<std::string>{id});

    const std::string rejected = UploadIcon(ann);
    ASSERT_EQ(Status(client_.Post(("/animations/reject/" + rejected).c_str(), mod.Headers())), 200);
    // Even the moderator who could see the animation while it waited now gets 404: a rejected
    // upload is gone, not merely hidden.
    EXPECT_EQ(Status(client_.Get(("/animations/get/" + rejected).c_str(), mod.Headers())), 404);

    const auto messages = Body(client_.Get(("/messages/get/" + ann.userId).c_str(), ann.Headers()));
    // Each decision sends the author one message, the approval first and the rejection second.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0]["text"].get<std::string>().find("approved"), std::string::npos);
    EXPECT_NE(messages[1]["text"].get<std::string>().find("not approved"), std::string::npos);
    // A moderator's rank gives no access to another user's messages.
    EXPECT_EQ(Status(client_.Get(("/messages/get/" + ann.userId).c_str(), mod.Headers())), 403);
    const std::string messageId = messages[0]["id"];
    // To anyone but its owner the message does not exist. That ann can delete it on the next line
    // shows that it was left in place.
    EXPECT_EQ(Status(client_.Delete(("/messages/delete/" + messageId).c_str(), mod.Headers())), 404);
    EXPECT_EQ(Status(client_.Delete(("/messages/delete/" + messageId).c_str(), ann.Headers())), 200);
    EXPECT_EQ(Body(client_.Get(("/messages/get/" + ann.userId).c_str(), ann.Headers())).size(), 1u);
}

TEST_F(ServiceAnimationTest, OnlyTheAuthorOrAnAdministratorDeletesAnAnimation) {
    const Session ann = Register("ann");
    SetRank(ann, "VERIFIED");
    const Session mod = Register("mod");
    SetRank(mod, "MOD");
    const Session admin = Register("admin");
    SetRank(admin, "ADMIN");
    const std::string first = UploadIcon(ann);
    const std::string second = UploadIcon(ann);
    // A moderator may approve and reject but not delete; the author's own request succeeds
    // afterwards because this one changed nothing.
    EXPECT_EQ(Status(client_.Delete(("/animations/delete/" + first).c_str(), mod.Headers())), 403);
    EXPECT_EQ(Status(client_.Delete(("/animations/delete/" + first).c_str(), ann.Headers())), 200);
    EXPECT_EQ(Status(client_.Delete(("/animations/delete/" + second).c_str(), admin.Headers())), 200);
    EXPECT_TRUE(SearchIds("sort=newest").empty());
    // Deletion removes the animation's folder from disk as well as its entry in the search.
    EXPECT_FALSE(std::filesystem::exists(Data() / "animations" / first));
}

TEST_F(ServiceAnimationTest, ReviewsReportsAndTheirModeration) {
    const Session ann = Register("ann");
    SetRank(ann, "VERIFIED");
    const std::string id = UploadIcon(ann);
    const Session bob = Register("bob");
    const Session mod = Register("mod");
    SetRank(mod, "MOD");
    // Returns just the status, so each call below is a single check of who may give which rating.
    const auto review = [&](const Session& who, int rating) {
        return Status(PostJson("/reviews/create",
                               {{"animationId", id}, {"description", "nice"}, {"rating", rating}},
                               who.Headers()));
    };
    EXPECT_EQ(review(bob, 4), 200);
    const auto bobsReview = [&] {
        return Body(client_.Get(("/reviews/get/" + id + "/" + bob.userId).c_str(), bob.Headers()));
    };
    // The id is remembered to show below that a second review by the same user replaces the
    // content and keeps the id.
    const std::string bobsId = bobsReview()["id"];
    EXPECT_EQ(review(bob, 5), 200) << "sending again changes the review";
    EXPECT_EQ(bobsReview()["rating"], 5);
    EXPECT_EQ(bobsReview()["id"], bobsId);
    EXPECT_EQ(review(bob, 4), 200);
    // Ratings run from 1 to 5: 0 and 6 are refused, while both ends are accepted in this test.
    EXPECT_EQ(review(ann, 0), 400);
    EXPECT_EQ(review(ann, 6), 400);
    EXPECT_EQ(review(ann, 1), 200);
    // Bob's last rating is 4 and ann's is 1, so the mean is 5 / 2 = 2.5. Had each of bob's three
    // reviews been kept, it would be (4 + 5 + 4 + 1) / 4 = 3.5.
    EXPECT_DOUBLE_EQ(Body(client_.Get(("/reviews/rating/" + id).c_str()))["rating"].get<double>(), 2.5);

    const auto own = Body(client_.Get(("/reviews/get/" + id + "/" + bob.userId).c_str(), bob.Headers()));
    EXPECT_EQ(own["rating"], 4);
    const std::string reviewId = own["id"];
    EXPECT_EQ(Body(client_.Get(("/reviews/search/" + id + "/1").c_str()))["reviews"].size(), 2u);

    // An empty list of reports is answered with 404, which is also how the end of this moderation
    // is recognised below.
    EXPECT_EQ(Status(client_.Get("/reviews/reported/1", mod.Headers())), 404);
    EXPECT_EQ(Status(client_.Post(("/reviews/report/" + reviewId).c_str(), ann.Headers())), 200);
    // A user can report the same review only once; the repeat is a conflict.
    EXPECT_EQ(Status(client_.Post(("/reviews/report/" + reviewId).c_str(), ann.Headers())), 409);
    EXPECT_EQ(Status(client_.Get("/reviews/reported/1", ann.Headers())), 403);
    const auto reported = Body(client_.Get("/reviews/reported/1", mod.Headers()));
    ASSERT_EQ(reported["reviews"].size(), 1u);
    EXPECT_EQ(reported["reviews"][0]["username"], "bob");
    EXPECT_EQ(Status(client_.Post(("/reviews/approve/" + reviewId).c_str(), ann.Headers())), 403);
    // Approving clears the report and keeps the review, which can still be deleted below.
    EXPECT_EQ(Status(client_.Post(("/reviews/approve/" + reviewId).c_str(), mod.Headers())), 200);
    EXPECT_EQ(Status(client_.Get("/reviews/reported/1", mod.Headers())), 404);

    // Being the author of the animation gives no right to delete what others wrote about it.
    EXPECT_EQ(Status(client_.Delete(("/reviews/delete/" + reviewId).c_str(), ann.Headers())), 403);
    EXPECT_EQ(Status(client_.Delete(("/reviews/delete/" + reviewId).c_str(), mod.Headers())), 200);
    // Reviews can be read without a session; the id is needed for ann to delete her own.
    const std::string annReview = Body(client_.Get(("/reviews/get/" + id + "/" + ann.userId).c_str()))["id"];
    EXPECT_EQ(Status(client_.Delete(("/reviews/delete/" + annReview).c_str(), ann.Headers())), 200);
    // With no reviews left the rating is a plain 0, not an error.
    EXPECT_EQ(Body(client_.Get(("/reviews/rating/" + id).c_str()))["rating"], 0.0);
}

TEST_F(ServiceAnimationTest, SearchFiltersSortsAndReadsTheRawSegment) {
    const Session ann = Register("ann");
    SetRank(ann, "VERIFIED");
    const std::string icon = UploadIcon(ann, {.name = "Cat"});
    const auto bannerResult =
        Upload(ann, "", PackageBytes(dir_, {.type = CHANNELTYPE::BANNER, .video = true}));
    const std::string banner = Body(bannerResult).value("animationId", "");
    // Newest first: the banner was uploaded after the icon.
    const std::vector<std::string> both = {banner, icon};
    struct Case {
        std::string segment;
        std::vector<std::string> ids;
    };
    // The rows show what a filter value means: 2 keeps only that kind, 0 leaves it out and 1 has
    // no effect. The icon counts as static and the banner as video, so turning both kinds off
    // leaves nothing. In a search by authorId the icon filter is not applied, which is why that
    // row still expects both.
    for (const auto& [segment, ids] : std::vector<Case>{
             {"sort=newest", both},
             {"sort=oldest", {icon, banner}},
             {"sort=newest&staticFilter=1&iconFilter=1&videoFilter=1", both},
             {"sort=newest&iconFilter=2", {icon}},
             {"sort=newest&iconFilter=0", {banner}},
             {"sort=newest&videoFilter=2", {banner}},
             {"sort=newest&staticFilter=2", {icon}},
             {"sort=newest&staticFilter=0&videoFilter=0", {}},
             {"sort=newest&author=ann", both},
             {"sort=newest&author=bob", {}},
             {"sort=newest&authorId=" + ann.userId + "&iconFilter=2", both},
             {"sort=newest&search=A%20cat", both},
             // An encoded "&" belongs to the value: it adds no filter.
             {"sort=newest&search=x%26iconFilter%3D2", {}},
         }) {
        EXPECT_EQ(SearchIds(segment), ids) << segment;
    }
    // Two animations fit on page 1, and a page past the end is not found.
    EXPECT_EQ(Status(client_.Get("/animations/search/sort=newest/2")), 404) << "pages of 20";
    std::ifstream log(Data() / "requests.log");
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    const std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The log must hold the path as it was sent, with %26 and %3D not decoded.
    EXPECT_NE(logText.find("GET /animations/search/sort=newest&search=x%26iconFilter%3D2/1\n"),
              std::string::npos);
    EXPECT_EQ(logText.find("UserAuth"), std::string::npos);
    // The requests above carried ann's session, and its token must not appear in the log.
    EXPECT_EQ(logText.find(ann.token), std::string::npos);
}

TEST_F(ServiceAnimationTest, SearchPagesHoldTwentyAndCountOnlyWhatTheAskerMaySee) {
    const Session ann = Register("ann");
    SetRank(ann, "VERIFIED");
    // A set suits this because popular order among animations without downloads is not what is
    // tested, only that none is lost or repeated.
    std::set<std::string> uploaded;
    // One more than a page holds, so the second page has exactly one entry.
    for (int i = 0; i < 21; ++i) uploaded.insert(UploadIcon(ann));
    const Session bob = Register("bob");
    UploadIcon(bob);  // waits for review: not counted

    std::set<std::string> found;
    for (int page = 1; page <= 2; ++page) {
        const auto body =
            Body(client_.Get(("/animations/search/sort=popular/" + std::to_string(page)).c_str()));
        EXPECT_EQ(body.value("pages", 0), 2) << "page " << page;
        // Bob's waiting upload would not change the number of pages, 22 also needing two, but it
        // would make the second page hold 2 instead of 1.
        EXPECT_EQ(body["animations"].size(), page == 1 ? 20u : 1u);
        for (const auto& animation : body["animations"]) found.insert(animation.value("animationId", ""));
    }
    EXPECT_EQ(found, uploaded) << "the two pages hold every approved animation once";
    EXPECT_EQ(Status(client_.Get("/animations/search/sort=popular/3")), 404);
    // The same upload is found when bob asks for his own animations.
    const auto own = Body(
        client_.Get(("/animations/search/sort=newest&authorId=" + bob.userId + "/1").c_str(), bob.Headers()));
    EXPECT_EQ(own.value("pages", 0), 1) << "an author counts their own upload that waits";
}

TEST_F(ServiceAnimationTest, BadInputIsRefusedAndChangesNothing) {
    const Session ann = Register("ann");
    SetRank(ann, "VERIFIED");
    const std::string id = UploadIcon(ann);
    const Session bob = Register("bob");
    // Bob's valid token joined to ann's user id: the service must check that the two belong
    // together and not just that the token exists.
    const Session forged{"bob", ann.userId, bob.token};
    // The record and the number of entries under the animations folder are taken now and compared
    // at the end, after all the refused requests.
    const auto stateBefore = client_.Get(("/animations/get/" + id).c_str())->body;
    const auto filesBefore =
        std::distance(std::filesystem::recursive_directory_iterator(Data() / "animations"),
                      std::filesystem::recursive_directory_iterator());

    // Sends the package as the icon of a new animation, which would add files if it were accepted.
    const auto upload = [&](const std::string& package) { return Status(Upload(ann, package)); };
    EXPECT_EQ(upload(PackageBytes(dir_, {.withMedia = false})), 409) << "a media entry missing";
    EXPECT_EQ(upload("not a zip at all"), 409);
    // The package is sound in itself, but its type does not match the slot it is sent for.
    EXPECT_EQ(upload(PackageBytes(dir_, {.type = CHANNELTYPE::BANNER})), 409) << "a banner as the icon";
    EXPECT_EQ(upload(PackageBytes(dir_, {.extra = {{"noise.bin", NoiseBytes(8'000'001)}}})), 413)
        << "past 8,000,000 bytes";
    EXPECT_GE(Status(Upload(forged, PackageBytes(dir_, {}), "", id)), 400);
    // Sends the text as it stands, since the malformed bodies below could not be built from a JSON
    // object.
    const auto broken = [&](const std::string& text) {
        return Status(client_.Post("/users/create", text, "application/json"));
    };
    // In turn: an object that is not closed, an array where an object is due, a missing email, and
    // a username that is a number.
    EXPECT_EQ(broken("{\"username\": \"x\""), 400);
    EXPECT_EQ(broken("[]"), 400);
    EXPECT_EQ(broken("{\"username\": \"x\"}"), 400);
    EXPECT_EQ(broken("{\"username\": 5, \"email\": \"x@y\"}"), 400);
    // The description is missing from this review.
    EXPECT_EQ(Status(PostJson("/reviews/create", {{"animationId", id}, {"rating", 3}}, ann.Headers())), 400);
    // 21 MiB of spaces, 22,020,096 bytes, is not valid JSON either; the answer 413 shows that the
    // size is judged before the content.
    EXPECT_EQ(Status(client_.Post("/users/create", std::string(std::size_t{21} * 1024 * 1024, ' '),
                                  "application/json")),
              413);

    // The paths try to climb out of the animation's folder, to files such as the database. %2F is
    // an encoded slash, which becomes a separator only after decoding, so it needs checking apart
    // from plain dots.
    for (const std::string& path : std::vector<std::string>{
             "/animations/get/..%2F..%2Fservice.sqlite", "/animations/get/../port",
             "/animations/download/" + id + "%2F..%2F..%2Fport/icon",
             "/animations/thumbnail/..%2F" + id + "/icon", "/animations/download/" + id + "/..%2Ficon"}) {
        const int status = Status(client_.Get(path.c_str(), ann.Headers()));
        EXPECT_GE(status, 400) << path;
        // The upper limit matters too: a 5xx would mean that the path got far enough to cause an
        // internal failure.
        EXPECT_LT(status, 500) << path;
    }
    // Ann could delete this animation, so accepting the user id without matching the token would
    // remove it.
    EXPECT_EQ(Status(client_.Delete(("/animations/delete/" + id).c_str(), forged.Headers())), 401);
    EXPECT_EQ(Status(client_.Get(("/messages/get/" + ann.userId).c_str(), forged.Headers())), 401);
    // An unknown sort, a filter value other than 0, 1 or 2, and page 0 are bad requests, unlike a
    // page past the end, which is 404. Pages are counted from 1.
    EXPECT_EQ(Status(client_.Get("/animations/search/sort=sideways/1")), 400);
    EXPECT_EQ(Status(client_.Get("/animations/search/sort=newest&iconFilter=7/1")), 400);
    EXPECT_EQ(Status(client_.Get("/animations/search/sort=newest/0")), 400);

    // The same request as before, byte for byte: a changed bundle, download count or rating in the
    // record would show here.
    EXPECT_EQ(client_.Get(("/animations/get/" + id).c_str())->body, stateBefore);
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(Data() / "animations"),
                            std::filesystem::recursive_directory_iterator()),
              filesBefore);
    // None of the bad requests may have brought the service down.
    EXPECT_TRUE(service_.Running());
}

}  // namespace
