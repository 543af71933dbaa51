/*
 * Follows a shop animation's page through its buttons: delete, review, preview, download, like and
 * uninstall. Accounts and uploads are made with the fixture, the page is opened directly or
 * through a row, and ShopController's click handlers are called in place of taps. Outcomes are
 * checked on three sides: what the page and its row show, which requests reached the service, and
 * which packages lie on disk. Since requests finish later, a test settles or steps until a
 * condition holds before it looks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "animations/ChannelAnimation.h"
#include "animations/PreviewController.h"
#include "channels/ChannelController.h"
#include "channels/SaveManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "shop/ShopBrowseFixture.h"

namespace {

using quilby::AnimationShopView;
using quilby::ChannelController;
using quilby::CHANNELTYPE;
using quilby::PopupController;
using quilby::PreviewController;
using quilby::SaveManager;
using quilby::SearchMode;
using quilby::ShopController;
using shoptest::ShopBrowseTest;
namespace fs = std::filesystem;

// A zone of its own, fourteen hours east, so that local time is not the machine's.
TEST(AnimationPageDateTest, DatesShowAsDayMonthYearInLocalTime) {
    const char* previous = std::getenv("TZ");
    // Copied, because the pointer from getenv may no longer hold the old value once setenv has
    // changed the variable.
    const std::string kept = previous ? previous : "";
    // In this notation the sign counts hours west of Greenwich, so -14 means fourteen hours east.
    setenv("TZ", "<+14>-14", 1);
    tzset();
    // 23:30 plus fourteen hours is 13:30 on the next day, hence the 6th; 09:00 in the line below
    // becomes 23:00 and stays on the 5th. Text that is no date gives an empty string.
    EXPECT_EQ(AnimationShopView::FormatDate("2024-03-05T23:30:00Z"), "06/03/2024");
    EXPECT_EQ(AnimationShopView::FormatDate("2024-03-05T09:00:00+00:00"), "05/03/2024");
    EXPECT_EQ(AnimationShopView::FormatDate("yesterday"), "");
    if (previous)
        setenv("TZ", kept.c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the restored zone take effect for the tests that follow. The checks above are
    // non-fatal so that this part is reached even when one fails.
    tzset();
}

class AnimationPageTest : public ShopBrowseTest {
protected:
    // A part that does not exist counts as not showing, so a false does not tell a hidden button
    // from a misspelt path.
    bool Showing(const char* part) {
        engine::Node* node = View(std::string("BrowseAnimationView/Content/") + part);
        return node && node->ActiveSelf();
    }
    // Until the part is on the stage.
    void Preview(CHANNELTYPE type) {
        if (type == CHANNELTYPE::ICON)
            ShopController::ClickedPreviewIcon();
        else
            ShopController::ClickedPreviewBanner();
        // The type is compared too, as an animation of the other kind could still be on the stage;
        // the request must also have finished before the next click is handled.
        StepUntil([type] {
            const quilby::ChannelAnimation* shown = PreviewController::CurrentAnimation();
            return shown && shown->type == type && Settled();
        });
    }
    // Until the stage has slid away with its document.
    void ClosePreview() {
        PreviewController::HideDecoy(false);
        StepUntil([] { return !PreviewController::IsOpen() && !PreviewController::CurrentAnimation(); });
    }
    static bool Settled() { return !ShopController::IsHandlingRequest(); }
    // Counts all such requests since the test began, which is why the tests compare running
    // totals.
    int Downloads(const std::string& id, const char* kind) const {
        return Requests("GET /animations/download/" + id + "/" + kind);
    }
    fs::path Installed(CHANNELTYPE type, const std::string& id) const {
        return SaveManager::GetSaveFolder(type) / ShopController::PackageFileName(type, id, false);
    }
};

TEST_F(AnimationPageTest, TheDeleteButtonShowsForTheAuthorAndAnAdministratorButNeverInReviewMode) {
    const auto author = Register("Paws", "VERIFIED");
    const auto other = Register("Stranger");
    const auto admin = Register("Boss", "ADMIN");
    const std::string id = Upload(author, {});
    OpenShop();
    struct Case {
        const servicetest::Session* user;
        bool isReview;
        bool shown;
    };
    // The last two cases repeat the author and the administrator in review mode, where the right
    // to delete no longer brings up the button.
    for (const Case& c : {Case{&author, false, true}, Case{&other, false, false}, Case{&admin, false, true},
                          Case{&author, true, false}, Case{&admin, true, false}}) {
        LogIn(*c.user);
        // The page is opened anew after each login, so its buttons are set for the user of this
        // case.
        OpenPage(id, c.isReview);
        EXPECT_EQ(Showing("Buttons/DeleteButton"), c.shown)
            << c.user->name << (c.isReview ? " in review" : "");
        EXPECT_EQ(Showing("Buttons/DownloadButton"), !c.isReview);
        EXPECT_EQ(Showing("Buttons/ReviewButton"), c.isReview);
    }
}

TEST_F(AnimationPageTest, DeletingAsksTwiceAndHidesTheRowEvenWhenTheServiceRefuses) {
    const auto author = Register("Paws", "VERIFIED");
    const std::string id = Upload(author, {});
    // Logged in as somebody who is not the author, so the service turns the deletion down while
    // the page carries on as if it were done.
    LogIn(Register("Stranger"));
    OpenShop();
    ShopController::ClickedBrowseAnimations();
    Search();
    OpenRow("Cat");
    // Fetched before the deletion, so that the same row can be checked for being hidden
    // afterwards.
    engine::Node* row = List().Rows().front();

    ShopController::ClickedDelete();
    EXPECT_TRUE(Popped("popup.deleteonlineanim.1"));
    AnswerPopup("ButtonsYesNo/Button_No");
    StepSeconds(0.5);
    EXPECT_FALSE(PopupController::IsPopupOpen());
    ShopController::ClickedDelete();
    AnswerPopup("ButtonsYesNo/Button_Yes");
    EXPECT_TRUE(Popped("popup.deleteonlineanim.2"));
    AnswerPopup("ButtonsYesNo/Button_Yes");
    Settle();
    // Exactly one: the first round ended with a no and must not have sent anything, and the second
    // sends its request after two yeses.
    EXPECT_EQ(Requests("DELETE /animations/delete/" + id), 1);
    EXPECT_TRUE(Popped("popup.deletedonlineanim"));
    AnswerPopup("Button_OK");
    EXPECT_TRUE(Shows("BrowseQueryView"));
    EXPECT_FALSE(row->ActiveSelf()) << "hidden though a stranger may not delete it";

    log.Clear();
    // An id that was not uploaded here: the page cannot be filled, and the OK leads back to the
    // list.
    OpenPage("0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(Popped("popup.cantaccessanim"));
    AnswerPopup("Button_OK");
    EXPECT_TRUE(Shows("BrowseQueryView"));
}

TEST_F(AnimationPageTest, AModeratorPreviewsEveryPartBeforeTheInspectionAndBackWaitsForAPreview) {
    const auto newcomer = Register("Newbie");
    const std::string both = Upload(newcomer, {.name = "Both"});
    const std::string iconOnly = Upload(newcomer, {.banner = false, .name = "Icon only"});
    LogIn(Register("Judge", "MOD"));
    OpenShop();
    ShopController::ClickedReviewMenu();
    Settle();
    ASSERT_EQ(List().GetSearchMode(), SearchMode::REVIEW);
    OpenRow("Both");
    ASSERT_EQ(Page().GetAnimationId(), both);
    EXPECT_TRUE(Page().IsReview());
    EXPECT_TRUE(Page().CanReview());

    ShopController::ClickedReviewButton();
    EXPECT_TRUE(Popped("popup.mod.previewboth"));
    PopupController::DestroyCurrentPopup();

    // Called directly and not through Preview, because the next lines need the moment in which the
    // package is still loading.
    ShopController::ClickedPreviewIcon();
    Step();
    ASSERT_TRUE(Page().IsPreviewing());
    ShopController::ClickedBack();
    Step();
    EXPECT_TRUE(Shows("BrowseAnimationView")) << "back waits while the preview loads";
    StepUntil([] { return PreviewController::CurrentAnimation() != nullptr; });
    ClosePreview();
    // A preview keeps its download in the folder for temporary animations, apart from the
    // installed ones.
    EXPECT_TRUE(fs::exists(SaveManager::TEMP_ANIMATIONS / ("temp_icon_" + both + ".zip")));

    // The same popup was logged before, so the log is emptied to see whether it comes again with
    // just the icon previewed.
    log.Clear();
    ShopController::ClickedReviewButton();
    EXPECT_TRUE(Popped("popup.mod.previewboth")) << "the banner was not previewed";
    PopupController::DestroyCurrentPopup();
    Preview(CHANNELTYPE::BANNER);
    ClosePreview();
    log.Clear();
    ShopController::ClickedReviewButton();
    EXPECT_FALSE(Popped("popup.mod.previewboth"));
    const AnimationShopView::InspectedParts parts = Page().GetInspectedParts();
    EXPECT_TRUE(parts.icon && parts.icon->type == CHANNELTYPE::ICON);
    EXPECT_TRUE(parts.banner && parts.banner->type == CHANNELTYPE::BANNER);

    // Opened directly in review mode; with no banner uploaded, one preview has to satisfy the
    // check.
    OpenPage(iconOnly, true);
    Preview(CHANNELTYPE::ICON);
    ClosePreview();
    log.Clear();
    ShopController::ClickedReviewButton();
    EXPECT_FALSE(Popped("popup.mod.previewboth")) << "without a banner the icon is enough";
}

TEST_F(AnimationPageTest, APreviewDownloadsOnlyWhenNoCurrentCopyIsAtHand) {
    const auto author = Register("Paws", "VERIFIED");
    const std::string id = Upload(author, {});
    OpenShop();
    const engine::Task<bool> install = ShopController::TryDownloadAnimation(id, 1, true, true, false);
    // The task runs on while the scene is stepped, and its result may be read once it is done.
    StepUntil([&install] { return install.IsDone(); });
    ASSERT_TRUE(install.Result());
    ASSERT_EQ(Downloads(id, "icon"), 1);

    OpenPage(id);
    Preview(CHANNELTYPE::ICON);
    // Still the one download of the installation: the preview took the installed package.
    EXPECT_EQ(Downloads(id, "icon"), 1) << "the installed copy is current";
    ASSERT_TRUE(PreviewController::CurrentAnimation() && PreviewController::CurrentAnimation()->onlineInfo);
    EXPECT_EQ(PreviewController::CurrentAnimation()->onlineInfo->bundle, 1);
    ClosePreview();

    // Uploading under the existing id raises the online bundle from 1 to 2, which makes the
    // installed copy outdated.
    Upload(author, {.updateId = id});
    OpenPage(id);
    log.Clear();
    Preview(CHANNELTYPE::ICON);
    EXPECT_TRUE(log.Contains("Updating " + id + " to preview it!"));
    EXPECT_EQ(Downloads(id, "icon"), 2);
    EXPECT_TRUE(fs::exists(SaveManager::TEMP_ANIMATIONS / ("temp_icon_" + id + ".zip")));
    ASSERT_TRUE(PreviewController::CurrentAnimation() && PreviewController::CurrentAnimation()->onlineInfo);
    EXPECT_EQ(PreviewController::CurrentAnimation()->onlineInfo->bundle, 2) << "the preview shows the update";
    // The update went to the temporary folder, so the preview shows bundle 2 while the installed
    // package still reports 1.
    EXPECT_EQ(
        ChannelController::GetOnlineInfo(Installed(CHANNELTYPE::ICON, id).filename().string(), true, false)
            ->bundle,
        1)
        << "the installed copy stays as it was";
}

TEST_F(AnimationPageTest, AVideoAnimationAsksBeforeInstallingAndAnotherInstallsAtOnce) {
    const auto author = Register("Paws", "VERIFIED");
    const std::string video = Upload(author, {.video = true, .name = "Film"});
    const std::string still = Upload(author, {.name = "Still"});
    OpenShop();
    OpenPage(video);
    EXPECT_TRUE(Showing("Buttons/DownloadButton/Video"));
    EXPECT_FALSE(Showing("Buttons/DownloadButton/Regular"));
    ShopController::ClickedDownload();
    EXPECT_TRUE(Popped("popup.videoanim"));
    AnswerPopup("ButtonsYesNo/Button_No");
    Settle();
    // The no is checked on disk after settling, so a download started in spite of it would have
    // had time to arrive.
    EXPECT_FALSE(fs::exists(Installed(CHANNELTYPE::BANNER, video)));
    ShopController::ClickedDownload();
    AnswerPopup("ButtonsYesNo/Button_Yes");
    Settle();
    EXPECT_TRUE(fs::exists(Installed(CHANNELTYPE::BANNER, video)));
    EXPECT_TRUE(Popped("popup.downloadedanim"));
    PopupController::DestroyCurrentPopup();

    OpenPage(still);
    log.Clear();
    ShopController::ClickedDownload();
    Settle();
    EXPECT_FALSE(Popped("popup.videoanim"));
    EXPECT_TRUE(fs::exists(Installed(CHANNELTYPE::ICON, still)));
    EXPECT_TRUE(fs::exists(Installed(CHANNELTYPE::BANNER, still)));
}

TEST_F(AnimationPageTest, LikingNeedsALogInThenLikesAndTakesTheLikeBack) {
    const auto author = Register("Paws", "VERIFIED");
    const std::string id = Upload(author, {});
    OpenShop();
    OpenPage(id);
    // A function and not a stored value, since the colour has to be read again after each click.
    const auto heart = [this] {
        return View("BrowseAnimationView/Content/Buttons/HeartButton/Heart")
            ->GetComponent<engine::Image>()
            ->Color();
    };
    ShopController::ClickedHeart();
    Settle();
    EXPECT_TRUE(Popped("popup.accountneeded"));
    EXPECT_FALSE(Page().IsHearted());
    EXPECT_EQ(heart(), ShopController::_instance->notHeartedAnimColor);
    PopupController::DestroyCurrentPopup();

    LogIn(author);
    for (const bool liked : {true, false}) {
        ShopController::ClickedHeart();
        Settle();
        EXPECT_EQ(Page().IsHearted(), liked);
        EXPECT_EQ(heart(), liked ? ShopController::_instance->heartedAnimColor
                                 : ShopController::_instance->notHeartedAnimColor);
        // The last part of the path is 1 for a like and 0 for taking it back, so each of the two
        // requests is counted by itself.
        EXPECT_EQ(Requests("POST /animations/likes/" + id + "/" + (liked ? "1" : "0")), 1);
    }
}

TEST_F(AnimationPageTest, DownloadsInThousandsAndTheRatingWithOneDecimalOnTheRowAndThePage) {
    const auto author = Register("Paws", "VERIFIED");
    const std::string id = Upload(author, {});
    // 2500 is shown as "2k": the thousands are cut off, not rounded up to 3.
    CountDownloads(id, 2500);
    // One review with 5 stars and three with 4 make 17 / 4 = 4.25. The value is exact in binary,
    // so rounding half to even would give "4.2" and the expected "4.3" tells the two apart.
    int stars = 5;
    for (const char* name : {"Ann", "Bob", "Cy", "Di"}) {
        Review(Register(name), id, stars);
        stars = 4;
    }
    OpenShop();
    ShopController::ClickedBrowseAnimations();
    Search();
    const engine::Node* row = List().Rows().front();
    EXPECT_EQ(RowText(row, "Text/Data/Downloads/Title"), "2k");
    EXPECT_EQ(RowText(row, "Text/Data/Stars/Title"), "4.3") << "4.25 rounds away from zero";
    OpenRow("Cat");
    EXPECT_EQ(TextAt("BrowseAnimationView/Content/Stats/Downloads/Title"), "2k");
    EXPECT_EQ(TextAt("BrowseAnimationView/Content/Stats/Stars/Title"), "4.3");
    EXPECT_EQ(TextAt("BrowseAnimationView/Content/AuthorButton/Title"), "by Paws");

    ShopController::ClickedAuthor();
    Settle();
    // A tap on the author starts a new search for that name, sorted by popularity, from page 1.
    EXPECT_EQ(LastSearch(), "GET /animations/search/sort=popular&author=Paws/1");
    EXPECT_EQ(List().GetSearchMode(), SearchMode::AUTHOR_SEARCH);
}

TEST_F(AnimationPageTest, UninstallingABannerOnlyInstallLeavesTheRowAndPageNotInstalled) {
    const auto author = Register("Paws", "VERIFIED");
    const std::string id = Upload(author, {});
    OpenShop();
    // Installed before the search, so the row is built for an animation that is already there,
    // with its banner alone.
    const engine::Task<bool> download = ShopController::DownloadAnimation(CHANNELTYPE::BANNER, id, false);
    StepUntil([&download] { return download.IsDone(); });
    ShopController::ClickedBrowseAnimations();
    Search();
    const engine::Node* row = List().Rows().front();
    OpenRow("Cat");
    EXPECT_TRUE(Showing("Buttons/UninstallButton"));

    ShopController::ClickedUninstall();
    EXPECT_TRUE(Popped("popup.uninstallanim"));
    AnswerPopup("ButtonsYesNo/Button_Yes");
    EXPECT_FALSE(fs::exists(Installed(CHANNELTYPE::BANNER, id)));
    EXPECT_FALSE(Showing("Buttons/UninstallButton"));
    // The row was fetched before the page was opened; its colour has to follow the uninstall
    // without a new search.
    EXPECT_EQ(row->GetComponent<engine::Button>()->Colors().normal,
              ShopController::_instance->uninstalledColor);
    EXPECT_TRUE(Popped("popup.animuninstalled"));
    AnswerPopup("Button_OK");
    EXPECT_TRUE(Shows("BrowseQueryView"));
}

}  // namespace
