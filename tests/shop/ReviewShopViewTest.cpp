/*
 * Tests a moderator's inspection of an uploaded animation: how the packed files are listed, how a
 * tap and a hold preview a layer, how packages are unpacked again, and what approving and
 * rejecting send. The fixture uploads an icon and a banner as one account and then switches to a
 * moderator. Inspect downloads and loads both parts and hands them to the view; Listed, Row and
 * ScrollTo then work on the resulting list, while StageLayer reads what the preview stage holds.
 * Downloads and taps need frames to be stepped before their results are checked.
 */
#include <gtest/gtest.h>

#include "animations/AnimatedImage.h"
#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "animations/FadeInAnimation.h"
#include "animations/PreviewController.h"
#include "channels/ChannelController.h"
#include "channels/SaveManager.h"
#include "channels/ZipPackage.h"
#include "engine/media/PngCodec.h"
#include "engine/media/Texture.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "shop/ReviewShopFixture.h"
#include "shop/ReviewShopView.h"

namespace {

using quilby::CHANNELTYPE;
using quilby::PreviewController;
using quilby::ReviewShopView;
using reviewtest::PopupController;
using reviewtest::ShopController;
using servicetest::Session;
namespace fs = std::filesystem;

constexpr const char* kList = "AnimationReviewView/Content/Scroll View/Viewport/Content";
// Away from the origin on purpose: a layer reset to zero can then be told from one that still has
// its own position.
constexpr glm::vec3 kLayerPosition{50, -60, 0};

// An opaque picture, orange on its left half and blue on its right.
std::string Png(int width, int height) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer halving puts the edge in the middle: at width 40, columns 0 to 19 are orange
            // and 20 to 39 are blue.
            const bool left = x < width / 2;
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(left ? 240 : 79),
                                     static_cast<std::uint8_t>(left ? 163 : 140),
                                     static_cast<std::uint8_t>(left ? 94 : 255), 255});
        }
    }
    std::string problem;
    return engine::PngCodec::Encode(width, height, rgba, problem);
}

