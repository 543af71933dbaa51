/*
 * Plays through the shop's list of ratings and its review editor in the full scene, against a
 * running service. The fixture uploads one animation, and the tests write reviews straight to the
 * service over HTTP, choose the account the shop speaks for with Use, open the list, then tap or
 * hold nodes. Outcomes are checked on both sides: in the rows, buttons and popups of the scene,
 * and in what the service returns afterwards. Requests run while the scene steps, so Settle has to
 * come between an action that starts one and the check of its result. A separate table test covers
 * how a single record is read from JSON.
 */
#include <gtest/gtest.h>

#include "engine/core/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "server/ReviewRoutes.h"
#include "shop/AddRatingShopView.h"
#include "shop/RatingShopView.h"
#include "shop/ReviewRecord.h"
#include "shop/ReviewShopFixture.h"

namespace {

using quilby::RatingShopView;
using reviewtest::PopupController;
using reviewtest::ShopController;
namespace fs = std::filesystem;
using servicetest::Session;

// Ends with a slash so that a button's name can be appended to give its full path.
constexpr const char* kList = "RatingsView/Content/Scroll View/Viewport/Content/";

// Colours as drawn: the button's white tint leaves a rounding behind.
bool Near(glm::vec4 a, glm::vec4 b) {
    // Measures the distance over all four channels, alpha included: one channel off by 0.0005
    // counts as equal, one off by 0.002 does not.
    return glm::length(a - b) < 1e-3f;
}

// A text id and an integer rating decide whether there is a record at all. Stars outside the range
// are clamped, 9 to 5 and -2 to 0, while a username that is missing or no text merely reads as
// empty.
TEST(ReviewRecordTest, ARecordNeedsATextIdAndWholeStarsAndKeepsItsStarsWithinFive) {
    struct Case {
        const char* json;
        bool read;
        int rating;
        const char* username;
    };
    for (const Case& c :
         {Case{R"({"id":"r1","username":"Bob","rating":4,"description":"ok"})", true, 4, "Bob"},
          Case{R"({"id":"r1","rating":9})", true, 5, ""}, Case{R"({"id":"r1","rating":-2})", true, 0, ""},
          Case{R"({"id":"r1","username":7,"rating":3})", true, 3, ""},
          Case{R"({"id":"r1","rating":"4"})", false, 0, ""},
          Case{R"({"id":"r1","rating":4.5})", false, 0, ""}, Case{R"({"id":5,"rating":4})", false, 0, ""},
          Case{R"(["r1",4])", false, 0, ""}}) {
        const auto record = quilby::ReviewRecord::Read(nlohmann::json::parse(c.json));
        ASSERT_EQ(record.has_value(), c.read) << c.json;
        // A refused record has nothing more to compare; the rating and username in its table row
        // are never looked at.
        if (!record) continue;
        EXPECT_EQ(record->rating, c.rating) << c.json;
        EXPECT_EQ(record->username, c.username) << c.json;
    }
}

// An approved animation of a verified creator, its reviews written through the service's interface.
class RatingShopViewTest : public reviewtest::ReviewShopTest {
protected:
    // The base constructor has already opened the shop. The empty last argument leaves the banner
    // out, so the animation has an icon only.
    RatingShopViewTest() {
        author = Account("Whiskers", "VERIFIED");
        id = Upload(author, servicetest::PackageBytes(files, {}), "");
    }

