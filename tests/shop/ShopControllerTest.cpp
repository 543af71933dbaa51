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

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/platform/KeyFileHolder.h"
#include "engine/platform/KeyStore.h"
#include "engine/ui/InputField.h"
#include "launcher/PopupController.h"
#include "settings/SettingsController.h"
#include "shop/AuthToken.h"
#include "shop/ShopController.h"
#include "shop/ShopView.h"
#include "shop/WebRequestController.h"
#include "support/GridHomeScreen.h"
#include "support/ServiceProcess.h"
#include "support/TempDir.h"

namespace {

using quilby::AuthToken;
using quilby::PopupController;
using quilby::ShopController;
using quilby::ShopView;
using quilby::WebRequestController;

constexpr const char* kViews = "Main/GameCanvas/ShopMenu/Views/";

TEST(ShopEmailTest, AnAddrSpecAloneOnceTrimmedAndNotEndingWithADot) {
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

TEST(ShopViewTest, DownloadsCountInWholeThousandsFromAThousandOn) {
    EXPECT_EQ(ShopView::FormatDownloads(0), "0");
    EXPECT_EQ(ShopView::FormatDownloads(999), "999");
    EXPECT_EQ(ShopView::FormatDownloads(1000), "1k");
    EXPECT_EQ(ShopView::FormatDownloads(1999), "1k");
    EXPECT_EQ(ShopView::FormatDownloads(25400), "25k");
}

TEST(ShopDownloadNamesTest, OnlyPlainFileNamesAreAcceptedAsIds) {
    for (const char* id : {"abc123", "A-b_c.d"}) EXPECT_TRUE(ShopController::IsPlainFileName(id)) << id;
    for (const char* id : {"", "..", ".hidden", "../x", "a/b", "a\\b", "a b", "a\nb"})
        EXPECT_FALSE(ShopController::IsPlainFileName(id)) << id;
}

// The launcher's whole scene on the home grid, its client aimed at the real reference service.
class ShopTest : public testsupport::GridHomeScreen {
protected:
    ShopTest() : service(serviceDir / "data") {
        std::vector<std::unique_ptr<engine::KeyHolder>> holders;
        holders.push_back(std::make_unique<engine::KeyFileHolder>(keys / "auth-token.key"));
        AuthToken::UseKeyStore(std::make_unique<engine::KeyStore>(std::move(holders)));
        StartHome();
        PopupController::DestroyCurrentPopup();
        AimAt("http://127.0.0.1:" + std::to_string(service.Port()));
        Step();
    }
    ~ShopTest() override { AuthToken::UseKeyStore(nullptr); }

    static void AimAt(const std::string& host) {
        WebRequestController& client = *WebRequestController::_instance;
        client.host = host;
        client.connectTimeoutSeconds = 2;
        client.timeoutSeconds = 5;
    }

    // The service answers in real time: each frame waits a moment.
    void StepUntil(const std::function<bool()>& done, double limitSeconds = 15) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "still waiting after " << limitSeconds << " s";
                return;
            }
            StepSeconds(0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void Settle() {
        StepUntil([] { return !ShopController::IsHandlingRequest(); });
    }

    engine::Node* View(const std::string& name) { return Scene().Root()->Find(kViews + name); }
    bool Shows(const std::string& name) {
        engine::Node* view = View(name);
        return view && view->ActiveInHierarchy();
    }
    void OpenShopToMain() {
        ShopController::OpenShop();
        StepUntil([this] { return Shows("MainView"); });
    }
    void Type(const std::string& field, const std::string& text) {
        auto* input = Scene().Root()->Find<engine::InputField>(kViews + field + "/Vector/Text");
        ASSERT_TRUE(input) << field;
        input->SetText(text);
    }
    void Send() {
        ShopController::ClickedSend();
        Step();
        Settle();
    }
    void TapOk() {
        engine::Node* popup = PopupController::_instance->CurrentPopup();
        ASSERT_TRUE(popup) << "no popup to answer";
        StepSeconds(0.5);
        TapNode(popup->Find("Middle/Elements/Button_OK"));
        Step();
    }
    bool Popped(const std::string& id) { return log.Contains("Showing popup! " + id); }

    std::string NewestCode() const {
        std::filesystem::path newest;
        for (const auto& entry : std::filesystem::directory_iterator(serviceDir / "data" / "outbox")) {
            if (newest.empty() || entry.last_write_time() >= std::filesystem::last_write_time(newest))
                newest = entry.path();
        }
        std::ifstream in(newest);
        std::ostringstream text;
        text << in.rdbuf();
        std::smatch match;
        const std::string mail = text.str();
        return std::regex_search(mail, match, std::regex("code is ([0-9]{6})")) ? match[1].str() : "";
    }
    void Register(const std::string& name, const std::string& email = {}) {
        ShopController::ClickedRegister();
        Type("RegisterView/Content/Register/Username", name);
        Type("RegisterView/Content/Register/Email", email.empty() ? name + "@example.org" : email);
        Send();
    }

    testsupport::TempDir serviceDir;
    testsupport::TempDir keys;
    testsupport::ServiceProcess service;
    engine::LogCapture log;
};

TEST_F(ShopTest, OpensOnceToItsMainViewAndBackOpensTheSettings) {
    OpenShopToMain();
    ASSERT_TRUE(ShopController::IsOpen());
    log.Clear();
    ShopController::OpenShop();
    StepSeconds(4);
    EXPECT_TRUE(Shows("MainView")) << "a second opening changes nothing";
    EXPECT_FALSE(Shows("LoadingView"));

    ShopController::ClickedBack();
    StepUntil([] { return quilby::SettingsController::IsOpen() && !ShopController::IsOpen(); });
}

TEST_F(ShopTest, TheFormsCheckWhatIsTypedBeforeSendingIt) {
    OpenShopToMain();
    ShopController::ClickedRegister();
    const std::string local320(320 - std::string("@example.org").size(), 'e');
    struct Case {
        std::string name, email, popup;
    };
    for (const Case& c : {Case{std::string(17, 'n'), "n@example.org", "popup.invalidusername"},
                          Case{"Nora", local320 + "@example.org" + "x", "popup.invalidemail"},
                          Case{"Nora", "nora@example.org.", "popup.invalidemail"},
                          Case{"", "nora@example.org", "popup.bothuseremail"}}) {
        log.Clear();
        Type("RegisterView/Content/Register/Username", c.name);
        Type("RegisterView/Content/Register/Email", c.email);
        Send();
        EXPECT_TRUE(Popped(c.popup)) << c.name << " " << c.email;
        EXPECT_TRUE(Shows("RegisterView"));
        PopupController::DestroyCurrentPopup();
    }
    // 320 characters pass the length rule: what the service answers is its own.
    log.Clear();
    Type("RegisterView/Content/Register/Username", "Nora");
    Type("RegisterView/Content/Register/Email", local320 + "@example.org");
    Send();
    EXPECT_FALSE(Popped("popup.invalidemail"));
    PopupController::DestroyCurrentPopup();

    log.Clear();
    ShopController::ClickedBack();
    EXPECT_TRUE(Shows("UserAuthView")) << "back on a form returns to the choice";
    Register(std::string(16, 'k'));
    EXPECT_TRUE(Shows("EmailCodeView")) << "sixteen characters are a user name";

    log.Clear();
    Type("EmailCodeView/Content/EmailCode/Code", "12a456");
    Send();
    EXPECT_TRUE(Popped("popup.invalidcode"));
    PopupController::DestroyCurrentPopup();
    log.Clear();
    Type("EmailCodeView/Content/EmailCode/Code", "-123456");
    Send();
    EXPECT_TRUE(Popped("popup.wrongcode")) << "sent as typed, and refused by the service";
}

TEST_F(ShopTest, ARegisteredCodeStoresTheTokenAndGreetsTheUser) {
    OpenShopToMain();
    ShopController::ClickedUploadAnimations();
    Settle();
    EXPECT_TRUE(Popped("popup.accountneeded"));
    TapOk();
    EXPECT_TRUE(Shows("UserAuthView"));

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
    responder.Post(".*", [](const httplib::Request&, httplib::Response& response) {
        response.status = 402;
        response.set_content("{}", "application/json");
    });
    const int port = responder.bind_to_any_port("127.0.0.1");
    std::thread serving([&responder] { responder.listen_after_bind(); });
    OpenShopToMain();
    AimAt("http://127.0.0.1:" + std::to_string(port));
    ShopController::ClickedRegister();
    ShopController::_instance->emailCodeView->Show();
    log.Clear();
    Type("EmailCodeView/Content/EmailCode/Code", "123456");
    Send();
    EXPECT_FALSE(log.Contains("Showing popup!"));
    EXPECT_TRUE(Shows("EmailCodeView"));
    responder.stop();
    serving.join();
}

TEST_F(ShopTest, AServiceThatIsDownIsToldWithinTheTimeOut) {
    OpenShopToMain();
    AimAt("http://127.0.0.1:1");
    ShopController::ClickedUploadAnimations();
    Settle();
    EXPECT_TRUE(Popped("popup.shopdown"));
}

}  // namespace