// A package of one picture layer, moved and fading in, with whatever other files it is given.
std::string PackageBytes(const fs::path& folder, CHANNELTYPE type, const std::string& picture, int width,
                         std::vector<testsupport::ZipFiles::Entry> extra = {}) {
    quilby::ChannelAnimation document(type);
    document.name = "Cat";
    auto layer = std::make_unique<quilby::AnimatedImage>();
    // The layer's image name must equal the picture's entry name in the zip below, since that
    // match is what makes the file count as used.
    layer->imageName = picture;
    layer->initialLocalPosition = kLayerPosition;
    layer->AddAnimation(std::make_unique<quilby::FadeInAnimation>());
    document.AddImage(std::move(layer));
    // The picture is half as high as it is wide, so width 40 gives 40x20 and width 200 gives
    // 200x100. The tests rely on these widths to recognise a picture and to work out its scale.
    std::vector<testsupport::ZipFiles::Entry> entries = {
        {"animation.json", *quilby::SerializeChannelAnimation(document)}, {picture, Png(width, width / 2)}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    // Each call writes to the same path in the folder. Icon and banner can still share it, because
    // the bytes are read back into the result before the next call writes.
    const fs::path path = folder / "package.zip";
    testsupport::ZipFiles::Write(path, entries);
    return testsupport::ZipFiles::ReadBytes(path);
}

// An upload waiting for review, its parts downloaded as the animation page's previews, and a moderator.
class ReviewShopViewTest : public reviewtest::ReviewShopTest {
protected:
    // The upload is made with the author's session, which is kept in a field, before the
    // moderator's is put to use. A test can therefore upload again as the author while the
    // moderator is the one using the shop.
    ReviewShopViewTest() {
        author = Account("Whiskers");
        id = UploadForReview();
        Use(Account("Judge", "MOD"));
    }

    // Only the icon gets the two extra files, which no layer names, so the rows marked as unused
    // must come from the icon's part.
    std::string UploadForReview() {
        const std::string icon = PackageBytes(files.Path(), CHANNELTYPE::ICON, "picture.png", 40,
                                              {{"stray.png", Png(8, 8)}, {"notes.txt", "hi"}});
        const std::string banner = PackageBytes(files.Path(), CHANNELTYPE::BANNER, "wide.png", 200);
        return Upload(author, icon, banner);
    }
    // The package has to be on disk before it is loaded by file name, so the download is stepped
    // to its end first. An icon is looked up as "icon_", the id and ".zip". The checks inside are
    // EXPECT, as ASSERT cannot be used in a function that returns a value.
    quilby::ChannelAnimation* Preview(CHANNELTYPE type, const std::string& animation) {
        const engine::Task<bool> downloaded = ShopController::DownloadAnimation(type, animation, true);
        StepUntil([&downloaded] { return downloaded.IsDone(); });
        EXPECT_TRUE(downloaded.Result());
        const std::string prefix = type == CHANNELTYPE::ICON ? "icon_" : "banner_";
        return quilby::ChannelController::GetOrLoadChannelAnimation(prefix + animation + ".zip", false, true);
    }
    // As the animation page opens it: the icon first, so the banner is listed on top.
    void Inspect(const std::string& animation) {
        quilby::ChannelAnimation* icon = Preview(CHANNELTYPE::ICON, animation);
        quilby::ChannelAnimation* banner = Preview(CHANNELTYPE::BANNER, animation);
        ASSERT_TRUE(icon && banner);
        Inspect(animation, icon, banner);
    }
    // Takes animations that are already loaded, so a test can alter one first or pass null for a
    // part that is to be left out.
    void Inspect(const std::string& animation, quilby::ChannelAnimation* icon,
                 quilby::ChannelAnimation* banner) {
        ShopController::_instance->animationReviewView->Show(animation, icon, banner);
        Step(2);
    }
    // The list as it reads: separators by their template, files by their names.
    std::vector<std::string> Listed() {
        // Children already marked destroyed are skipped, since a rebuilt list may still hold them
        // for a while. File rows all bear the template's name, so their title text tells them
        // apart; separators, buttons and spacers give their node name.
        std::vector<std::string> names;
        for (const auto& child : View(kList)->Children()) {
            if (child->IsDestroyed()) continue;
            auto* title = child->Find<engine::Text>("Title");
            names.push_back(child->Name() == ReviewShopView::kItemTemplate && title ? title->GetText()
                                                                                    : child->Name());
        }
        return names;
    }
    // Returns the first match from the top. A name that both parts contain, such as
    // animation.json, therefore gives the banner's row, because the banner is listed above the
    // icon. A miss records a failure and returns null.
    engine::Node* Row(const std::string& file) {
        for (const auto& child : View(kList)->Children()) {
            auto* title = child->Find<engine::Text>("Title");
            if (!child->IsDestroyed() && child->Name() == ReviewShopView::kItemTemplate && title &&
                title->GetText() == file)
                return child.get();
        }
        ADD_FAILURE() << "no row for " << file;
        return nullptr;
    }
    static std::shared_ptr<engine::Texture> PictureOf(engine::Node* row) {
        return row->Find<engine::RawImage>("Image/Texture")->GetTexture();
    }
    // Brings the picture's row into the list's view, as a user scrolls to it.
    void ScrollTo(engine::Node* row) {
        auto* scroll = View("AnimationReviewView/Content/Scroll View")->GetComponent<engine::ScrollRect>();
        // Position 1 is the top of the list and 0 the bottom, so the row's index is turned round.
        // In a list of fifteen children, stray.png at index 9 gives 1 - 9/14, about 0.36.
        const float index = static_cast<float>(row->SiblingIndex());
        scroll->SetVerticalNormalizedPosition(1 - index / static_cast<float>(View(kList)->ChildCount() - 1));
        Step(2);
    }
    // Expects exactly one layer, which is how both the tap and the hold are checked to show the
    // layer alone. The reference points into the animation on the stage, so it has to be fetched
    // again once the stage has been reopened.
    const quilby::AnimatedImage& StageLayer() {
        quilby::ChannelAnimation* shown = PreviewController::CurrentAnimation();
        EXPECT_TRUE(shown && shown->images.size() == 1);
        return *shown->images.at(0);
    }

    testsupport::TempDir files;
    Session author;
    std::string id;
};

TEST_F(ReviewShopViewTest, EveryFileIsListedByNameAndWhatNoLayerUsesStandsOutInRed) {
    Inspect(id);
    // Within each part the files are in alphabetical order. PackageBytes never writes an
    // onlineinfo.json, so that entry is added on the way between the upload and the list. The five
    // nodes after the last file belong to neither part.
    const std::vector<std::string> expected = {
        "BannerSeparator", "animation.json", "onlineinfo.json", "wide.png",     "IconSeparator",
        "animation.json",  "notes.txt",      "onlineinfo.json", "picture.png",  "stray.png",
        "Spacer",          "Hint",           "ApproveButton",   "RejectButton", "BottomSpacer"};
    EXPECT_EQ(Listed(), expected);

    const ShopController& shop = *ShopController::_instance;
    ASSERT_TRUE(shop.warningThumbnail && shop.notFoundThumbnail);
    for (const char* unused : {"stray.png", "notes.txt"}) {
        engine::Node* row = Row(unused);
        // Shared pointers compare by address, so this demands the controller's own warning texture
        // and not merely a similar one. It holds for stray.png too, although that is a picture
        // which could have been shown.
        EXPECT_EQ(PictureOf(row), shop.warningThumbnail) << unused;
        auto* title = row->Find<engine::Text>("Title");
        EXPECT_TRUE(title->Bold()) << unused;
        // Compares red with green instead of fixing an exact colour, so the shade can change as
        // long as it stays clearly red.
        EXPECT_GT(title->Color().r, 2 * title->Color().g) << unused << " is red";
    }
    // No layer names these files either, but they belong in a package, so they get the neutral
    // thumbnail and plain text instead of the warning.
    for (const char* expectedFile : {"animation.json", "onlineinfo.json"}) {
        engine::Node* row = Row(expectedFile);
        EXPECT_EQ(PictureOf(row), shop.notFoundThumbnail) << expectedFile;
        EXPECT_FALSE(row->Find<engine::Text>("Title")->Bold()) << expectedFile;
    }
    // The declared width identifies the picture: this one is 40 wide, while stray.png is 8 and
    // wide.png is 200.
    const std::shared_ptr<engine::Texture> picture = PictureOf(Row("picture.png"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->DeclaredWidth(), 40) << "a used picture shows itself";
    EXPECT_FALSE(Row("picture.png")->Find<engine::Text>("Title")->Bold());
    ScrollTo(Row("stray.png"));
    Shot("inspection");
    ShopController::ClickedBack();
    EXPECT_TRUE(Shows("BrowseAnimationView")) << "back returns to the animation page";
}

TEST_F(ReviewShopViewTest, AClickShowsALayerAloneResetAtMostOfTheWidthAndAHoldAsItPlays) {
    Inspect(id);
    struct Case {
        const char* file;
        int width;
        CHANNELTYPE kind;
    };
    for (const Case& c :
         {Case{"picture.png", 40, CHANNELTYPE::ICON}, Case{"wide.png", 200, CHANNELTYPE::BANNER}}) {
        engine::Node* picture = Row(c.file);
        ScrollTo(picture);
        TapNode(picture->Find("Image"));
        StepSeconds(1);
        ASSERT_TRUE(PreviewController::IsOpen()) << c.file;
        EXPECT_EQ(PreviewController::CurrentAnimation()->type, c.kind) << c.file;
        const quilby::AnimatedImage& plain = StageLayer();
        // The scale times the picture's own width must give 85 percent of the design width, so the
        // 200 wide banner gets a fifth of the scale of the 40 wide icon. Equal x and y scales keep
        // the proportions.
        EXPECT_NEAR(plain.initialLocalScale.x * static_cast<float>(c.width),
                    0.85f * engine::Screen::kDesignWidth, 0.01f)
            << c.file;
        EXPECT_EQ(plain.initialLocalScale.y, plain.initialLocalScale.x) << c.file;
        EXPECT_EQ(plain.initialLocalScale.z, 0) << c.file;
        EXPECT_EQ(plain.initialLocalPosition, glm::vec3(0)) << c.file;
        EXPECT_TRUE(plain.animationList.empty()) << c.file << " is reset: no effects";
        if (c.kind == CHANNELTYPE::BANNER) Shot("inspection-layer");

        // The stage opened by the tap must be closed before the hold, or the later IsOpen check
        // would pass without the hold having done anything.
        TapNode(
            "Main/GameCanvas/PreviewStage/MainDecoy/GlobalOverlay/Overlay/EditorTools/ToolBar/"
            "HideStageButton");
        StepSeconds(1);
        ASSERT_FALSE(PreviewController::IsOpen()) << "the stage's back hides it";
        HoldNode(picture->Find("Image"), 0.8);
        StepSeconds(1);
        ASSERT_TRUE(PreviewController::IsOpen()) << c.file;
        const quilby::AnimatedImage& playing = StageLayer();
        // The hold comes after the tap on the same row, so these checks also show that the tap's
        // reset left the layer itself unchanged. PackageBytes sets no scale, hence the expected
        // scale of one.
        EXPECT_EQ(playing.initialLocalScale, glm::vec3(1)) << c.file;
        EXPECT_EQ(playing.initialLocalPosition, kLayerPosition) << c.file;
        EXPECT_EQ(playing.animationList.size(), 1u) << c.file << " keeps its effects";
        PreviewController::HideDecoy(true);
        StepSeconds(1);
    }
}

TEST_F(ReviewShopViewTest, InspectingAgainUnpacksAfreshAndAnIdThatIsNoFileNameIsRefused) {
    Inspect(id);
    const std::vector<std::string> first = Listed();
    const fs::path folder = ReviewShopView::ReviewFolder(CHANNELTYPE::ICON, id);
    const auto original = testsupport::ZipFiles::ReadBytes(folder / "animation.json");
    // Both streams are temporaries that close at the end of their statement, so the extra file and
    // the changed one are on disk before the next inspection starts.
    std::ofstream(folder / "leftover.txt") << "left from before";
    std::ofstream(folder / "animation.json", std::ios::trunc) << "changed";
    Inspect(id);
    EXPECT_FALSE(fs::exists(folder / "leftover.txt"));
    EXPECT_EQ(testsupport::ZipFiles::ReadBytes(folder / "animation.json"), original);
    EXPECT_EQ(Listed(), first) << "the rows of the first inspection are gone";

    quilby::ChannelAnimation* icon = Preview(CHANNELTYPE::ICON, id);
    ASSERT_TRUE(icon && icon->onlineInfo);
    // Only the id carried by the loaded animation is changed; the one passed to Inspect stays
    // valid. The refusal must therefore come from a check of the animation's own id.
    icon->onlineInfo->animationId = "../../escaped";
    log.Clear();
    // With no banner its separator is missing too, so the icon's separator comes first. Since
    // nothing was unpacked, the list is that separator plus the fixed parts.
    Inspect(id, icon, nullptr);
    EXPECT_TRUE(log.Contains("A package whose animation id is not a plain file name was not unpacked"));
    EXPECT_FALSE(fs::exists(quilby::SaveManager::TEMP_REVIEW / ".." / "escaped"));
    EXPECT_FALSE(fs::exists(quilby::SaveManager::TEMP_REVIEW / "ICON_.."));
    EXPECT_EQ(Listed().front(), "IconSeparator") << "nothing listed but the part's separator";
    EXPECT_EQ(Listed().size(), 1u + ReviewShopView::kFixedParts);
}

TEST_F(ReviewShopViewTest, ApproveAndRejectReachTheServiceAndReportWhateverItAnswers) {
    const std::string second = UploadForReview();
    // The status is what the service answers to a request without a session once the decision is
    // made: 200 for the approved upload and 404 for the rejected one.
    struct Case {
        std::string animation;
        void (*click)();
        const char* question;
        const char* outcome;
        int status;
    };
    for (const Case& c : {Case{id, &ShopController::ClickedApproveButton, "popup.mod.approveanim",
                               "popup.mod.animapproved", 200},
                          Case{second, &ShopController::ClickedRejectButton, "popup.mod.rejectanim",
                               "popup.mod.animrejected", 404}}) {
        Inspect(c.animation);
        log.Clear();
        c.click();
        StepSeconds(0.5);
        ASSERT_TRUE(Popped(c.question)) << c.animation;
        TapYes();
        EXPECT_TRUE(Popped(c.outcome)) << c.animation;
        TapOk();
        EXPECT_TRUE(Shows("BrowseQueryView")) << "back to the uploads that await review";
        EXPECT_EQ(servicetest::Status(http.Get(("/animations/get/" + c.animation).c_str())), c.status)
            << "approved is public, rejected is gone";
    }
    EXPECT_EQ(RequestCount("POST /animations/approve/" + id), 1);
    EXPECT_EQ(RequestCount("POST /animations/reject/" + second), 1);

    log.Clear();
    // The rejected upload was the last one inspected, so this approval goes out for an id the
    // service no longer has. The count of one below shows that the request was really sent.
    ShopController::ClickedApproveButton();
    StepSeconds(0.5);
    TapYes();
    EXPECT_TRUE(Popped("popup.mod.animapproved"))
        << "the service finds it gone; the moderator hears the choice";
    EXPECT_EQ(RequestCount("POST /animations/approve/" + second), 1);
}

}  // namespace