    void Review(const Session& who, int rating, const std::string& text) {
        const auto result =
            http.Post("/reviews/create", who.Headers(),
                      nlohmann::json{{"animationId", id}, {"description", text}, {"rating", rating}}.dump(),
                      "application/json");
        // ASSERT leaves only this helper, not the test that called it; the test is marked failed
        // but runs on.
        ASSERT_EQ(servicetest::Status(result), 200) << (result ? result->body : "");
    }
    void OpenRatings(int page = 1) {
        // Cleared first, so that what a test finds in the log afterwards comes from this opening
        // or later.
        log.Clear();
        (void)ShopController::_instance->ratingsView->Show(id, false, page);
        Settle();
        // The first opening can bring the welcome popup, which would otherwise still be up when
        // the test starts to tap.
        PopupController::DestroyCurrentPopup();
    }
    // The review rows in list order (the add and edit buttons left out).
    std::vector<engine::Node*> Rows() {
        std::vector<engine::Node*> rows;
        for (const auto& child : View(kList)->Children()) {
            // Destroyed nodes can still be among the children after a reload, so they are skipped.
            // Matching the start of the name accepts rows whose name continues after the
            // template's.
            if (!child->IsDestroyed() && child->Name().starts_with(RatingShopView::kRowTemplate))
                rows.push_back(child.get());
        }
        return rows;
    }
    // "(none)" tells a missing text component from one that is there but empty. The row itself
    // must not be null.
    static std::string TextOf(engine::Node* row, const char* path) {
        auto* text = row->Find<engine::Text>(path);
        return text ? text->GetText() : "(none)";
    }
    // Returns the first match in list order. A missing name is recorded as a failure here, and the
    // caller gets null.
    engine::Node* RowBy(const std::string& name) {
        for (engine::Node* row : Rows()) {
            if (TextOf(row, "Title/Username/Title") == name) return row;
        }
        ADD_FAILURE() << "no review by " << name;
        return nullptr;
    }
    // Holds long enough to count as a long press, then gives the popup time to slide in. The log
    // is cleared first, so a popup from an earlier hold cannot answer for this one.
    void HoldRow(const std::string& name) {
        log.Clear();
        HoldNode(RowBy(name), 0.8);
        StepSeconds(0.5);
    }
    // The text has the form current/last, such as "1/2".
    std::string PageText() {
        return View("RatingsView/Pages/PageText")->GetComponent<engine::Text>()->GetText();
    }

