/*
 * Tests browsing the shop: paging, filters, the kinds of search, empty results, the colour of
 * installed rows, and opening one's own upload. Most tests seed the service, open the shop, act as
 * a user would and then compare the screen with the search line the service logged. Counting the
 * logged searches before and after a click shows whether it caused a request at all. Settle has to
 * come between an action and its checks, because answers arrive over several frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "channels/SaveManager.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "shop/QueryFiltersView.h"
#include "shop/RatingText.h"
#include "shop/SearchCategoriesView.h"
#include "shop/ShopBrowseFixture.h"

namespace {

using quilby::CHANNELTYPE;
using quilby::QueryFiltersView;
using quilby::SearchCategoriesView;
using quilby::SearchMode;
using quilby::ShopController;
using shoptest::ShopBrowseTest;

TEST(RatingTextTest, OneDecimalRoundedHalfAwayFromZeroWhateverTheLocale) {
    struct Case {
        double rating;
        const char* shown;
    };
    // 4.25 must give 4.3, where rounding half to even would give 4.2. The double nearest to 4.35
    // lies slightly below it, yet 4.4 is expected, so cutting off or printing the raw value is not
    // enough. A small negative value loses its sign when it rounds to zero, and values that are
    // not finite show as 0.0.
    for (const Case& c : {Case{4.25, "4.3"}, Case{4.35, "4.4"}, Case{4.249, "4.2"}, Case{4.95, "5.0"},
                          Case{9.96, "10.0"}, Case{0, "0.0"}, Case{3, "3.0"}, Case{-0.04, "0.0"},
                          Case{-1.25, "-1.3"}, Case{std::numeric_limits<double>::quiet_NaN(), "0.0"},
                          Case{std::numeric_limits<double>::infinity(), "0.0"}})
        EXPECT_EQ(quilby::FormatRating(c.rating), c.shown) << c.rating;
}

TEST_F(ShopBrowseTest, ThePageArrowsStopAtTheFirstAndLastPageAndTwentyRowsShowBeforeTheirPictures) {
    const auto author = Register("Paws", "VERIFIED");
    // One more than a page holds, so there are two pages: twenty rows on the first and a single
    // row on the second.
    for (int i = 0; i < 21; ++i) Upload(author, {.name = "Cat " + std::to_string(i)});
    OpenShop();
    ShopController::ClickedBrowseAnimations();
    Step();

    // The rows come with the search's answer; their pictures follow once their ratings are in.
    const auto shownTexture = [](const engine::Node* row) {
        // The placeholder is a texture as well, so a row counts as pictured only when its texture
        // is a different one.
        auto* icon = row->Find<engine::RawImage>("Thumbnails/Icon");
        return icon && icon->GetTexture() && icon->GetTexture() != ShopController::_instance->tempThumbnail;
    };
    ShopController::ClickedSearch();
    // A frame at a time, so that the check below sees the frame in which the rows appear.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (List().Rows().size() < 20 && std::chrono::steady_clock::now() < deadline) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(List().Rows().size(), 20u);
    const double listedAt = engine::Time::time();
    int pictured = 0;
    for (const engine::Node* row : List().Rows()) {
        EXPECT_FALSE(RowText(row, "Text/Title/Title").empty());
        pictured += shownTexture(row);
    }
    EXPECT_EQ(pictured, 0) << "the names show before any picture";
    // The rows are asked for again in each round, and the wait ends only when every one of them
    // has its real picture.
    StepUntil([&] {
        const auto rows = List().Rows();
        return std::all_of(rows.begin(), rows.end(), shownTexture);
    });
    RecordProperty("rowsToPicturesEngineSeconds", std::to_string(engine::Time::time() - listedAt));
    Settle();
    EXPECT_EQ(TextAt("BrowseQueryView/Pages/PageText"), "1/2");

    // The number of searches so far is the baseline. An arrow that has nowhere to go must leave it
    // unchanged, and the single step to page 2 raises it by one.
    const int searches = Requests("GET /animations/search/");
    ShopController::ClickedLeftArrow();
    Settle();
    EXPECT_EQ(Requests("GET /animations/search/"), searches) << "page 1 has no page before it";
    EXPECT_EQ(List().currentPage, 1);

    ShopController::ClickedRightArrow();
    Settle();
    EXPECT_EQ(TextAt("BrowseQueryView/Pages/PageText"), "2/2");
    EXPECT_EQ(List().Rows().size(), 1u);
    // The page number is the last segment of the search address.
    EXPECT_TRUE(LastSearch().ends_with("/2"));
    ShopController::ClickedRightArrow();
    Settle();
    EXPECT_EQ(Requests("GET /animations/search/"), searches + 1) << "the last page has none after it";

    // A new page takes the old rows' pictures with it: nothing else holds them.
    std::weak_ptr<engine::Texture> picture =
        List().Rows().front()->Find<engine::RawImage>("Thumbnails/Icon")->GetTexture();
    // The weak pointer does not keep the texture alive, so it expires only if the old row, and
    // whatever else held the picture, has let go of it.
    ShopController::ClickedLeftArrow();
    Settle();
    EXPECT_EQ(List().Rows().size(), 20u);
    EXPECT_TRUE(picture.expired());
}

TEST_F(ShopBrowseTest, FiltersAreSentOnceTheirScreenWasOpenedAndTheSearchScreenCountsThem) {
    const auto author = Register("Paws", "VERIFIED");
    Upload(author, {});
    OpenShop();
    ShopController::ClickedBrowseAnimations();
    Step();
    EXPECT_EQ(TextAt("BrowseCategoriesView/Content/Buttons/FiltersButton/Count"), "(0)");
    Search();
    EXPECT_EQ(LastSearch(), "GET /animations/search/sort=popular/1") << "no filters before their screen";
    EXPECT_EQ(TextAt("BrowseQueryView/Pages/PageText"), "1/1");

    ShopController::ClickedBack();
    ShopController::ClickedFilters();
    Step();
    ASSERT_TRUE(Shows("BrowseFiltersView"));
    ShopController::ClickedBack();
    Step();
    EXPECT_EQ(TextAt("BrowseCategoriesView/Content/Buttons/FiltersButton/Count"), "(0)");
    Search();
    // Opening the filter screen without touching it is enough to have all three filters sent, each
    // with the neutral value 1. The count stays at 0, because neutral filters are not counted.
    EXPECT_EQ(LastSearch(),
              "GET /animations/search/sort=popular&staticFilter=1&iconFilter=1&videoFilter=1/1");

    struct Choice {
        const char* row;
        const char* button;
        const char* count;
    };
    // The check button is sent as 2, the cross as 0 and neutral as 1, as the final search below
    // shows. Pressing neutral on a filter that is neutral already leaves the count at 2.
    for (const Choice& step : {Choice{"Static", "ButtonX", "(1)"}, Choice{"Video", "ButtonCheck", "(2)"},
                               Choice{"App Icon", "ButtonNeutral", "(2)"}}) {
        ShopController::ClickedBack();
        ShopController::ClickedFilters();
        Step();
        TapNode(View(std::string("BrowseFiltersView/Content/") + step.row + "/" + step.button));
        ShopController::ClickedBack();
        Step();
        EXPECT_EQ(TextAt("BrowseCategoriesView/Content/Buttons/FiltersButton/Count"), step.count) << step.row;
    }
    auto* chosen = View("BrowseFiltersView/Content/Static/ButtonX/Image")->GetComponent<engine::Image>();
    auto* faint = View("BrowseFiltersView/Content/Static/ButtonNeutral/Image")->GetComponent<engine::Image>();
    // The button that is in force is fully opaque, and the others in its row are faded to a tenth.
    EXPECT_FLOAT_EQ(chosen->Color().a, 1);
    EXPECT_FLOAT_EQ(faint->Color().a, 0.1f);

    // The drop-down's entries, the texts trimmed.
    View("BrowseCategoriesView/Content/Sort/Dropdown")->GetComponent<engine::Dropdown>()->SetValue(2);
    View("BrowseCategoriesView/Content/Search/Vector/Text")
        ->GetComponent<engine::InputField>()
        ->SetText("  Cat ");
    log.Clear();
    Search();
    EXPECT_EQ(LastSearch(),
              "GET /animations/search/sort=oldest&search=Cat&staticFilter=0&iconFilter=1&videoFilter=2/1");
    EXPECT_TRUE(Popped("popup.querynotfound")) << "no static animation has video";
}

TEST_F(ShopBrowseTest, TheFavouritesSwitchCountsOnlyInRegularSearches) {
    const auto author = Register("Paws", "VERIFIED");
    LogIn(author);
    Upload(author, {});
    OpenShop();
    ShopController::ClickedBrowseAnimations();
    Step();
    TapNode(View("BrowseCategoriesView/Content/Favorites/ImageHolder"));
    ASSERT_TRUE(SearchCategoriesView::Get()->onlyFavorites);
    Search();
    EXPECT_EQ(LastSearch(), "GET /animations/search/sort=popular&onlyFavorites=1/1");
    quilby::PopupController::DestroyCurrentPopup();

    // The favourites switch is still on from here, so the searches that follow prove that other
    // modes leave it out. One's own uploads are searched by user id, an author by name, and the
    // review list starts with the oldest.
    ShopController::ClickedUpdateButton();
    Settle();
    EXPECT_EQ(LastSearch(), "GET /animations/search/sort=popular&authorId=" + author.userId + "/1");
    (void)List().Show(SearchMode::AUTHOR_SEARCH, true, 1, "", "Paws");
    Settle();
    EXPECT_EQ(LastSearch(), "GET /animations/search/sort=popular&author=Paws/1");
    (void)List().Show(SearchMode::REVIEW, true, 1, "", "");
    Settle();
    EXPECT_EQ(LastSearch(), "GET /animations/search/sort=oldest&needsReview=1/1");
}

TEST_F(ShopBrowseTest, ASearchThatFindsNothingSaysSoAndGoesBackWhereTheListWasEntered) {
    LogIn(Register("Paws"));
    OpenShop();
    ShopController::ClickedBrowseAnimations();
    Search();
    EXPECT_TRUE(Popped("popup.querynotfound"));
    // Confirming the message leads back to the screen the search was started from: the categories
    // here, and the upload screen after the update button below.
    AnswerPopup("Button_OK");
    EXPECT_TRUE(Shows("BrowseCategoriesView"));

    log.Clear();
    ShopController::ClickedUpdateButton();
    Settle();
    EXPECT_TRUE(Popped("popup.querynotfound")) << "no uploads of one's own yet";
    AnswerPopup("Button_OK");
    EXPECT_TRUE(Shows("AnimationUploadView"));
}

TEST_F(ShopBrowseTest, ABannerOnlyInstallIsColouredAndBackFromItsPageShowsTheSameRowsWithoutARequest) {
    const auto author = Register("Paws", "VERIFIED");
    const std::string installed = Upload(author, {.name = "Installed"});
    Upload(author, {.name = "Other"});
    OpenShop();
    // Only the banner of one of the two uploads is installed, so the colour must not depend on
    // having both parts.
    const engine::Task<bool> download =
        ShopController::DownloadAnimation(CHANNELTYPE::BANNER, installed, false);
    StepUntil([&download] { return download.IsDone(); });
    ASSERT_TRUE(download.Result());
    ShopController::ClickedBrowseAnimations();
    Search();
    const auto rows = List().Rows();
    ASSERT_EQ(rows.size(), 2u);
    // The normal colour is read from the layout's template, so the test does not break when the
    // design changes.
    const glm::vec4 templateColor = engine::Layouts::Template(ShopController::kLayout, "ResultRow")
                                        ->GetComponent<engine::Button>()
                                        ->Colors()
                                        .normal;
    for (const engine::Node* row : rows) {
        const bool isInstalled = RowText(row, "Text/Title/Title") == "Installed";
        EXPECT_EQ(row->GetComponent<engine::Button>()->Colors().normal,
                  isInstalled ? ShopController::_instance->installedColor : templateColor)
            << RowText(row, "Text/Title/Title");
    }

    OpenRow("Installed");
    ASSERT_TRUE(Shows("BrowseAnimationView"));
    EXPECT_EQ(TextAt("BrowseAnimationView/Content/Title"), "Installed");
    const int searches = Requests("GET /animations/search/");
    ShopController::ClickedBack();
    Settle();
    EXPECT_TRUE(Shows("BrowseQueryView"));
    // The rows are compared as node pointers, so equality means the very same nodes are shown
    // again and not rebuilt ones with equal text.
    EXPECT_EQ(List().Rows(), rows);
    EXPECT_EQ(Requests("GET /animations/search/"), searches);
}

TEST_F(ShopBrowseTest, OnesOwnUploadOpensForAnUpdateWithItsPartsFetchedIntoTheTemporaryFolder) {
    const auto author = Register("Paws", "VERIFIED");
    LogIn(author);
    const std::string id = Upload(author, {.name = "Mine"});
    OpenShop();
    ShopController::ClickedUpdateButton();
    Settle();
    ASSERT_EQ(List().GetSearchMode(), SearchMode::MY_ANIMATIONS);
    OpenRow("Mine");
    EXPECT_FALSE(Shows("BrowseAnimationView")) << "one's own upload does not open its page";
    // OpenRow has waited for all requests by now, so both packages must already be there, named by
    // the prefix, the id and ".zip".
    for (const char* part : {"temp_icon_", "temp_banner_"})
        EXPECT_TRUE(std::filesystem::exists(quilby::SaveManager::TEMP_ANIMATIONS / (part + id + ".zip")))
            << part;

    // Fetches the same upload directly, to check the fields that are handed on. The result is
    // optional and stays empty when the fetch is refused.
    const engine::Task<std::optional<quilby::QueryShopView::OwnUpload>> fetched = List().FetchOwnUpload(id);
    StepUntil([&fetched] { return fetched.IsDone(); });
    ASSERT_TRUE(fetched.Result());
    EXPECT_EQ(fetched.Result()->name, "Mine");
    EXPECT_EQ(fetched.Result()->description, "All about Mine");
    EXPECT_TRUE(fetched.Result()->icon && fetched.Result()->banner);
    // The first id contains path separators and the second does not, so looking for separators
    // alone would not refuse both.
    for (const char* hostile : {"../../escape", ".."}) {
        const auto refused = List().FetchOwnUpload(hostile);
        StepUntil([&refused] { return refused.IsDone(); });
        EXPECT_FALSE(refused.Result()) << hostile;
    }
}

}  // namespace
