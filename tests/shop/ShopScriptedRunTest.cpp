#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/MainScene.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Worker.h"
#include "engine/platform/KeyFileHolder.h"
#include "engine/platform/KeyStore.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/InputScript.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtility.h"
#include "shop/AuthToken.h"
#include "shop/ShopController.h"
#include "shop/WebRequestController.h"
#include "support/HeadlessSettings.h"
#include "support/ServiceProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kViews = "Main/GameCanvas/ShopMenu/Views/";

// Up to the e-mailed code, from a first start on a screen of 540 x 960: the start screen and the welcome,
// (answered once the fade has cleared, which takes the taps until then), the settings, the shop (its
// loading screen, the main screen), the upload button (an account is needed,
// whose OK leads to the choice), a look at the log-in form and back, then the register form filled and sent.
// Each screen is waited for, since the service answers in its own time. SHOTS is where screenshots go.
constexpr const char* kToTheCode = R"(
2.0 tap 540 1200
2.1 wait Main/Overlay/PopupLayer/popupView/Popup/Middle/Elements/Button_OK
4.7 key Escape
6.2 tap 152 1760
10.2 tap 540 1097
10.3 wait Main/GameCanvas/ShopMenu/Views/LoadingView
11.8 screenshot SHOTS/shop-loading.png
11.9 wait Main/GameCanvas/ShopMenu/Views/MainView
12.6 screenshot SHOTS/shop-main.png
12.7 tap 540 910
12.8 wait Main/Overlay/PopupLayer/popupView/Popup/Middle/Elements/Button_OK
13.4 screenshot SHOTS/shop-account-needed.png
13.5 key Escape
13.6 wait Main/GameCanvas/ShopMenu/Views/UserAuthView
14.3 screenshot SHOTS/shop-account.png
14.4 tap 540 1097
14.5 wait Main/GameCanvas/ShopMenu/Views/LoginView
15.0 screenshot SHOTS/shop-login.png
15.1 tap 256 115
15.2 wait Main/GameCanvas/ShopMenu/Views/UserAuthView
15.7 tap 540 823
15.8 wait Main/GameCanvas/ShopMenu/Views/RegisterView
16.2 tap 540 775
16.3 text Whiskers
16.4 tap 540 1045
16.5 text whiskers@example.org
17.1 screenshot SHOTS/shop-register.png
17.2 tap 540 1475
17.3 wait Main/GameCanvas/ShopMenu/Views/EmailCodeView
18.0 screenshot SHOTS/shop-email-code.png
)";

// The rest, with the code read from the service's outbox and the places of the code's field and the send
// button taken from the screen as it stands: the code typed and sent, the welcome, whose OK
// leads back to the main screen, and the upload button, which now opens the upload menu.
constexpr const char* kFromTheCode = R"(
0.1 tap FIELD
0.2 text CODE
0.8 tap SEND
0.9 wait Main/Overlay/PopupLayer/popupView/Popup/Middle/Elements/Button_OK
1.5 screenshot SHOTS/shop-welcome.png
1.6 key Escape
1.7 wait Main/GameCanvas/ShopMenu/Views/MainView
2.4 tap 540 910
2.5 wait Main/GameCanvas/ShopMenu/Views/AnimationUploadView
3.2 screenshot SHOTS/shop-upload-menu.png
)";

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The launcher's real scene from a first start, its shop aimed at the real reference service, played by
// input scripts as `quilby --headless --size 540x960 --fixed-step 0.02` plays them (drawing only the
// frames it saves). With QUILBY_SHOP_SHOTS set to a folder the screenshots go there (docs/shop-*.png are
// made so).
class ShopScriptedRunTest : public ::testing::Test {
protected:
    ShopScriptedRunTest() : service(serviceDir / "data") {
        std::vector<std::unique_ptr<engine::KeyHolder>> holders;
        holders.push_back(std::make_unique<engine::KeyFileHolder>(keys / "auth-token.key"));
        quilby::AuthToken::UseKeyStore(std::make_unique<engine::KeyStore>(std::move(holders)));
        engine::EngineSettings settings = testsupport::HeadlessSettings(dataDir.Path(), 540, 960);
        settings.fixedStep = 0.02;
        settings.drawOnlySavedFrames = true;
        engine_ = std::make_unique<engine::Engine>(settings);
        quilby::MainScene::Build(engine_->GetScene());
        quilby::WebRequestController::SetHost("http://127.0.0.1:" + std::to_string(service.Port()));
        const char* folder = std::getenv("QUILBY_SHOP_SHOTS");
        shots = folder ? fs::path(folder) : shotDir.Path();
    }
    ~ShopScriptedRunTest() override {
        engine_.reset();
        quilby::AuthToken::UseKeyStore(nullptr);
    }

