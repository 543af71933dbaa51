#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <utility>

#include "animations/PreviewController.h"
#include "channels/SaveManager.h"
#include "engine/media/Texture.h"
#include "engine/platform/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "launcher/TextController.h"
#include "settings/SettingsController.h"
#include "shop/QueryShopView.h"
#include "shop/ReviewShopFixture.h"

namespace {

using quilby::PreviewController;
using quilby::SaveManager;
using reviewtest::PopupController;
using reviewtest::ShopController;
using servicetest::Session;
using shoptest::kViews;
namespace fs = std::filesystem;

constexpr const char* kStage = "Main/GameCanvas/PreviewStage/MainDecoy/GlobalOverlay/";
constexpr const char* kName = "Night games";

// The whole loop of the shop as three users play it through the screens, against the real reference
// service: an author uploads their own icon and banner with pictures taken on the preview stage, a
// moderator finds the upload among those awaiting review, previews both parts, inspects the packages and
// approves it, the author reads the approval on the next opening of the shop, and a third user finds it
// by search, installs it and reviews it. Each step is checked on the service through its HTTP interface.
// The three share one launcher, each signed in in turn as after a log-in of their own. With
// QUILBY_SHOP_SHOTS set to a folder, every step is saved there (docs/shop-loop-*.png are made so).
class ShopLoopRunTest : public reviewtest::ReviewShopTest {
protected:
    ShopLoopRunTest() : author(Account("Whiskers")), judge(Account("Judge", "MOD")), buyer(Account("Tabby")) {
        // The author's own animations: the launcher's games icon and banner, as a first start leaves them.
        const fs::path defaults = fs::path(QUILBY_SOURCE_DIR) / "assets" / "defaults" / "Animations";
        fs::copy_file(defaults / "Icons" / "icon_games_1704103200105.zip",
                      SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS / "icon_games_1704103200105.zip");
        fs::copy_file(defaults / "Banners" / "banner_games_1704103200205.zip",
                      SaveManager::SAVE_FOLDER_ANIMATIONS_BANNERS / "banner_games_1704103200205.zip");
    }

    void Tap(const std::string& view) {
        TapNode(std::string(kViews) + view);
        Settle();
    }
    void TapBar(const std::string& button) {
        TapNode("Main/GameCanvas/ShopMenu/TitleBar/" + button);
        Settle();
    }
    void Type(const std::string& field, const std::string& text) {
        TapNode(std::string(kViews) + field);
        engine::Input::InjectText(text);
        Step(2);
    }
    // The settings' upload list from the part's card, the pick, its popup, and the picture taken and kept.
    void ChooseAndCapture(const char* card, const char* shot) {
        TapNode(std::string(kViews) + "AnimationNewUploadView/Content/" + card);
        StepSeconds(3.2);
        ASSERT_TRUE(quilby::SettingsController::IsOpen());
        engine::Node* picked = SettingsListEntry("Games");
        ASSERT_TRUE(picked) << "the author's own animation is listed";
        TapNode(picked);
        Step();
        ASSERT_TRUE(Popped("popup.takescreenshot"));
        TapOk();
        StepSeconds(3);
        ASSERT_TRUE(PreviewController::IsOpen());
        TapNode(std::string(kStage) + "Overlay/ThumbnailButtons/UploadCapture/ScreenshotButton");
        Step(3);
        ASSERT_TRUE(PreviewController::CurrentThumbnail()) << card;
        Shot(shot);
        TapNode(std::string(kStage) + "ThumbnailPreview/UploadPicture/AcceptButton");
        StepSeconds(1);
        ASSERT_FALSE(PreviewController::IsOpen());
    }
    // A part on the preview stage from the page, once it is in, and back from the stage.
    void PreviewPart(const char* button, const char* shot) {
        Tap(std::string("BrowseAnimationView/Content/Previews/") + button);
        StepUntil([] { return PreviewController::CurrentAnimation() != nullptr; });
        StepSeconds(1);
        Shot(shot);
        TapNode(std::string(kStage) + "Overlay/EditorTools/ToolBar/HideStageButton");
        StepUntil([] { return !PreviewController::IsOpen() && !PreviewController::CurrentAnimation(); });
        Step();
    }
    // Drags the list up, as a finger does, until the part given stops moving: the end of the list.
    void ScrollToTheEnd(const std::string& part) {
        float at = CentreOf(View(part)).y;
        for (float was = at + 1; at != was;) {
            Drag({540, 1500}, {540, 300}, 20);
            StepSeconds(1);
            was = std::exchange(at, CentreOf(View(part)).y);
        }
    }
    void OpenRowNamed(const std::string& name) {
        StepUntil([] { return !quilby::QueryShopView::Get()->Rows().empty(); });
        for (engine::Node* row : quilby::QueryShopView::Get()->Rows()) {
            auto* title = row->Find<engine::Text>("Text/Title/Title");
            if (!title || title->GetText() != name) continue;
            TapNode(row);
            Settle();
            StepUntil([this] { return Shows("BrowseAnimationView/Content/Stats"); });
            return;
        }
        ADD_FAILURE() << "no row named " << name;
    }
    // From the shop's main view out to the settings, then in again by their shop button.
    void ReopenShop() {
        TapBar("BackButton");
        StepSeconds(3.5);
        ASSERT_TRUE(quilby::SettingsController::IsOpen());
        TapNode("Main/GameCanvas/SettingsView/GeneralButtons/ShopButton");
        StepUntil([this] { return Shows("MainView"); });
        Settle();
    }

