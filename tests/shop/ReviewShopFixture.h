#pragma once

#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/platform/KeyFileHolder.h"
#include "engine/platform/KeyStore.h"
#include "launcher/PopupController.h"
#include "server/ServiceFixture.h"
#include "shop/AuthToken.h"
#include "shop/ShopController.h"
#include "shop/ShopSceneTest.h"
#include "shop/WebRequestController.h"
#include "support/GridHomeScreen.h"
#include "support/ServiceProcess.h"
#include "support/TempDir.h"

namespace reviewtest {

namespace fs = std::filesystem;
using quilby::PopupController;
using quilby::ShopController;

// The launcher's whole scene with the shop open, its client aimed at the real reference service, which
// the tests seed through its HTTP interface; the shop speaks for whichever account Use() names.
class ReviewShopTest : public shoptest::ShopSceneTest {
protected:
    // Drawn at a quarter of the pixels, or at half the design size when the shots are saved.
    ReviewShopTest()
        : ShopSceneTest(std::getenv("QUILBY_SHOP_SHOTS") ? 540 : 270,
                        std::getenv("QUILBY_SHOP_SHOTS") ? 960 : 480) {
        ShopController::OpenShop();
        StepUntil([this] { return Shows("MainView"); });
        PopupController::DestroyCurrentPopup();
    }

    // Until the shop's requests are over and the popup they bring has slid in.
    void Settle() {
        Step();
        StepUntil([] { return !ShopController::IsHandlingRequest(); });
        StepSeconds(0.5);
    }

    engine::Node* PopupButton(const char* name) {
        engine::Node* popup = PopupController::_instance->CurrentPopup();
        EXPECT_TRUE(popup) << "no popup to answer";
        return popup ? popup->Find(std::string("Middle/Elements/") + name) : nullptr;
    }
    // Answers the popup shown, then lets what the answer starts run.
    void Answer(const char* button) {
        StepSeconds(0.5);
        if (engine::Node* node = PopupButton(button)) TapNode(node);
        Settle();
    }
    void TapOk() { Answer("Button_OK"); }
    void TapYes() { Answer("ButtonsYesNo/Button_Yes"); }

    // An account the service knows, seeded through its HTTP interface, with a rank when asked.
    servicetest::Session Account(const std::string& name, const char* rank = nullptr) {
        const auto before = Mails();
        const auto created = http.Post(
            "/users/create", nlohmann::json{{"username", name}, {"email", name + "@example.org"}}.dump(),
            "application/json");
        EXPECT_EQ(servicetest::Status(created), 200);
        servicetest::Session session{name, servicetest::Body(created).value("userId", ""), ""};
        const auto auth =
            http.Post(("/users/auth/" + session.userId).c_str(),
                      nlohmann::json{{"emailCode", NewCode(before)}}.dump(), "application/json");
        EXPECT_EQ(servicetest::Status(auth), 200);
        session.token = servicetest::Body(auth).value("auth", "");
        if (rank) SetRank(name, rank);
        return session;
    }
    // The shop speaks for this account from now on, as after a log-in.
    static void Use(const servicetest::Session& session) {
        engine::Prefs::SetString(ShopController::kUserNameKey, session.name);
        engine::Prefs::SetString(ShopController::kUserIdKey, session.userId);
        ASSERT_TRUE(quilby::AuthToken::Store(session.token));
    }
    // An upload of the packages given (either may be empty); its animation id.
    std::string Upload(const servicetest::Session& author, const std::string& icon,
                       const std::string& banner) {
        httplib::MultipartFormDataItems form = {{"Name", "Cat", "", ""}, {"Description", "A cat", "", ""}};
        if (!icon.empty()) {
            form.push_back({"IconFile", icon, "icon_cat.zip", "application/zip"});
            form.push_back({"IconThumbnail", servicetest::kPng, "icon_cat.png", "image/png"});
        }
        if (!banner.empty()) {
            form.push_back({"BannerFile", banner, "banner_cat.zip", "application/zip"});
            form.push_back({"BannerThumbnail", servicetest::kPng, "banner_cat.png", "image/png"});
        }
        const auto result = http.Post("/animations/create", author.Headers(), form);
        EXPECT_EQ(servicetest::Status(result), 200) << (result ? result->body : "");
        return servicetest::Body(result).value("animationId", "");
    }
    // With QUILBY_SHOP_SHOTS set to a folder, the screen as it is now is saved there as shop-NAME.png.
    void Shot(const std::string& name) {
        if (const char* folder = std::getenv("QUILBY_SHOP_SHOTS")) {
            Engine().ScreenshotAfterDraw(fs::path(folder) / ("shop-" + name + ".png"));
            Step();
        }
    }

private:
    std::set<fs::path> Mails() const {
        std::set<fs::path> mails;
        const fs::path outbox = serviceDir / "data" / "outbox";
        if (!fs::exists(outbox)) return mails;
        for (const auto& entry : fs::directory_iterator(outbox)) mails.insert(entry.path());
        return mails;
    }
    std::string NewCode(const std::set<fs::path>& before) const {
        for (const auto& mail : Mails()) {
            if (before.contains(mail)) continue;
            std::ifstream in(mail);
            std::ostringstream text;
            text << in.rdbuf();
            std::smatch match;
            const std::string message = text.str();
            if (std::regex_search(message, match, std::regex("code is ([0-9]{6})"))) return match[1];
        }
        return "";
    }
};

}  // namespace reviewtest
