/*
 * Drives the launcher's shop through its forms, popups, downloads and messages, and checks the
 * views shown, the log, the files on disk and the requests the service received. Plain tests of
 * static helpers come first and need no scene. ShopTest then adds helpers that type, tap and step
 * frames until a request is done, and ShopDownloadTest builds on it with an animation already
 * uploaded. LockedStartTest stands apart with its own scene and no service. The signed-in user
 * lives in the preferences and the token store, not in the fixtures, so a test with several
 * accounts has to switch between them before each one acts.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "animations/ChannelAnimation.h"
#include "app/MainScene.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/SaveManager.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/core/Ref.h"
#include "engine/media/PngCodec.h"
#include "engine/platform/KeyFileHolder.h"
#include "engine/platform/KeyStore.h"
#include "engine/ui/InputField.h"
#include "launcher/PopupController.h"
#include "launcher/WarningController.h"
#include "server/ServiceFixture.h"
#include "settings/SettingsController.h"
#include "shop/AuthToken.h"
#include "shop/ExtensionMethods.h"
#include "shop/ShopController.h"
#include "shop/ShopSceneTest.h"
#include "shop/ShopView.h"
#include "shop/WebRequestController.h"
#include "support/GridHomeScreen.h"
#include "support/ServiceProcess.h"
#include "support/TempDir.h"

namespace {

using quilby::AuthToken;
using quilby::ChannelController;
using quilby::CHANNELTYPE;
using quilby::PopupController;
using quilby::SaveManager;
using quilby::ShopController;
using quilby::ShopView;
using quilby::WebReply;
using quilby::WebRequestController;
using shoptest::kViews;
namespace fs = std::filesystem;

// White space around the address is forgiven, white space inside it is not, unless the local part
// is quoted. A display name or angle brackets are refused even when the address within them is
// good, and so is a final dot, as in "a@b.", though "a@b" without a dot in its domain passes.
TEST(ShopEmailTest, ABareAddressAloneOnceTrimmedAndNotEndingWithADot) {
    struct Case {
        const char* email;
        bool valid;
    };
    for (const Case& c : {Case{"a@b", true}, Case{"first.last+tag@sub.example.org", true},
                          Case{"\"quoted local\"@example.org", true}, Case{"a@[192.0.2.1]", true},
                          Case{"  a@example.org \t", true}, Case{"Bob <b@example.org>", false},
                          Case{"<b@example.org>", false}, Case{"a@b.", false}, Case{"@example.org", false},
                          Case{"a@", false}, Case{"a b@example.org", false}, Case{"a@@example.org", false},
                          Case{"", false}, Case{"   ", false}, Case{"a..b@example.org", false}})
        EXPECT_EQ(ShopController::IsValidEmail(c.email), c.valid) << "\"" << c.email << "\"";
}

// The thousands are cut off, not rounded: 1999 gives "1k" where rounding would give "2k", and
// 25400 gives "25k". Below 1000 the number stands as it is.
TEST(ShopViewTest, DownloadsCountInWholeThousandsFromAThousandOn) {
    EXPECT_EQ(ShopView::FormatDownloads(0), "0");
    EXPECT_EQ(ShopView::FormatDownloads(999), "999");
    EXPECT_EQ(ShopView::FormatDownloads(1000), "1k");
    EXPECT_EQ(ShopView::FormatDownloads(1999), "1k");
    EXPECT_EQ(ShopView::FormatDownloads(25400), "25k");
}

// The id becomes part of file names such as icon_<id>.zip and of request paths, so separators,
// white space and a leading dot are refused. A dot further in is fine, as "A-b_c.d" shows.
TEST(ShopDownloadNamesTest, OnlyPlainFileNamesAreAcceptedAsIds) {
    for (const char* id : {"abc123", "A-b_c.d"}) EXPECT_TRUE(ShopController::IsPlainFileName(id)) << id;
    for (const char* id : {"", "..", ".hidden", "../x", "a/b", "a\\b", "a b", "a\nb"})
        EXPECT_FALSE(ShopController::IsPlainFileName(id)) << id;
}

// The launcher's whole scene on the home grid, its client aimed at the real reference service.
class ShopTest : public shoptest::ShopSceneTest {
protected:
    // One frame runs before a derived SetUp or a test body, since the constructor comes first in
    // GoogleTest.
    ShopTest() { Step(); }

    // Returns at once if no request is under way, so whatever starts one has to have run before
    // this is called.
    void Settle() {
        StepUntil([] { return !ShopController::IsHandlingRequest(); });
    }

    void OpenShopToMain() {
        ShopController::OpenShop();
        StepUntil([this] { return Shows("MainView"); });
    }
    // A missing field fails the test but ends this helper alone: a GoogleTest ASSERT returns from
    // the function it stands in, and the caller carries on. The same holds for the other void
    // helpers here.
    void Type(const std::string& field, const std::string& text) {
        auto* input = Scene().Root()->Find<engine::InputField>(kViews + field + "/Vector/Text");
        ASSERT_TRUE(input) << field;
        input->SetText(text);
    }
    // The frame between the click and the wait lets the click take effect; without it Settle could
    // find nothing under way and return too early.
    void Send() {
        ShopController::ClickedSend();
        Step();
        Settle();
    }
    // Answers the popup that is current at the call, after half a second for it to come to rest.
    // The button is looked up in that popup, so one has to be open already.
    void TapOk() {
        engine::Node* popup = PopupController::_instance->CurrentPopup();
        ASSERT_TRUE(popup) << "no popup to answer";
        StepSeconds(0.5);
        TapNode(popup->Find("Middle/Elements/Button_OK"));
        Step();
    }

    void Register(const std::string& name, const std::string& email = {}) {
        StepSeconds(0.5);  // a closing popup takes the taps until it has slid out
        TapNode(View("UserAuthView/Buttons/RegisterButton"));
        Step(2);
        ASSERT_TRUE(Shows("RegisterView")) << "the register button opens its form";
        Step();
        Type("RegisterView/Content/Register/Username", name);
        Type("RegisterView/Content/Register/Email", email.empty() ? name + "@example.org" : email);
        Send();
    }

    // What UseAccount needs to sign this user in again later. The id and the token stay empty if
    // the service's answer lacks them.
    struct Account {
        std::string name, userId, auth;
    };
    // An account made through the client, apart from the shop's forms.
    Account MakeAccount(const std::string& name) {
        const WebReply created = Await(WebRequestController::SendCreateUser(name, name + "@example.org"));
        EXPECT_TRUE(created.Succeeded()) << created.body;
        const std::string userId = quilby::ExtensionMethods::GetJsonResponse(created).value("userId", "");
        // The code is checked for the user the request speaks for.
        engine::Prefs::SetString(ShopController::kUserIdKey, userId);
        // Asked for straight after the creation, so that the newest code is this user's and not
        // that of an account made later.
        const WebReply auth = Await(WebRequestController::SendAuthUser(NewestCode()));
        EXPECT_TRUE(auth.Succeeded()) << auth.body;
        // The token is handed back but not stored, while the preference above keeps this user's
        // id. After a MakeAccount the client is therefore half switched, until UseAccount sets
        // name, id and token together.
        return {name, userId, quilby::ExtensionMethods::GetJsonResponse(auth).value("auth", "")};
    }
    // The three values belong together: changing one alone would send a user's id with another
    // user's token.
    static void UseAccount(const Account& account) {
        engine::Prefs::SetString(ShopController::kUserNameKey, account.name);
        engine::Prefs::SetString(ShopController::kUserIdKey, account.userId);
        ASSERT_TRUE(AuthToken::Store(account.auth));
    }
    // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the path is returned. Binary mode keeps line ends from being translated, and an
    // existing file of that name is overwritten.
    std::string WriteFile(const std::string& name, const std::string& bytes) const {
        const fs::path path = files / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // An upload (or, with updateId, an update) of the parts asked for; its animation id.
    std::string Upload(bool icon, bool banner, const std::string& updateId = {}) {
        std::string problem;
        // A small valid picture: 3 by 2 pixels at 4 bytes each make 24 bytes, each of them 200.
        const std::string thumbnail =
            engine::PngCodec::Encode(3, 2, std::vector<std::uint8_t>(std::size_t{3} * 2 * 4, 200), problem);
        // A part that was not asked for keeps its empty paths, and an empty updateId asks for a
        // new animation.
        quilby::UploadRequest upload{.name = "Cat", .description = "A cat", .updateId = updateId};
        if (icon) {
            upload.iconPath =
                WriteFile("icon.zip", servicetest::PackageBytes(files, {.type = CHANNELTYPE::ICON}));
            upload.iconThumbnailPath = WriteFile("icon.png", thumbnail);
        }
        if (banner) {
            upload.bannerPath =
                WriteFile("banner.zip", servicetest::PackageBytes(files, {.type = CHANNELTYPE::BANNER}));
            upload.bannerThumbnailPath = WriteFile("banner.png", thumbnail);
        }
        const WebReply reply = Await(WebRequestController::SendCreateAnimation(upload));
        EXPECT_TRUE(reply.Succeeded()) << reply.statusCode << " " << reply.body;
        // A new upload takes its id from the reply, or "" if the reply has none. An update returns
        // the id it was given, even when the upload failed, so its result proves nothing.
        return updateId.empty() ? quilby::ExtensionMethods::GetJsonResponse(reply).value("animationId", "")
                                : updateId;
    }
};

TEST_F(ShopTest, OpensOnceToItsMainViewAndBackOpensTheSettings) {
    OpenShopToMain();
    ASSERT_TRUE(ShopController::IsOpen());
    log.Clear();
    ShopController::OpenShop();
    // Long enough for a second opening to show itself, if it wrongly started one.
    StepSeconds(4);
    EXPECT_TRUE(Shows("MainView")) << "a second opening changes nothing";
    EXPECT_FALSE(Shows("LoadingView"));

    ShopController::ClickedBack();
    StepUntil([] { return quilby::SettingsController::IsOpen() && !ShopController::IsOpen(); });
}

// The start screen's development lock: opening the open shop starts it over, messages and all.
TEST_F(ShopTest, UnderTheDevelopmentLockOpeningAgainStartsOver) {
    quilby::WarningController::_instance->debugLockScreen = true;
    OpenShopToMain();
    // The first opening has already asked for messages, so the second is measured as one more than
    // this count.
    const int loads = RequestCount("GET /messages", true);
    ShopController::OpenShop();
    StepSeconds(0.5);
    EXPECT_TRUE(Shows("LoadingView"));
    StepUntil([this] { return Shows("MainView"); });
    EXPECT_EQ(RequestCount("GET /messages", true), loads + 1);
}

// Set in the scene, the lock opens the shop by itself as the launcher starts, in the start screen's place.
// No service answers here: the messages fail and the shop opens all the same.
class LockedStartTest : public testsupport::EngineFixture {
protected:
    // The scene is built first because that is where the controllers behind _instance come from.
    // The lock and the host are then set before the first frame runs, so the start already sees
    // them.
    LockedStartTest() : EngineFixture(270, 480) {
        quilby::MainScene::Build(Scene());
        quilby::WarningController::_instance->debugLockScreen = true;
        WebRequestController::_instance->host = "http://127.0.0.1:9";
    }
};

TEST_F(LockedStartTest, TheShopOpensByItselfAtStart) {
    // Both loops are bounded, so a shop that never opens fails the checks below and does not hang
    // the run. The second also sleeps a millisecond per frame, because the failing request needs
    // real time and frames alone may pass too quickly.
    for (int frame = 0; frame < 1200 && !ShopController::IsOpen(); ++frame) Step();
    engine::Node* main = Scene().Root()->Find(std::string(shoptest::kViews) + "MainView");
    for (int frame = 0; frame < 2000 && !(main && main->ActiveInHierarchy()); ++frame) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->ActiveInHierarchy());
    EXPECT_FALSE(quilby::WarningController::_instance->IsLoading());
    EXPECT_FALSE(Scene().Root()->Find("Main/GameCanvas/WarningView")->ActiveInHierarchy())
        << "the start screen would cover the shop";
}

TEST_F(ShopTest, TheFormsCheckWhatIsTypedBeforeSendingIt) {
    OpenShopToMain();
    ShopController::ClickedRegister();
    // The domain with its @ takes 12 characters, so this local part has 308 and the whole address
    // 320. The "x" added in the second case below makes it 321, still well formed, so that its
    // length alone is what gets it refused.
    const std::string local320(320 - std::string("@example.org").size(), 'e');
    struct Case {
        std::string name, email, popup;
    };
    for (const Case& c : {Case{std::string(17, 'n'), "n@example.org", "popup.invalidusername"},
                          Case{"Nora", local320 + "@example.org" + "x", "popup.invalidemail"},
                          Case{"Nora", "nora@example.org.", "popup.invalidemail"},
                          Case{"", "nora@example.org", "popup.bothuseremail"}}) {
        // Two cases in a row expect the same popup, so the log starts empty for each and an
        // earlier popup cannot pass for a later one.
        log.Clear();
        Type("RegisterView/Content/Register/Username", c.name);
        Type("RegisterView/Content/Register/Email", c.email);
        Send();
        EXPECT_TRUE(Popped(c.popup)) << c.name << " " << c.email;
        EXPECT_TRUE(Shows("RegisterView"));
        PopupController::ClosePopup();
    }
    // 320 characters pass the length rule: what the service answers is its own.
    log.Clear();
    Type("RegisterView/Content/Register/Username", "Nora");
    Type("RegisterView/Content/Register/Email", local320 + "@example.org");
    Send();
    EXPECT_FALSE(Popped("popup.invalidemail"));
    PopupController::ClosePopup();

    log.Clear();
    ShopController::ClickedBack();
    EXPECT_TRUE(Shows("UserAuthView")) << "back on a form returns to the choice";
    // The longest name accepted; the first case above fails with one character more.
    Register(std::string(16, 'k'));
    EXPECT_TRUE(Shows("EmailCodeView")) << "sixteen characters are a user name";

    log.Clear();
    // The two popups tell who refused the code: a letter in it stops at the client's own check,
    // while a leading minus gets past that check and is turned down by the service.
    Type("EmailCodeView/Content/EmailCode/Code", "12a456");
    Send();
    EXPECT_TRUE(Popped("popup.invalidcode"));
    PopupController::ClosePopup();
    log.Clear();
    Type("EmailCodeView/Content/EmailCode/Code", "-123456");
    Send();
    EXPECT_TRUE(Popped("popup.wrongcode")) << "sent as typed, and refused by the service";
}

TEST_F(ShopTest, ARegisteredCodeStoresTheTokenAndGreetsTheUser) {
    OpenShopToMain();
    // Nobody is signed in yet, so the upload button leads to the notice that an account is needed,
    // and its OK to the choice of forms.
    TapNode(View("MainView/Buttons/UploadButton"));
    Step();
    Settle();
    EXPECT_TRUE(Popped("popup.accountneeded"));
    TapOk();
    EXPECT_TRUE(Shows("UserAuthView"));

    // Name, email and, further down, the code are padded with spaces on purpose: the user name has
    // to come back trimmed, and the log-in has to work all the same.
    Register("  Marguerite ", " marguerite@example.org  ");
    ASSERT_TRUE(Shows("EmailCodeView"));
    EXPECT_EQ(ShopController::GetUserName(), "Marguerite");
    Type("EmailCodeView/Content/EmailCode/Code", " " + NewestCode() + " ");
    Send();
    EXPECT_TRUE(Popped("popup.welcomelogin"));
    const std::string token = AuthToken::Load();
    EXPECT_FALSE(token.empty());
    EXPECT_FALSE(log.Contains(token)) << "the token never reaches the log";
    TapOk();
    EXPECT_TRUE(Shows("MainView"));

    ShopController::ClickedUploadAnimations();
    Settle();
    EXPECT_TRUE(Shows("AnimationUploadView"));
    EXPECT_FALSE(Scene()
                     .Root()
                     ->Find(std::string(kViews) + "AnimationUploadView/Buttons/ReviewMenuButton")
                     ->ActiveSelf())
        << "a plain user sees no moderator buttons";
}

// The reference service never answers 402: a small local responder stands in for this one status.
TEST_F(ShopTest, FakeResponder_ACodeAnsweredWith402ShowsNothing) {
    httplib::Server responder;
    // The pattern takes a POST to whatever path, so the code's check gets its 402 without the test
    // naming the route.
    responder.Post(".*", [](const httplib::Request&, httplib::Response& response) {
        response.status = 402;
        response.set_content("{}", "application/json");
    });
    // Binding comes before the thread starts, so the port is known and already open when the
    // client is aimed at it. The thread then stays in listen_after_bind until stop is called.
    const int port = responder.bind_to_any_port("127.0.0.1");
    std::thread serving([&responder] { responder.listen_after_bind(); });
    OpenShopToMain();
    AimAt("http://127.0.0.1:" + std::to_string(port));
    ShopController::ClickedRegister();
    // Shows the code form directly, as a registration could not succeed against this responder.
    ShopController::_instance->emailCodeView->Show();
    log.Clear();
    Type("EmailCodeView/Content/EmailCode/Code", "123456");
    Send();
    EXPECT_FALSE(log.Contains("Showing popup!"));
    EXPECT_TRUE(Shows("EmailCodeView"));
    // Stop has to come before join, or join would wait for ever. Keep fatal assertions out of this
    // body as well: returning while the thread is still joinable ends the whole test program.
    responder.stop();
    serving.join();
}

TEST_F(ShopTest, AServiceThatIsDownIsToldWithinTheTimeOut) {
    OpenShopToMain();
    // Aimed away only after the shop has opened, so the failure belongs to the upload button's
    // request and not to the opening.
    AimAt("http://127.0.0.1:1");
    ShopController::ClickedUploadAnimations();
    Settle();
    EXPECT_TRUE(Popped("popup.shopdown"));
}

// A verified creator's animation on the service, and the shop open on the launcher.
class ShopDownloadTest : public ShopTest {
protected:
    // The rank is set before the upload because an unranked author's upload waits for a moderator.
    // The paths are built from the id, so they come after it: id "ab12" gives icon_ab12.zip. A
    // fatal failure here skips the test body.
    void SetUp() override {
        author = MakeAccount("Whiskers");
        UseAccount(author);
        SetRank("Whiskers", "VERIFIED");
        id = Upload(true, true);
        ASSERT_FALSE(id.empty());
        icon = SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS / ("icon_" + id + ".zip");
        banner = SaveManager::SAVE_FOLDER_ANIMATIONS_BANNERS / ("banner_" + id + ".zip");
        OpenShopToMain();
    }
    // Fetches one part without comparing versions first, which lets a test put the icon and the
    // banner at different bundles.
    bool Download(CHANNELTYPE type, bool isTemp = false) {
        return Await(ShopController::DownloadAnimation(type, id, isTemp));
    }
    // The bundle is the one the service is taken to hold, against which the local copies are
    // judged. False means a failure, but also that there was nothing to do because both parts were
    // current.
    bool Install(int bundle, bool hasIcon = true, bool hasBanner = true) {
        const bool installed =
            Await(ShopController::TryDownloadAnimation(id, bundle, hasIcon, hasBanner, true));
        Settle();
        return installed;
    }
    // Counts from the start of the test: clearing the log does not reset it, so the expected
    // numbers below include earlier downloads.
    int Downloads(const char* kind) const {
        return RequestCount("GET /animations/download/" + id + "/" + kind);
    }
    // Gives -1 when the package has no online information, which matches none of the bundles
    // expected here.
    static int BundleOf(const fs::path& path) {
        const auto info = ChannelController::GetOnlineInfo(path.filename().string(), true, false);
        return info ? info->bundle : -1;
    }

    Account author;
    // Download, Install and Downloads read this at each call, so a test can point them at another
    // animation by changing it. The two paths below do not follow and have to be rebuilt by hand.
    std::string id;
    fs::path icon, banner;
};

TEST_F(ShopDownloadTest, BothPartsInstallAndThenCountAsCurrent) {
    log.Clear();
    EXPECT_TRUE(Install(1));
    EXPECT_TRUE(fs::exists(icon) && fs::exists(banner));
    EXPECT_TRUE(Popped("popup.downloadedanim"));
    // Counted once for the animation, not once for each of its two parts.
    EXPECT_EQ(RequestCount("POST /animations/increasedownload/registered/" + id), 1);
    PopupController::DestroyCurrentPopup();

    log.Clear();
    EXPECT_FALSE(Install(1));
    EXPECT_TRUE(Popped("popup.alreadydownloaded"));
    EXPECT_EQ(Downloads("icon") + Downloads("banner"), 2) << "nothing downloaded the second time";
}

TEST_F(ShopDownloadTest, OnePartBehindTheServiceDownloadsBoth) {
    ASSERT_TRUE(Install(1));
    // The update raises the service's bundle to 2, and fetching the banner alone leaves the icon
    // at 1. The install then fetches both again: the icon's count goes from 1 to 2, the banner's
    // from 2 to 3.
    Upload(true, true, id);
    ASSERT_TRUE(Download(CHANNELTYPE::BANNER));
    ASSERT_EQ(BundleOf(banner), 2);
    ASSERT_EQ(BundleOf(icon), 1);
    EXPECT_TRUE(Install(2));
    EXPECT_EQ(Downloads("icon"), 2);
    EXPECT_EQ(Downloads("banner"), 3);
    EXPECT_EQ(BundleOf(icon), 2);
}

TEST_F(ShopDownloadTest, AnOldIconAndAMissingBannerGetOnlyTheBanner) {
    ASSERT_TRUE(Download(CHANNELTYPE::ICON));
    Upload(true, true, id);
    // Unlike the case above, a part is missing here, and then just the missing part is fetched.
    // The install still succeeds although the icon stays at bundle 1.
    EXPECT_TRUE(Install(2));
    EXPECT_EQ(Downloads("icon"), 1);
    EXPECT_EQ(Downloads("banner"), 1);
    EXPECT_EQ(BundleOf(icon), 1) << "the icon stays old";
    EXPECT_EQ(BundleOf(banner), 2);
}

TEST_F(ShopDownloadTest, ACurrentPreviewIsMovedInWithoutADownload) {
    // The last argument sends both parts to the temporary folder, so nothing counts as installed
    // until the Install below.
    ASSERT_TRUE(Download(CHANNELTYPE::ICON, true));
    ASSERT_TRUE(Download(CHANNELTYPE::BANNER, true));
    for (const char* name : {"icon_", "banner_"})
        ASSERT_TRUE(ChannelController::GetOrLoadChannelAnimation(name + id + ".zip", false, true));
    log.Clear();
    EXPECT_TRUE(Install(1));
    EXPECT_TRUE(log.Contains("Retrieving icon from temp files!"));
    EXPECT_TRUE(log.Contains("Retrieving banner from temp files!"));
    EXPECT_TRUE(fs::exists(icon) && fs::exists(banner));
    EXPECT_EQ(Downloads("icon") + Downloads("banner"), 2) << "only the previews were downloaded";
}

TEST_F(ShopDownloadTest, ABannerOnlyAnimationSucceedsWithItsBanner) {
    // A second animation takes the place of the one from SetUp. The banner's path is rebuilt for
    // it, while the icon's still names the first animation and is not used.
    id = Upload(false, true);
    banner = SaveManager::SAVE_FOLDER_ANIMATIONS_BANNERS / ("banner_" + id + ".zip");
    log.Clear();
    EXPECT_TRUE(Install(1, false, true));
    EXPECT_TRUE(fs::exists(banner));
    EXPECT_TRUE(Popped("popup.downloadedanim"));
}

// The download ends once the channel shows the new copy.
TEST_F(ShopDownloadTest, AReplacedPackageReloadsOnItsChannels) {
    ASSERT_TRUE(Install(1));
    auto record =
        std::make_unique<quilby::Channel>(std::make_shared<quilby::AppInfo>("Mail", "com.example.mail"));
    record->SetIconAnimation(icon.filename().string());
    record->ResolveAnimations([](const std::string& name) {
        return ChannelController::GetOrLoadChannelAnimation(name, true, false);
    });
    // The record moves into the controller, which leaves the local pointer empty; from here on the
    // returned pointer is the one to use.
    quilby::Channel* channel = ChannelController::SetupChannel(std::move(record));
    ASSERT_TRUE(channel && channel->IconAnimationLink());
    // This reference does not keep the animation alive. It turns null once the animation is gone,
    // which the last check relies on.
    const engine::Ref<quilby::ChannelAnimation> old = channel->IconAnimationLink();

    Upload(true, true, id);
    ASSERT_TRUE(Download(CHANNELTYPE::ICON));
    const quilby::ChannelAnimation* shown = channel->IconAnimationLink();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown, ChannelController::GetLoadedChannelAnimation(icon.filename().string()));
    EXPECT_EQ(shown->onlineInfo ? shown->onlineInfo->bundle : -1, 2);
    EXPECT_EQ(old.Get(), nullptr) << "the old copy went with its last channel";
}

TEST_F(ShopDownloadTest, ABodyThatIsNoPackageOrAnIdThatIsNoFileNameLeavesTheInstalledOne) {
    ASSERT_TRUE(Install(1));
    const std::string before = testsupport::ZipFiles::ReadBytes(icon);
    // Spoils the service's own copy, so the download itself is answered but its body is no
    // package. The installed file has to keep its bytes, and no partial .download file may stay
    // beside it.
    std::ofstream(serviceDir / "data" / "animations" / id / "icon.zip", std::ios::binary | std::ios::trunc)
        << "not a package";
    EXPECT_FALSE(Download(CHANNELTYPE::ICON));
    EXPECT_EQ(testsupport::ZipFiles::ReadBytes(icon), before);
    EXPECT_FALSE(fs::exists(icon.string() + ".download"));

    const int requests = RequestCount("GET /animations/download/" + id + "/icon");
    for (const char* hostile : {"../../escape", "a/b", ".."}) {
        id = hostile;
        EXPECT_FALSE(Download(CHANNELTYPE::ICON)) << hostile;
        EXPECT_FALSE(Install(1)) << hostile;
    }
    // The loop has overwritten the id, so it is read back from the icon's path: icon_ab12.zip has
    // the stem icon_ab12, and dropping the 5 characters of "icon_" leaves ab12. The count is then
    // compared for the real animation.
    id = fs::path(icon).stem().string().substr(5);
    EXPECT_EQ(RequestCount("GET /animations/download/" + id + "/icon"), requests);
}

// Three uploads waiting for review, decided by a moderator: their author has three messages.
TEST_F(ShopTest, ThreeMessagesAreGreetedThenShownAndDeletedOneByOne) {
    const Account author = MakeAccount("Whiskers");
    const Account moderator = MakeAccount("Judge");
    SetRank("Judge", "MOD");
    // Making the moderator's account left that user's id in the preferences, so the author has to
    // be signed in again before uploading.
    UseAccount(author);
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(Upload(true, false));
    UseAccount(moderator);
    for (const std::string& animation : ids)
        ASSERT_TRUE(Await(WebRequestController::SendReviewAnimation(true, animation)).Succeeded());
    UseAccount(author);

    log.Clear();
    OpenShopToMain();
    EXPECT_TRUE(log.Contains("Showing popup! popup.welcomemessages"));
    EXPECT_EQ(ShopController::PendingMessageCount(), 3u);
    // The welcome is open at first with 3 messages pending. Its OK shows the first message, which
    // leaves 2 pending and 1 deleted, and so on to 0 and 3. The third message is still on screen
    // when the loop ends, which is why one more OK follows below.
    for (int shown = 1; shown <= 3; ++shown) {
        TapOk();
        Settle();
        EXPECT_EQ(ShopController::PendingMessageCount(), static_cast<std::size_t>(3 - shown));
        EXPECT_EQ(RequestCount("DELETE /messages/delete/", true), shown);
        EXPECT_TRUE(PopupController::IsPopupOpen());
    }
    const WebReply left = Await(WebRequestController::SendGetMessages());
    EXPECT_EQ(left.body, "[]") << "each was deleted as it showed";
    TapOk();
    // Gives the last popup time to slide out before it is checked to be gone.
    StepSeconds(1);
    EXPECT_FALSE(PopupController::IsPopupOpen());
}

}  // namespace
