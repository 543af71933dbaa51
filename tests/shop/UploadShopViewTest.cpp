/*
 * Plays the shop's upload form and its update view inside the launcher's whole scene, against a
 * running service process. The fixture's helpers make packages and thumbnails, log a user in, fill
 * the form and confirm it, then read the outcome from three places: the log, the scene and the
 * service's own records. An upload test usually logs in, makes its animations, opens the form,
 * chooses the parts, types the texts and confirms. Confirming clears the log, so popups and upload
 * ids read afterwards belong to that confirmation. The update tests publish bundles straight
 * through the client and then compare what is installed with what the service holds.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "animations/FadeInAnimation.h"
#include "animations/PreviewController.h"
#include "channels/AppInfo.h"
#include "channels/ChannelController.h"
#include "channels/SaveManager.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/media/PngCodec.h"
#include "engine/media/Texture.h"
#include "engine/platform/KeyFileHolder.h"
#include "engine/platform/KeyStore.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "launcher/PopupController.h"
#include "launcher/TextController.h"
#include "settings/SettingsController.h"
#include "shop/AuthToken.h"
#include "shop/ExtensionMethods.h"
#include "shop/ShopController.h"
#include "shop/ShopSceneTest.h"
#include "shop/UploadRequest.h"
#include "shop/UploadShopView.h"
#include "shop/WebRequestController.h"
#include "support/GridHomeScreen.h"
#include "support/ServiceProcess.h"
#include "support/TempDir.h"
#include "support/ZipFiles.h"

namespace {

using quilby::AuthToken;
using quilby::ChannelAnimation;
using quilby::ChannelController;
using quilby::CHANNELTYPE;
using quilby::PopupController;
using quilby::SaveManager;
using quilby::ShopController;
using quilby::TextController;
using quilby::UploadShopView;
using quilby::WebReply;
using quilby::WebRequestController;
namespace fs = std::filesystem;
using shoptest::kViews;

constexpr const char* kStage = "Main/GameCanvas/PreviewStage/MainDecoy/GlobalOverlay/";
// This path and the two below are relative to kStage, which TapStage puts in front of them.
constexpr const char* kScreenshot = "Overlay/ThumbnailButtons/UploadCapture/ScreenshotButton";
constexpr const char* kRetry = "ThumbnailPreview/UploadPicture/RetryButton";
constexpr const char* kAccept = "ThumbnailPreview/UploadPicture/AcceptButton";

// The launcher's whole scene at half the design size, its client aimed at the real reference service, and
// the shop open on its main view. With QUILBY_UPLOAD_SHOTS set to a folder, the upload and update screens
// are saved there as they are met (docs/upload-*.png).
class UploadShopViewTest : public shoptest::ShopSceneTest {
protected:
    // The shop needs the service's answers before its main view shows, so the constructor steps in
    // real time until it does. Each test body therefore starts with the shop open and MainView
    // active.
    UploadShopViewTest() : ShopSceneTest(540, 960) {
        Step();
        ShopController::OpenShop();
        StepUntil([this] { return Shows("MainView"); });
    }

    // A reference into the live shop, so it may be used only while ShopController::_instance
    // exists.
    static UploadShopView& Upload() { return *ShopController::_instance->animationNewUploadView; }

    // Both conditions are needed: the shop may still be handling an answer when the client has no
    // request left in flight. StepUntil tests the condition before its first frame, so a tap must
    // have been stepped once before this call, or it can return before the tap has started
    // anything.
    void Settle() {
        StepUntil([] {
            return !ShopController::IsHandlingRequest() && WebRequestController::RequestsInFlight() == 0;
        });
    }

    // Answers the popup by tapping its OK button, unlike DestroyCurrentPopup, which the tests use
    // to remove a popup without pressing it. The half second after the tap lets whatever OK starts
    // get under way before the caller looks. A missing popup ends this helper only; the calling
    // test goes on with the failure recorded.
    void TapOk() {
        engine::Node* popup = PopupController::_instance->CurrentPopup();
        ASSERT_TRUE(popup) << "no popup to answer";
        StepSeconds(0.5);
        TapNode(popup->Find("Middle/Elements/Button_OK"));
        StepSeconds(0.5);
    }
    // The screenshot is taken after a draw, so one more frame is stepped to produce it. Without
    // the environment variable neither happens, which means a test must not depend on that extra
    // frame.
    void Shot(const char* name) {
        if (const char* folder = std::getenv("QUILBY_UPLOAD_SHOTS")) {
            Engine().ScreenshotAfterDraw(fs::path(folder) / (std::string(name) + ".png"));
            Step();
        }
    }

    struct Account {
        std::string name, userId, auth;
    };
    // An account made through the client and used by the shop from then on, with its rank.
    Account LogIn(const std::string& name, const std::string& rank) {
        // The order matters. The account has to exist before its code can be read from the outbox,
        // and the user id goes into the prefs before SendAuthUser, which is passed nothing but the
        // code. The rank is set last, by name, on an account the service already knows.
        const WebReply created = Await(WebRequestController::SendCreateUser(name, name + "@example.org"));
        EXPECT_TRUE(created.Succeeded()) << created.body;
        Account account{name, quilby::ExtensionMethods::GetJsonResponse(created).value("userId", ""), ""};
        engine::Prefs::SetString(ShopController::kUserIdKey, account.userId);
        const WebReply auth = Await(WebRequestController::SendAuthUser(NewestCode()));
        account.auth = quilby::ExtensionMethods::GetJsonResponse(auth).value("auth", "");
        engine::Prefs::SetString(ShopController::kUserNameKey, name);
        // The token goes through AuthToken, which the base fixture has given a key file of the
        // test's own, while the id and the name are plain prefs.
        EXPECT_TRUE(AuthToken::Store(account.auth));
        SetRank(name, rank);
        return account;
    }

    // One of the user's own animations, saved and cached: one red layer over the whole stage, fading in
    // over its first 4 s.
    static ChannelAnimation* MakeAnimation(CHANNELTYPE type, const std::string& name, std::int64_t id) {
        // The local animation serves only to write the package and is gone when the method
        // returns. The pointer handed back is the one ChannelController loads or has cached under
        // the same file name, so the caller must not delete it.
        ChannelAnimation animation(type);
        animation.name = name;
        animation.id = id;
        auto layer = std::make_unique<quilby::AnimatedImage>();
        layer->imageName = "layer.png";
        layer->image = engine::Texture::Solid(1100, 2000, {1, 0, 0, 1});
        auto fade = std::make_unique<quilby::FadeInAnimation>();
        fade->startTime = 0;
        // The 4 s fade lets a test tell an early picture from a late one by how red the centre is.
        fade->endTime = 4;
        layer->AddAnimation(std::move(fade));
        animation.AddImage(std::move(layer));
        EXPECT_TRUE(SaveManager::SaveChannelAnimation(animation));
        return ChannelController::GetOrLoadChannelAnimation(animation.GetCurrentFileName(), true, false);
    }
    // Gives an empty path when the shop finds no file for the animation.
    static fs::path PackageOf(const ChannelAnimation* animation) {
        return ShopController::GetFilePath(animation).value_or(fs::path());
    }
    // Writes a picture of 3 x 2 pixels, 4 bytes each, so 24 bytes of value 200. The width of 3 is
    // what the update test later looks for to recognise this picture. A second call with the same
    // name overwrites the first file.
    std::string WriteThumbnail(const std::string& name) const {
        std::string problem;
        const fs::path path = files / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before its path is returned.
        std::ofstream(path, std::ios::binary) << engine::PngCodec::Encode(
            3, 2, std::vector<std::uint8_t>(std::size_t{3} * 2 * 4, 200), problem);
        return path.string();
    }
    // Chosen without the settings and the stage, with a thumbnail file of the test's own.
    void Choose(CHANNELTYPE type, ChannelAnimation* animation) {
        // Sets the part's fields directly. The thumbnail is named after the animation, so \"Sun\"
        // gives Sun.png, and \"part.png\" stands in when there is no name.
        Upload().PartOf(type).selected = animation;
        Upload().PartOf(type).thumbnailPath = WriteThumbnail(animation->name.value_or("part") + ".png");
    }
    // Replaces the text of both fields on each call, so a test that changes one has to pass the
    // other again.
    void Type(const std::string& name, const std::string& description) {
        Scene()
            .Root()
            ->Find<engine::InputField>(std::string(kViews) +
                                       "AnimationNewUploadView/Content/Name/Vector/Text")
            ->SetText(name);
        Scene()
            .Root()
            ->Find<engine::InputField>(std::string(kViews) +
                                       "AnimationNewUploadView/Content/Description/Vector/Text")
            ->SetText(description);
    }
    std::string TitleOf(const char* part) {
        return Scene()
            .Root()
            ->Find<engine::Text>(std::string(kViews) + "AnimationNewUploadView/Content/" + part +
                                 "/Name/Title")
            ->GetText();
    }
    void OpenUploadForm() {
        ShopController::ClickedUploadMenu();
        Step();
        ASSERT_TRUE(Shows("AnimationNewUploadView"));
    }
    void Confirm() {
        // Cleared before the tap, so that Popped, log.Count and UploadedId see this confirmation's
        // lines alone.
        log.Clear();
        TapNode("Main/GameCanvas/ShopMenu/TitleBar/ConfirmButton");
        // One frame for the tap to be handled, since Settle would otherwise find nothing in flight
        // and return at once.
        Step();
        Settle();
        StepSeconds(0.5);
    }

    // The user's steps from the part's card to the stage: the settings' list, the pick and its popup.
    void PickOnTheStage(const char* card, const std::string& entry) {
        // Starts from the open upload form and ends with the stage open and no picture taken yet.
        // The waits cover the screens' changes. A failed step returns from this helper alone, so
        // the caller's later checks still run.
        TapNode(std::string(kViews) + "AnimationNewUploadView/Content/" + card);
        StepSeconds(3.2);
        ASSERT_TRUE(quilby::SettingsController::IsOpen());
        // The entry is looked up after the list has opened, and by its shown name, so the
        // animation must have been made before this call.
        engine::Node* picked = SettingsListEntry(entry);
        ASSERT_TRUE(picked) << "no list entry " << entry;
        TapNode(picked);
        Step();
        ASSERT_TRUE(Popped("popup.takescreenshot"));
        TapOk();
        StepSeconds(3);
        ASSERT_TRUE(quilby::PreviewController::IsOpen());
    }
    // Steps three frames after the tap, so that the capture, retry or accept has taken effect when
    // the caller checks it.
    void TapStage(const char* button) {
        TapNode(std::string(kStage) + button);
        Step(3);
    }
    // The picture the stage shows, as the user sees it before keeping it.
    static std::shared_ptr<engine::Texture> Captured() {
        return quilby::PreviewController::CurrentThumbnail();
    }

    // The id of the animation the last upload made, from the answer the view logged.
    std::string UploadedId() const {
        // Each match overwrites the one before, so the newest upload in the log wins. The result
        // is empty when no upload was logged. Since Confirm clears the log, the id has to be read
        // before the next confirmation.
        std::string id;
        std::smatch match;
        for (const auto& line : log.Lines()) {
            if (std::regex_search(line.text, match,
                                  std::regex("took the upload: .*\"animationId\": ?\"([0-9a-f]+)\"")))
                id = match[1];
        }
        return id;
    }
    nlohmann::json Record(const std::string& id) const {
        // A client of its own, because this method is const and the fixture's http member cannot
        // send from a const method.
        httplib::Client client("127.0.0.1", service.Port());
        // As the shop's user: an upload waiting for review is its author's alone.
        const auto result = client.Get(
            "/animations/get/" + id,
            {{"UserId", ShopController::GetUserId()}, {"UserAuth", ShopController::GetUserAuth()}});
        // A failed request gives an empty object rather than null: value() then returns its
        // default, where on a null it would throw. A missing record thus reads as bundle 0 or an
        // empty name.
        return result && result->status == 200 ? nlohmann::json::parse(result->body)
                                               : nlohmann::json::object();
    }
    // Empty both when no popup is open and when the popup has no text element.
    std::string PopupText() const {
        engine::Node* popup = PopupController::_instance->CurrentPopup();
        auto* text = popup ? popup->Find<engine::Text>("Middle/Elements/Text") : nullptr;
        return text ? text->GetText() : std::string();
    }
    // The whole text of the popup after a successful upload: what was done, a blank line, then
    // what it means for a creator of that rank. Tests pass it to Popped in place of a popup id.
    static std::string Shown(bool updated, bool verified) {
        return TextController::GetTranslation(updated ? "popup.updatedanimation"
                                                      : "popup.uploadedanimation") +
               "\n\n" +
               TextController::GetTranslation(verified ? "popup.verifiedcreator" : "popup.unverifiedcreator");
    }

    // An animation of both parts on the service, or (with updateId) its next bundle; its id.
    std::string Publish(const std::string& updateId = {}) {
        // The two packages are made at the first call and sent again by later ones, so two
        // publications in one test differ in their id and not in their content. An update likewise
        // raises the bundle without needing new artwork.
        if (!published.first)
            published = {MakeAnimation(CHANNELTYPE::ICON, "Cloud", 7),
                         MakeAnimation(CHANNELTYPE::BANNER, "Rain", 8)};
        const quilby::UploadRequest upload{.name = "Cloud",
                                           .description = "Grey",
                                           .bannerPath = PackageOf(published.second).string(),
                                           .bannerThumbnailPath = WriteThumbnail("rain.png"),
                                           .iconPath = PackageOf(published.first).string(),
                                           .iconThumbnailPath = WriteThumbnail("cloud.png"),
                                           .updateId = updateId};
        const WebReply reply = Await(WebRequestController::SendCreateAnimation(upload));
        EXPECT_TRUE(reply.Succeeded()) << reply.statusCode << " " << reply.body;
        // An update keeps its id, so only a new animation's id is read from the answer.
        return updateId.empty() ? quilby::ExtensionMethods::GetJsonResponse(reply).value("animationId", "")
                                : updateId;
    }
    static int InstalledBundle(CHANNELTYPE type, const std::string& id) {
        const auto info =
            ChannelController::GetOnlineInfo(ShopController::PackageFileName(type, id, false), true, false);
        // No installed package gives -1, which cannot be mistaken for the bundles 1 and 2 the
        // tests expect.
        return info ? info->bundle : -1;
    }
    // Waits for the popup that ends an update run.
    std::string UpdateRunPopup() {
        StepUntil([] { return PopupController::IsPopupOpen(); });
        std::string text = PopupText();
        // Removed once its text is copied, so that the next call waits for a new popup instead of
        // reading this one again.
        PopupController::DestroyCurrentPopup();
        return text;
    }
    // The expected text with the count put in, so 2 replaces the {0}. A translation without that
    // placeholder would make replace throw.
    static std::string Updated(int count) {
        std::string text = TextController::GetTranslation("popup.updatedanims");
        return text.replace(text.find("{0}"), 3, std::to_string(count));
    }

    // Null until Publish first runs. Each test has a fixture of its own, so the pair is not
    // carried from one test to the next.
    std::pair<ChannelAnimation*, ChannelAnimation*> published{};
};

// Walks the form through one state after another, each mending the fault the last one stopped at
// or adding one that ranks above it. This shows the order of the checks as well as their popups:
// chosen parts, icon size, banner size, name, description.
TEST_F(UploadShopViewTest, TheLocalChecksStopAtTheFirstFailureInTheirOrder) {
    OpenUploadForm();
    ChannelAnimation* icon = MakeAnimation(CHANNELTYPE::ICON, "Sun", 1);
    ChannelAnimation* banner = MakeAnimation(CHANNELTYPE::BANNER, "Dawn", 2);
    ASSERT_TRUE(icon && banner);
    // Cuts or pads the package on disk to the exact size. Its content no longer matters, because
    // each case here is stopped before anything is sent.
    const auto sized = [](ChannelAnimation* animation, std::uintmax_t bytes) {
        fs::resize_file(PackageOf(animation), bytes);
    };
    // A case changes the form as the cases before it left it, so their order is part of the test.
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* popup;
    };
    // The sizes sit on both sides of the limit: 8,000,001 bytes is refused and 8,000,000 passes.
    // In the third case the banner is still too big, so the icon's popup proves that the icon is
    // checked first. The name is still empty in the first three cases, which puts the name check
    // after the sizes.
    const std::vector<Case> cases = {
        {"nothing chosen, no name", [] {}, "popup.needsbanneroricon"},
        {"a banner of 8,000,001 bytes",
         [&] { Choose(CHANNELTYPE::BANNER, banner), sized(banner, 8'000'001); }, "popup.bannertoobig"},
        {"an icon of 8,000,001 bytes comes first",
         [&] { Choose(CHANNELTYPE::ICON, icon), sized(icon, 8'000'001); }, "popup.icontoobig"},
        {"both of 8,000,000 bytes, a name of blanks",
         [&] { sized(icon, 8'000'000), sized(banner, 8'000'000), Type(" \t ", "A sunny day"); },
         "popup.noemptyname"},
        {"a description of blanks", [&] { Type("Sun", "  "); }, "popup.noemptydescription"},
    };
    for (const Case& c : cases) {
        c.change();
        Confirm();
        EXPECT_TRUE(Popped(c.popup)) << c.what;
        // Exactly one popup: the checks stop at the first failure and do not report the later
        // ones.
        EXPECT_EQ(log.Count("Showing popup!"), 1) << c.what;
        PopupController::DestroyCurrentPopup();
    }
    EXPECT_TRUE(Shows("AnimationNewUploadView")) << "the form stays";
    EXPECT_EQ(Scene()
                  .Root()
                  ->Find<engine::InputField>(std::string(kViews) +
                                             "AnimationNewUploadView/Content/Name/Vector/Text")
                  ->GetText(),
              "Sun");
    // The service's own request log is read, so a request would show here even if the shop ignored
    // its answer.
    std::ifstream requests(serviceDir / "data" / "requests.log");
    for (std::string line; std::getline(requests, line);)
        EXPECT_EQ(line.find("/animations/create"), std::string::npos) << "nothing was sent";
}

// The red of the picture's centre: how far the layer has faded in.
int CentreRed(const engine::Texture& picture) {
    // From 0 to 255. The layer is pure red and covers the whole stage, so the value rises as the
    // fade goes on.
    return picture.Pixel(picture.Width() / 2, picture.Height() / 2).r;
}

// Pixels are four bytes each with alpha last, so the loop looks at bytes 3, 7, 11 and so on.
bool IsOpaque(const engine::Texture& picture) {
    for (std::size_t alpha = 3; alpha < picture.Pixels().size(); alpha += 4) {
        if (picture.Pixels()[alpha] != 255) return false;
    }
    return true;
}

// Follows an upload from the user's taps to the bytes the service hands out, taking the icon's
// picture twice to show that the accepted one is used.
TEST_F(UploadShopViewTest, AVerifiedCreatorsUploadReachesTheServiceWithTheThumbnailsKept) {
    LogIn("Whiskers", "VERIFIED");
    ASSERT_TRUE(MakeAnimation(CHANNELTYPE::ICON, "Sun", 1) && MakeAnimation(CHANNELTYPE::BANNER, "Dawn", 2));
    OpenUploadForm();
    Shot("upload-empty");

    // The icon: a first picture while the layer still fades in, then a second once it is whole.
    PickOnTheStage("IconAnimation", "Sun");
    Shot("upload-capture");
    TapStage(kScreenshot);
    const std::shared_ptr<engine::Texture> first = Captured();
    ASSERT_TRUE(first);
    Shot("upload-capture-picture");
    EXPECT_EQ(first->Width(), 476) << "a doubled tile at half the design size";
    EXPECT_EQ(first->Height(), 340);
    EXPECT_TRUE(IsOpaque(*first));
    // Below 200 here and above 240 for the second picture: the gap between the limits keeps the
    // two apart without relying on an exact frame.
    EXPECT_LT(CentreRed(*first), 200);
    TapStage(kRetry);
    EXPECT_FALSE(Captured());
    // Together with the time already spent on the stage, these 3 s carry the layer past the end of
    // its 4 s fade.
    StepSeconds(3);
    TapStage(kScreenshot);
    const std::shared_ptr<engine::Texture> second = Captured();
    // The first picture is still held here, so its address cannot be reused and differing pointers
    // do mean a new texture.
    ASSERT_TRUE(second && second != first);
    EXPECT_GT(CentreRed(*second), 240);
    TapStage(kAccept);
    StepSeconds(1);
    EXPECT_FALSE(quilby::PreviewController::IsOpen());
    EXPECT_TRUE(Shows("AnimationNewUploadView"));
    EXPECT_EQ(TitleOf("IconAnimation"), "Sun");
    const std::string iconFile = Upload().PartOf(CHANNELTYPE::ICON).thumbnailPath;
    ASSERT_TRUE(fs::exists(iconFile));
    // Compared as places on disk rather than as text, so another spelling of the same folder still
    // passes.
    EXPECT_TRUE(fs::equivalent(fs::path(iconFile).parent_path(), SaveManager::TEMP_THUMBNAIL));
    const auto stored = engine::Texture::Load(iconFile);
    ASSERT_TRUE(stored);
    // PNG keeps pixels exactly, so the stored file can be compared byte for byte with the texture
    // captured on the stage.
    EXPECT_EQ(stored->Pixels(), second->Pixels()) << "the second picture is the one kept";

    PickOnTheStage("BannerAnimation", "Dawn");
    TapStage(kScreenshot);
    ASSERT_TRUE(Captured());
    // The banner's picture takes in all of the 540 x 960 screen, unlike the icon's 476 x 340 cut.
    EXPECT_EQ(Captured()->Width(), 540) << "the whole stage";
    EXPECT_EQ(Captured()->Height(), 960);
    TapStage(kAccept);
    StepSeconds(1);
    // The blanks around both texts are deliberate: the record read back below holds \"Sunny day\"
    // and \"A sun that rises.\" without them.
    Type("  Sunny day ", " A sun that rises. ");
    Shot("upload-filled");

    Confirm();
    ASSERT_TRUE(Popped(Shown(false, true)));
    const std::string id = UploadedId();
    ASSERT_FALSE(id.empty());
    TapOk();
    EXPECT_TRUE(Shows("MainView"));

    // On the service, as anyone finds it: the record, and both thumbnails as they were captured.
    const nlohmann::json fields = Record(id);
    EXPECT_EQ(fields.value("name", ""), "Sunny day");
    EXPECT_EQ(fields.value("description", ""), "A sun that rises.");
    EXPECT_TRUE(fields.value("hasIcon", false) && fields.value("hasBanner", false));
    httplib::Client client("127.0.0.1", service.Port());
    const auto iconThumbnail = client.Get("/animations/thumbnail/" + id + "/icon");
    ASSERT_TRUE(iconThumbnail && iconThumbnail->status == 200);
    const auto served = engine::Texture::Decode(iconThumbnail->body);
    ASSERT_TRUE(served);
    // The service returns the icon's picture unchanged, so capture, temporary file, upload and
    // download all kept the same pixels.
    EXPECT_EQ(served->Pixels(), second->Pixels());
    const auto bannerThumbnail = client.Get("/animations/thumbnail/" + id + "/banner");
    ASSERT_TRUE(bannerThumbnail && bannerThumbnail->status == 200);
    const auto banner = engine::Texture::Decode(bannerThumbnail->body);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->Width(), 540);
}

// Leaving the settings' list comes before any pick and so changes nothing, while leaving the stage
// comes after one and has to undo it. The typed texts survive both.
TEST_F(UploadShopViewTest, BackingOutOfTheListKeepsTheFormAndBackingOutOfTheCaptureUnchoosesThePart) {
    ASSERT_TRUE(MakeAnimation(CHANNELTYPE::ICON, "Sun", 1));
    OpenUploadForm();
    Type("Kept", "Kept too");
    TapNode(std::string(kViews) + "AnimationNewUploadView/Content/IconAnimation");
    StepSeconds(3.2);
    ASSERT_TRUE(quilby::SettingsController::IsOpen());
    EXPECT_TRUE(ShopController::IsOpen()) << "the shop stays under the settings' list";
    TapNode("Main/GameCanvas/SettingsView/TitleBar/BackButton");
    StepSeconds(3.2);
    EXPECT_FALSE(quilby::SettingsController::IsOpen());
    EXPECT_TRUE(Shows("AnimationNewUploadView"));
    EXPECT_EQ(Upload().Name(), "Kept");

    PickOnTheStage("IconAnimation", "Sun");
    TapStage("Overlay/ThumbnailButtons/UploadCapture/BackButton");
    StepSeconds(1);
    EXPECT_FALSE(quilby::PreviewController::IsOpen());
    EXPECT_TRUE(Shows("AnimationNewUploadView"));
    // The part is back to its state before the pick: no animation, no thumbnail and the card's
    // prompt for a title.
    EXPECT_FALSE(Upload().PartOf(CHANNELTYPE::ICON).selected);
    EXPECT_TRUE(Upload().PartOf(CHANNELTYPE::ICON).thumbnailPath.empty());
    EXPECT_EQ(TitleOf("IconAnimation"), TextController::GetTranslation("ap.title.uploadanim"));
    EXPECT_EQ(Upload().Description(), "Kept too");
}

// Two failures of different kinds, a refusal by the service and a service that cannot be reached,
// are followed by a success with the same form. The last confirmation types and chooses nothing
// again, so it passes only if the form kept its values.
TEST_F(UploadShopViewTest, AUserSeesTheUnverifiedTextAndAFailedUploadKeepsTheForm) {
    LogIn("Mittens", "USER");
    ChannelAnimation* icon = MakeAnimation(CHANNELTYPE::ICON, "Moon", 1);
    ASSERT_TRUE(icon);
    OpenUploadForm();
    Choose(CHANNELTYPE::ICON, icon);
    Type("Moon", "A moon");
    const fs::path package = PackageOf(icon);
    // The good bytes are kept so that the package can be put back under the same path, which the
    // chosen animation still points to.
    const std::string bytes = testsupport::ZipFiles::ReadBytes(package);

    std::ofstream(package, std::ios::binary | std::ios::trunc) << "not a package";
    Confirm();
    EXPECT_TRUE(Popped("popup.cantuploadanim")) << "the service refuses the package with 409";
    PopupController::DestroyCurrentPopup();
    std::ofstream(package, std::ios::binary | std::ios::trunc) << bytes;
    // Nothing is expected to listen on port 1, so the connection fails and the shop has no answer
    // to read.
    WebRequestController::_instance->host = "http://127.0.0.1:1";
    Confirm();
    EXPECT_TRUE(Popped("popup.genericerror"));
    PopupController::DestroyCurrentPopup();
    WebRequestController::_instance->host = "http://127.0.0.1:" + std::to_string(service.Port());
    EXPECT_EQ(Upload().PartOf(CHANNELTYPE::ICON).selected.Get(), icon);
    EXPECT_EQ(Upload().Name(), "Moon");

    Confirm();
    EXPECT_TRUE(Popped(Shown(false, false)));
    EXPECT_TRUE(Record(UploadedId()).value("hasIcon", false));
}

// Uploads an icon alone, reopens it as an update and adds the banner, then checks where Back leads
// from an update and from a new upload.
TEST_F(UploadShopViewTest, AnUpdateStartsFromTheServicesThumbnailsAndBackReturnsToTheUserUploads) {
    LogIn("Whiskers", "VERIFIED");
    ChannelAnimation* icon = MakeAnimation(CHANNELTYPE::ICON, "Sun", 1);
    ChannelAnimation* banner = MakeAnimation(CHANNELTYPE::BANNER, "Dawn", 2);
    ASSERT_TRUE(icon && banner);
    OpenUploadForm();
    Choose(CHANNELTYPE::ICON, icon);
    Type("Sun", "First");
    Confirm();
    const std::string id = UploadedId();
    ASSERT_FALSE(id.empty());
    PopupController::DestroyCurrentPopup();

    // As the user's uploads open it: the service's thumbnail of the icon; it holds no banner yet.
    Upload().SetupOnlineValues(id, "Sun", "First", icon, banner);
    Upload().Show(false);
    // The thumbnail is fetched from the service, so its file and the part's path can be checked
    // only after this wait.
    Settle();
    const fs::path iconThumbnail = SaveManager::TEMP_THUMBNAIL / ("icon_" + id + ".png");
    EXPECT_EQ(Upload().PartOf(CHANNELTYPE::ICON).thumbnailPath, iconThumbnail.string());
    ASSERT_TRUE(fs::exists(iconThumbnail));
    // Width 3 is that of WriteThumbnail's picture, so the file is the one sent with the first
    // upload and not a placeholder.
    EXPECT_EQ(engine::Texture::Load(iconThumbnail)->Width(), 3) << "the picture the service holds";
    const auto* bannerImage = Upload().PartOf(CHANNELTYPE::BANNER).thumbnail.Get();
    ASSERT_TRUE(bannerImage && bannerImage->GetTexture());
    // Comparing pointers is enough, as both sides are the shared asset texture.
    EXPECT_EQ(bannerImage->GetTexture(), engine::Assets::Texture(UploadShopView::kNotFoundThumbnail));
    EXPECT_FALSE(fs::exists(SaveManager::TEMP_THUMBNAIL / ("banner_" + id + ".png")));
    Shot("upload-update");

    // Without a picture of the banner the update cannot be built: no popup, nothing sent.
    Confirm();
    EXPECT_EQ(log.Count("Showing popup!"), 0);
    EXPECT_TRUE(log.Contains("The upload could not be built"));
    // Still the first bundle, so the service has taken no update.
    EXPECT_EQ(Record(id).value("bundle", 0), 1);

    // Only the banner is given a picture; the icon goes out with the thumbnail fetched from the
    // service.
    Choose(CHANNELTYPE::BANNER, banner);
    Type("Sun", "Second");
    Confirm();
    EXPECT_TRUE(Popped(Shown(true, true)));
    const nlohmann::json record = Record(id);
    EXPECT_EQ(record.value("bundle", 0), 2);
    EXPECT_EQ(record.value("description", ""), "Second");
    EXPECT_TRUE(record.value("hasBanner", false));
    PopupController::DestroyCurrentPopup();

    ShopController::ClickedBack();
    EXPECT_TRUE(Shows("BrowseQueryView")) << "back to the user's uploads";
    // A new upload opened while an update's thumbnail is on its way does not take the late answer.
    Upload().SetupOnlineValues(id, "Sun", "Second", icon, nullptr);
    // No frame is stepped since the update was set up, so its thumbnail request is still open when
    // the form is reset. Settle then lets the answer arrive, and the checks below show that the
    // form stayed empty.
    ShopController::ClickedUploadMenu();
    Settle();
    EXPECT_FALSE(Upload().OnlineId());
    EXPECT_FALSE(Upload().PartOf(CHANNELTYPE::ICON).selected);
    EXPECT_TRUE(Upload().PartOf(CHANNELTYPE::ICON).thumbnailPath.empty());
    EXPECT_EQ(Upload().PartOf(CHANNELTYPE::ICON).thumbnail->GetTexture(),
              engine::Assets::Texture(UploadShopView::kTempThumbnail));
    EXPECT_EQ(Upload().Name(), "");
    ShopController::ClickedBack();
    EXPECT_TRUE(Shows("AnimationUploadView")) << "a new upload goes back to the upload menu";
}

// Runs the update twice, once with nothing newer on the service and once after both animations
// have gained a bundle.
TEST_F(UploadShopViewTest, AnUpdateRunCountsTheAnimationsItRefreshed) {
    LogIn("Whiskers", "VERIFIED");
    const std::string first = Publish();
    const std::string second = Publish();
    // Installs the icon and the banner of both animations at bundle 1, the state the first run
    // finds to be current.
    for (const std::string& id : {first, second})
        ASSERT_TRUE(Await(ShopController::TryDownloadAnimation(id, 1, true, true, false)));
    ShopController::ClickedUpdateView();
    Step();
    ASSERT_TRUE(Shows("UpdateView"));
    Shot("upload-updates");
    const std::string updateAll = std::string(kViews) + "UpdateView/Buttons/UpdateAllButton";

    TapNode(updateAll);
    EXPECT_EQ(UpdateRunPopup(), TextController::GetTranslation("popup.noupdatedanims"));
    // Publishing under an existing id raises that animation to bundle 2 on the service while
    // bundle 1 stays installed.
    Publish(first);
    Publish(second);
    StepSeconds(0.5);
    TapNode(updateAll);
    // Two animations with two parts each are four packages, yet the popup says 2: the run counts
    // animations, not files.
    EXPECT_EQ(UpdateRunPopup(), Updated(2));
    for (const std::string& id : {first, second}) {
        EXPECT_EQ(InstalledBundle(CHANNELTYPE::ICON, id), 2);
        EXPECT_EQ(InstalledBundle(CHANNELTYPE::BANNER, id), 2);
    }
}

// Sets up two animations that differ in both respects: one has its icon installed and is on no
// channel, the other is installed whole and used by a channel. Each update button should then pick
// a different one.
TEST_F(UploadShopViewTest, UpdateMineLooksAtTheChannelsAndUpdateAllFetchesABannerNeverInstalled) {
    LogIn("Whiskers", "VERIFIED");
    const std::string iconOnly = Publish();
    const std::string onChannel = Publish();
    ASSERT_TRUE(Await(ShopController::DownloadAnimation(CHANNELTYPE::ICON, iconOnly, false)));
    ASSERT_TRUE(Await(ShopController::TryDownloadAnimation(onChannel, 1, true, true, false)));
    // The installed packages are loaded under their file names, the kind of part followed by the
    // id, because a channel is made from the loaded animations.
    ChannelAnimation* icon =
        ChannelController::GetOrLoadChannelAnimation("icon_" + onChannel + ".zip", true, false);
    ChannelAnimation* banner =
        ChannelController::GetOrLoadChannelAnimation("banner_" + onChannel + ".zip", true, false);
    ASSERT_TRUE(ChannelController::CreateNewChannel(std::make_shared<quilby::AppInfo>("Mail", "Mail"), icon,
                                                    banner, 0, 0, 0));
    // Only the animation on the channel gets a second bundle; the other stays at 1 on the service.
    Publish(onChannel);
    ShopController::ClickedUpdateView();
    Step();

    TapNode(std::string(kViews) + "UpdateView/Buttons/UpdateMineButton");
    EXPECT_EQ(UpdateRunPopup(), Updated(1));
    // RequestCount compares whole lines here, so a request for another id or with anything after
    // this one is not counted.
    EXPECT_EQ(RequestCount("GET /animations/get/" + onChannel), 2) << "as the icon and as the banner";
    EXPECT_EQ(RequestCount("GET /animations/get/" + iconOnly), 0) << "on no channel";
    EXPECT_EQ(InstalledBundle(CHANNELTYPE::BANNER, onChannel), 2);
    const fs::path missing = SaveManager::SAVE_FOLDER_ANIMATIONS_BANNERS / ("banner_" + iconOnly + ".zip");
    // The first run leaves the missing banner alone, so the count of 1 after the next run can come
    // from that banner.
    EXPECT_FALSE(fs::exists(missing));

    ShopController::ClickedUpdateAll();
    EXPECT_EQ(UpdateRunPopup(), Updated(1)) << "the missing banner; the other is current";
    EXPECT_TRUE(fs::exists(missing));
    // Bundle 1 is the newest there is for this animation, as it was published once.
    EXPECT_EQ(InstalledBundle(CHANNELTYPE::BANNER, iconOnly), 1);
}

}  // namespace