    testsupport::TempDir files;
    Session author;
    std::string id;
};

TEST_F(RatingShopViewTest, AReviewRowShowsItsReviewerStarsAndTextTintedByItsStars) {
    Review(Account("Ann"), 1, "It never stops blinking, and the cat looks sad.");
    Review(Account("Bob"), 4, "Purrfect loop");
    Review(Account("Cy"), 5, "Best icon in the shop");
    Use(author);
    OpenRatings();
    ASSERT_EQ(Rows().size(), 3u);
    Shot("ratings");
    engine::Node* row = RowBy("Bob");
    EXPECT_EQ(TextOf(row, "Title/Username/Title"), "Bob");
    EXPECT_EQ(TextOf(row, "Title/Stars/Title"), "4");
    EXPECT_EQ(TextOf(row, "Review/Title"), "Purrfect loop");
    EXPECT_FALSE(row->Find("Review/Flag")->ActiveSelf()) << "the flag is the reported form's";
    const ShopController& shop = *ShopController::_instance;
    // Four of five stars is 0.8 of the way from the bad colour to the good one. A channel going
    // from 1.0 to 0.5 would end at 1.0 - 0.5 * 0.8 = 0.6.
    const glm::vec4 expected = shop.reviewBadColor + (shop.reviewGoodColor - shop.reviewBadColor) * 0.8f;
    const glm::vec4 tint = row->GetComponent<engine::Image>()->Color();
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_NEAR(tint[channel], expected[channel], 1e-4f) << channel;
    EXPECT_NE(shop.reviewBadColor, shop.reviewGoodColor) << "the two ends differ, or the tint shows nothing";

    log.Clear();
    TapNode(row);
    StepSeconds(0.5);
    EXPECT_TRUE(Popped("Bob:\n\nPurrfect loop")) << "a tap reads the review in full";
    PopupController::DestroyCurrentPopup();
    ShopController::ClickedBack();
    EXPECT_TRUE(Shows("BrowseAnimationView")) << "back returns to the animation page";
}

TEST_F(RatingShopViewTest, TheOwnReviewButtonShowsOnPageOneOnlyAndTheArrowsPage) {
    // A full page of fans plus Bob's review makes one more than a page holds, hence two pages. Bob
    // writes last, so he leads page one and the oldest fan is alone on page two.
    for (int i = 0; i < quilby::service::ReviewRoutes::kPageSize; ++i)
        Review(Account("Fan" + std::to_string(i)), 5, "");
    const Session bob = Account("Bob");
    Review(bob, 2, "Too fast");
    Use(bob);
    OpenRatings();
    EXPECT_TRUE(Shows(std::string(kList) + "EditReviewButton"));
    EXPECT_FALSE(Shows(std::string(kList) + "AddReviewButton"));
    EXPECT_EQ(Rows().size(), static_cast<std::size_t>(quilby::service::ReviewRoutes::kPageSize));
    EXPECT_EQ(PageText(), "1/2");
    EXPECT_EQ(TextOf(Rows()[0], "Title/Username/Title"), "Bob") << "newest first, as the service sends them";

    TapNode(View("RatingsView/Pages/LeftArrow"));
    Settle();
    EXPECT_EQ(PageText(), "1/2") << "no page before the first";
    // A page still loading is not mixed with another: the arrows wait while the shop is busy.
    service.Pause();
    (void)ShopController::_instance->ratingsView->Show(id, false, 1);
    // A few steps let the loading begin while the paused service holds back its answer, so the tap
    // lands while the shop is busy.
    Step(3);
    TapNode(View("RatingsView/Pages/RightArrow"));
    service.Resume();
    Settle();
    EXPECT_EQ(RequestCount("GET /reviews/search/" + id + "/2"), 0);
    EXPECT_EQ(Rows().size(), static_cast<std::size_t>(quilby::service::ReviewRoutes::kPageSize));
    TapNode(View("RatingsView/Pages/RightArrow"));
    Settle();
    EXPECT_EQ(PageText(), "2/2");
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_FALSE(Shows(std::string(kList) + "EditReviewButton"));
    EXPECT_FALSE(Shows(std::string(kList) + "AddReviewButton"));
    // The count before the tap is the baseline; an unchanged count afterwards shows that the arrow
    // sent no request.
    const int pages = RequestCount("GET /reviews/search/" + id + "/3");
    TapNode(View("RatingsView/Pages/RightArrow"));
    Settle();
    EXPECT_EQ(RequestCount("GET /reviews/search/" + id + "/3"), pages) << "no page after the last";

    // The uploader has written no review, so the same page now offers adding in place of editing.
    Use(author);
    OpenRatings();
    EXPECT_TRUE(Shows(std::string(kList) + "AddReviewButton")) << "one who never reviewed may add";
    EXPECT_FALSE(Shows(std::string(kList) + "EditReviewButton"));
}

TEST_F(RatingShopViewTest, AUsersLongPressReportsAndAModeratorsDeletes) {
    const Session bob = Account("Bob");
    Review(bob, 1, "Meh");
    const Session carol = Account("Carol");
    Use(carol);
    OpenRatings();
    // Carol reports the same review twice: the first report is accepted, the second is answered as
    // already made. Each pass holds the row afresh.
    for (const char* answer : {"popup.reviewreported", "popup.reviewalreadyreported"}) {
        HoldRow("Bob");
        ASSERT_TRUE(Popped("popup.reportreview")) << "a user's long press offers a report";
        EXPECT_FALSE(Popped("Bob:\n\nMeh")) << "the hold is no tap";
        TapYes();
        EXPECT_TRUE(Popped(answer));
        PopupController::DestroyCurrentPopup();
    }

    // The rank changes on the service while Carol stays the shop's account, so the list is opened
    // again before the next hold.
    SetRank("Carol", "MOD");
    OpenRatings();
    HoldRow("Bob");
    ASSERT_TRUE(Popped("popup.mod.deletereview")) << "a moderator's long press offers deletion";
    EXPECT_FALSE(Popped("popup.reportreview"));
    TapYes();
    EXPECT_TRUE(Popped("popup.reviewdeleted"));
    TapOk();
    EXPECT_TRUE(Rows().empty()) << "the page reloads without it";
    // The empty list shows only the shop's side; the 404 confirms that the service no longer has
    // the review.
    EXPECT_EQ(servicetest::Status(http.Get(("/reviews/get/" + id + "/" + bob.userId).c_str())), 404);
}

TEST_F(RatingShopViewTest, TheReportedReviewsFormClearsAReportAndSendsOthersBack) {
    const Session bob = Account("Bob");
    Review(bob, 3, "Fine");
    const Session carol = Account("Carol");
    // Review keeps nothing of the service's answer, so the review's id is fetched by animation and
    // reviewer. Reporting and approving both address the review by this id.
    const std::string reviewId =
        servicetest::Body(http.Get(("/reviews/get/" + id + "/" + bob.userId).c_str())).value("id", "");
    ASSERT_EQ(servicetest::Status(http.Post(("/reviews/report/" + reviewId).c_str(), carol.Headers())), 200);

    // Carol has no rank, so even the one who made the report is turned away from the form.
    Use(carol);
    ShopController::ClickedRatingsReviewMenu();
    Settle();
    EXPECT_TRUE(Shows("AnimationUploadView")) << "a user entering the form goes back to the upload menu";

    const Session judge = Account("Judge", "MOD");
    Use(judge);
    ShopController::ClickedRatingsReviewMenu();
    Settle();
    ASSERT_TRUE(Shows("RatingsView"));
    EXPECT_FALSE(Shows(std::string(kList) + "AddReviewButton")) << "nothing to review in the form";
    ASSERT_EQ(Rows().size(), 1u);
    engine::Node* flag = Rows()[0]->Find("Review/Flag");
    ASSERT_TRUE(flag->ActiveSelf());
    log.Clear();
    TapNode(flag);
    Settle();
    EXPECT_EQ(RequestCount("POST /reviews/approve/" + reviewId), 1);
    // Only one review was reported, so approving it leaves the form nothing to list, and OK leads
    // back to the upload menu.
    EXPECT_TRUE(Popped("popup.mod.noflaggedreviews")) << "the reload finds the queue empty";
    TapOk();
    EXPECT_TRUE(Shows("AnimationUploadView"));
    EXPECT_EQ(servicetest::Status(http.Get(("/reviews/get/" + id + "/" + bob.userId).c_str())), 200)
        << "approving keeps the review";
}

TEST_F(RatingShopViewTest, TheWelcomeShowsTheFirstTimeOnlyAcrossRestarts) {
    Use(author);
    // Forgets any welcome already recorded, so that the next opening counts as the first.
    engine::Prefs::DeleteKey(RatingShopView::kWelcomeKey);
    // Show is called directly because OpenRatings would remove the very popup this test is about.
    log.Clear();
    (void)ShopController::_instance->ratingsView->Show(id, false, 1);
    Settle();
    EXPECT_TRUE(Popped("popup.ratingswelcome"));
    PopupController::DestroyCurrentPopup();

    // The path is taken before Close, since the same file has to be opened again to prove the
    // value reached the disk.
    const fs::path stored = engine::Prefs::File();
    engine::Prefs::Close();
    engine::Prefs::Open(stored);
    ASSERT_EQ(engine::Prefs::GetInt(RatingShopView::kWelcomeKey), 1) << "kept on disk";
    OpenRatings();
    EXPECT_FALSE(Popped("popup.ratingswelcome"));
}

TEST_F(RatingShopViewTest, TheEditorStartsAtThreeStarsThenSendsEditsAndDeletesTheReview) {
    const Session bob = Account("Bob");
    Use(bob);
    OpenRatings();
    TapNode(View(std::string(kList) + "AddReviewButton"));
    Settle();
    ASSERT_TRUE(Shows("AddRatingsView"));
    const auto starColor = [this](int number) {
        return View("AddRatingsView/Content/Stars/Star" + std::to_string(number))
            ->GetComponent<engine::Image>()
            ->Color();
    };
    // Counts the stars in the clicked colour. The wait lets tints finish changing before the
    // colours are read; each match adds one, so a rating of 3 gives 3.
    const auto chosenStars = [&] {
        MoveMouse({0, 0});  // a star under the pointer shows its hover tint
        StepSeconds(0.3);
        int chosen = 0;
        for (int number = 1; number <= 5; ++number)
            chosen += Near(starColor(number), ShopController::_instance->starClickedColor);
        return chosen;
    };
    // This pointer is used again after the editor has been left and reopened, so it relies on the
    // view keeping the same input field.
    auto* text = View(std::string("AddRatingsView/") + quilby::AddRatingShopView::kDescriptionPath)
                     ->GetComponent<engine::InputField>();
    EXPECT_EQ(chosenStars(), 3);
    // Together with the count of three, this shows that a star beyond the rating has the unclicked
    // colour and not some third one.
    EXPECT_TRUE(Near(starColor(4), ShopController::_instance->starUnclickedColor));
    EXPECT_EQ(text->GetText(), "");
    EXPECT_FALSE(Shows("AddRatingsView/Buttons/DeleteReviewButton")) << "nothing to delete yet";
    Shot("review-editor");

    TapNode(View("AddRatingsView/Content/Stars/Star5"));
    // The spaces at both ends are there for the trimming checked on the service below.
    text->SetText("  Lovely whiskers  ");
    log.Clear();
    TapNode(View("AddRatingsView/Buttons/SendReviewButton"));
    Settle();
    EXPECT_TRUE(Popped("popup.sentreview"));
    TapOk();
    ASSERT_TRUE(Shows("RatingsView")) << "OK goes back to the list";
    const auto stored = servicetest::Body(http.Get(("/reviews/get/" + id + "/" + bob.userId).c_str()));
    EXPECT_EQ(stored.value("rating", 0), 5);
    EXPECT_EQ(stored.value("description", ""), "Lovely whiskers") << "sent trimmed";
    EXPECT_TRUE(Shows(std::string(kList) + "EditReviewButton"));

    TapNode(View(std::string(kList) + "EditReviewButton"));
    Settle();
    // The editor now opens with the stored review, five stars and the trimmed text, instead of the
    // three stars and empty text of a new one.
    EXPECT_EQ(chosenStars(), 5);
    EXPECT_EQ(text->GetText(), "Lovely whiskers");
    ASSERT_TRUE(Shows("AddRatingsView/Buttons/DeleteReviewButton"));
    // Going from five stars down to two checks that a lower choice replaces a higher one.
    TapNode(View("AddRatingsView/Content/Stars/Star2"));
    text->SetText("Whiskers only");
    log.Clear();
    TapNode(View("AddRatingsView/Buttons/SendReviewButton"));
    Settle();
    EXPECT_TRUE(Popped("popup.sentreview")) << "sending again changes the review";
    TapOk();
    const auto changed = servicetest::Body(http.Get(("/reviews/get/" + id + "/" + bob.userId).c_str()));
    EXPECT_EQ(changed.value("rating", 0), 2);
    EXPECT_EQ(changed.value("description", ""), "Whiskers only");
    // An equal id shows that the second sending updated the review in place and did not delete it
    // and create another.
    EXPECT_EQ(changed.value("id", ""), stored.value("id", "")) << "the same review, changed";

    TapNode(View(std::string(kList) + "EditReviewButton"));
    Settle();
    log.Clear();
    TapNode(View("AddRatingsView/Buttons/DeleteReviewButton"));
    StepSeconds(0.5);
    ASSERT_TRUE(Popped("popup.deletereview"));
    TapYes();
    EXPECT_TRUE(Popped("popup.reviewdeleted"));
    TapOk();
    // With the review gone the list offers adding again, which completes the round from no review
    // to none.
    EXPECT_TRUE(Shows(std::string(kList) + "AddReviewButton"));
    EXPECT_EQ(servicetest::Status(http.Get(("/reviews/get/" + id + "/" + bob.userId).c_str())), 404);
}

}  // namespace