    // A button's one-line label within its button.
    bool LabelFits(const std::string& button) {
        const auto* label = Scene().Root()->Find<engine::Text>(std::string(kViews) + button + "/Label");
        const auto* rect = engine::RectTransform::Of(View(button));
        return label && rect && label->PreferredWidth() <= rect->GetRect().size.x;
    }
    // What the service answers, as the session given (or anyone).
    nlohmann::json Get(const std::string& path, const Session* as = nullptr) {
        const auto result = as ? http.Get(path, as->Headers()) : http.Get(path);
        return servicetest::Status(result) == 200 ? nlohmann::json::parse(result->body) : nlohmann::json();
    }
    std::string UploadedId() const {
        std::smatch match;
        for (const auto& line : log.Lines())
            if (std::regex_search(line.text, match,
                                  std::regex("took the upload: .*\"animationId\": ?\"([0-9a-f]+)\"")))
                return match[1];
        return {};
    }
    static std::string Translated(const char* id) { return quilby::TextController::GetTranslation(id); }
    std::string PopupText() const {
        engine::Node* popup = PopupController::_instance->CurrentPopup();
        auto* text = popup ? popup->Find<engine::Text>("Middle/Elements/Text") : nullptr;
        return text ? text->GetText() : std::string();
    }

    Session author, judge, buyer;
};

TEST_F(ShopLoopRunTest, AnUploadIsApprovedAnnouncedInstalledAndReviewed) {
    // The author: the upload menu, the form, both parts chosen and pictured, a name and a description.
    Use(author);
    Tap("MainView/Buttons/UploadButton");
    ASSERT_TRUE(Shows("AnimationUploadView"));
    EXPECT_FALSE(Shows("AnimationUploadView/Buttons/ReviewMenuButton")) << "a user moderates nothing";
    Tap("AnimationUploadView/Buttons/NewUploadButton");
    ASSERT_TRUE(Shows("AnimationNewUploadView"));
    ChooseAndCapture("IconAnimation", "loop-icon-picture");
    ChooseAndCapture("BannerAnimation", "loop-banner-picture");
    Type("AnimationNewUploadView/Content/Name/Vector/Text", kName);
    Type("AnimationNewUploadView/Content/Description/Vector/Text", "Stars over the arcade");
    Shot("loop-upload");
    TapBar("ConfirmButton");
    StepSeconds(0.5);
    ASSERT_TRUE(
        Popped(Translated("popup.uploadedanimation") + "\n\n" + Translated("popup.unverifiedcreator")))
        << "a user's upload awaits review";
    Shot("loop-uploaded");
    const std::string id = UploadedId();
    ASSERT_FALSE(id.empty());
    TapOk();
    EXPECT_TRUE(Shows("MainView"));
    const nlohmann::json uploaded = Get("/animations/get/" + id, &author);
    EXPECT_EQ(uploaded.value("name", ""), kName);
    EXPECT_TRUE(uploaded.value("hasIcon", false) && uploaded.value("hasBanner", false));
    for (const char* part : {"icon", "banner"}) {
        const auto thumbnail = http.Get("/animations/thumbnail/" + id + "/" + part, author.Headers());
        ASSERT_EQ(servicetest::Status(thumbnail), 200) << part;
        EXPECT_TRUE(engine::Texture::Decode(thumbnail->body)) << "the picture taken of the " << part;
    }
    EXPECT_TRUE(Get("/animations/get/" + id).is_null()) << "awaiting review, it is the author's alone";

    // The moderator: the uploads awaiting review, the page, both parts previewed, the inspection, approval.
    Use(judge);
    Tap("MainView/Buttons/UploadButton");
    Tap("AnimationUploadView/Buttons/ReviewMenuButton");
    ASSERT_TRUE(Shows("BrowseQueryView"));
    OpenRowNamed(kName);
    Shot("loop-review-page");
    EXPECT_TRUE(LabelFits("BrowseAnimationView/Content/Buttons/ReviewButton")) << "the inspection's button";
    PreviewPart("IconPreview", "loop-review-icon");
    PreviewPart("BannerPreview", "loop-review-banner");
    Tap("BrowseAnimationView/Content/Buttons/ReviewButton");
    ASSERT_TRUE(Shows("AnimationReviewView"));
    EXPECT_FALSE(Popped("popup.mod.previewboth"));
    Shot("loop-inspection");
    ScrollToTheEnd("AnimationReviewView/Content/Scroll View/Viewport/Content/ApproveButton");
    Tap("AnimationReviewView/Content/Scroll View/Viewport/Content/ApproveButton");
    ASSERT_TRUE(Popped("popup.mod.approveanim"));
    TapYes();
    ASSERT_TRUE(Popped("popup.mod.animapproved"));
    Shot("loop-approved");
    TapOk();
    EXPECT_TRUE(Shows("BrowseQueryView")) << "back to the uploads awaiting review";
    EXPECT_EQ(Get("/animations/get/" + id).value("name", ""), kName) << "approved, anyone finds it";
    const nlohmann::json messages = Get("/messages/get/" + author.userId, &author);
    ASSERT_EQ(messages.size(), 1u);
    // The emptied list says so, and its OK leads back to the upload menu.
    ASSERT_TRUE(Popped("popup.querynotfound")) << "none is left awaiting review";
    TapOk();
    ASSERT_TRUE(Shows("AnimationUploadView"));
    TapBar("BackButton");
    ASSERT_TRUE(Shows("MainView"));

    // The author again, on the next opening of the shop: the messages' welcome, then the approval.
    Use(author);
    log.Clear();
    ReopenShop();
    ASSERT_TRUE(Popped("popup.welcomemessages"));
    TapOk();
    EXPECT_EQ(PopupText(), messages[0].value("text", ""));
    EXPECT_NE(PopupText().find("approved"), std::string::npos);
    Shot("loop-message");
    TapOk();
    EXPECT_TRUE(Get("/messages/get/" + author.userId, &author).empty()) << "read, the message goes";

    // The third user: the search by name, the page, the install, the ratings and a review of five stars.
    Use(buyer);
    // The third user's launcher holds no preview of it: the moderator's copies go, as a start of the
    // launcher empties its temporary folders, so that the install downloads both parts.
    fs::remove_all(SaveManager::TEMP_ANIMATIONS);
    fs::create_directories(SaveManager::TEMP_ANIMATIONS);
    Tap("MainView/Buttons/BrowseButton");
    Type("BrowseCategoriesView/Content/Search/Vector/Text", "Night");
    Tap("BrowseCategoriesView/Content/Buttons/SearchButton");
    OpenRowNamed(kName);
    Shot("loop-found");
    Tap("BrowseAnimationView/Content/Buttons/DownloadButton");
    StepSeconds(0.5);
    ASSERT_TRUE(Popped("popup.downloadedanim")) << "installed";
    Shot("loop-installed");
    TapOk();
    EXPECT_TRUE(fs::exists(SaveManager::SAVE_FOLDER_ANIMATIONS_BANNERS / ("banner_" + id + ".zip")));
    EXPECT_TRUE(fs::exists(SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS / ("icon_" + id + ".zip")));
    EXPECT_EQ(Get("/animations/get/" + id).value("downloads", 0), 1) << "the install is counted";
    for (const char* part : {"icon", "banner"})
        EXPECT_EQ(RequestCount("GET /animations/download/" + id + "/" + part), 2)
            << "the moderator's preview, then the install of the " << part;

    OpenRowNamed(kName);
    Tap("BrowseAnimationView/Content/Buttons/RatingsButton");
    ASSERT_TRUE(Shows("RatingsView"));
    ASSERT_TRUE(Popped("popup.ratingswelcome")) << "the first ratings this user opens";
    TapOk();
    Tap("RatingsView/Content/Scroll View/Viewport/Content/AddReviewButton");
    ASSERT_TRUE(Shows("AddRatingsView"));
    engine::Node* stars = View("AddRatingsView/Content/Stars");
    ASSERT_TRUE(stars && stars->Children().size() == 5u);
    TapNode(stars->Children().back().get());
    Type("AddRatingsView/Content/Description/Vector/Text", "Bright and cheerful");
    Shot("loop-review");
    Tap("AddRatingsView/Buttons/SendReviewButton");
    ASSERT_TRUE(Popped("popup.sentreview"));
    TapOk();
    ASSERT_TRUE(Shows("RatingsView"));
    StepSeconds(0.5);
    Shot("loop-reviewed");
    const nlohmann::json reviews = Get("/reviews/search/" + id + "/1");
    ASSERT_EQ(reviews.value("reviews", nlohmann::json::array()).size(), 1u);
    const nlohmann::json& review = reviews["reviews"][0];
    EXPECT_EQ(review.value("username", ""), "Tabby");
    EXPECT_EQ(review.value("rating", 0), 5);
    EXPECT_EQ(review.value("description", ""), "Bright and cheerful");
}

}  // namespace