    // Plays the script to its end; the service and the loading worker answer in real time while the clock
    // steps, so each frame waits a moment. False when the run failed or took too long.
    bool Play(const std::string& script) {
        engine_->SetInputScript(engine::InputScript::Parse(Replaced(script, "SHOTS", shots.string())));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!engine_->ScriptFinished() && !engine_->QuitRequested()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine_->Step();
            // Slower while the loading worker runs, so that a slow build loads well within a wait's limit.
            std::this_thread::sleep_for(std::chrono::milliseconds(engine::Worker::Running() > 0 ? 10 : 1));
        }
        engine_->StepFrames(2);
        return !engine_->QuitRequested();
    }
    // The code of the one mail in the outbox.
    std::string MailedCode() const {
        for (const auto& mail : fs::directory_iterator(serviceDir / "data" / "outbox")) {
            std::ifstream in(mail.path());
            std::ostringstream text;
            text << in.rdbuf();
            std::smatch match;
            const std::string body = text.str();
            if (std::regex_search(body, match, std::regex("code is ([0-9]{6})"))) return match[1].str();
        }
        return {};
    }
    // Where a view's part is drawn, in the script's design units from the top-left: "X Y".
    std::string Where(const std::string& part) {
        const engine::Node* node = engine_->GetScene().Root()->Find(kViews + part);
        const engine::RectTransform* rect = engine::RectTransform::Of(node);
        glm::vec2 screen{0};
        if (!rect || !engine::RectUtility::LocalToScreen(*rect, rect->GetRect().Center(), screen))
            ADD_FAILURE() << "nothing on screen at " << part;
        const glm::vec2 at = engine::Screen::ToDesignTopLeft(screen);
        return std::to_string(static_cast<int>(at.x)) + " " + std::to_string(static_cast<int>(at.y));
    }
    bool Shows(const std::string& view) {
        const engine::Node* node = engine_->GetScene().Root()->Find(kViews + view);
        return node && node->ActiveInHierarchy();
    }

    testsupport::TempDir serviceDir;
    testsupport::TempDir keys;
    testsupport::TempDir shotDir;
    testsupport::TempDir dataDir;
    fs::path shots;
    testsupport::ServiceProcess service;
    engine::LogCapture log;
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(ShopScriptedRunTest, RegistersWithTheMailedCodeAndIsWelcomed) {
    ASSERT_TRUE(Play(kToTheCode)) << "the run to the code form failed";
    ASSERT_TRUE(Shows("EmailCodeView"));
    EXPECT_TRUE(log.Contains("Showing popup! popup.accountneeded"));
    const std::string code = MailedCode();
    ASSERT_EQ(code.size(), 6u) << "the service mailed a code";

    const std::string rest = Replaced(Replaced(Replaced(kFromTheCode, "CODE", code), "FIELD",
                                               Where("EmailCodeView/Content/EmailCode/Code/Vector/Text")),
                                      "SEND", Where("EmailCodeView/SendButton"));
    ASSERT_TRUE(Play(rest)) << "the run from the code failed";
    EXPECT_TRUE(log.Contains("Showing popup! popup.welcomelogin"));
    EXPECT_EQ(quilby::ShopController::GetUserName(), "Whiskers");
    EXPECT_FALSE(quilby::AuthToken::Load().empty()) << "the token is stored";
    EXPECT_TRUE(Shows("AnimationUploadView")) << "logged in, the upload button opens the upload menu";
    for (const char* shot : {"loading", "main", "account-needed", "account", "login", "register",
                             "email-code", "welcome", "upload-menu"})
        EXPECT_TRUE(fs::exists(shots / (std::string("shop-") + shot + ".png"))) << shot;
}

}  // namespace
