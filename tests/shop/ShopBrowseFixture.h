/*
 * Provides the base for tests that browse the shop in the full launcher scene against a running
 * service. A test first seeds the service over HTTP with accounts, uploads and reviews, logs in if
 * it needs to, and then opens the shop and drives it by taps and controller calls. Settle ties the
 * two sides together: it steps frames until the client has no request open, after which the
 * screens can be read. The service's request log shows what the shop really asked for.
 */
#pragma once

#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/media/PngCodec.h"
#include "engine/platform/KeyFileHolder.h"
#include "engine/platform/KeyStore.h"
#include "engine/ui/Text.h"
#include "launcher/PopupController.h"
#include "server/ServiceFixture.h"
#include "shop/AnimationShopView.h"
#include "shop/AuthToken.h"
#include "shop/QueryShopView.h"
#include "shop/ShopController.h"
#include "shop/ShopSceneTest.h"
#include "shop/WebRequestController.h"
#include "support/GridHomeScreen.h"
#include "support/ServiceProcess.h"
#include "support/TempDir.h"

namespace shoptest {

using quilby::CHANNELTYPE;

// The launcher's whole scene with the shop open, its client aimed at the real reference service, which
// the test seeds through its HTTP interface (accounts, uploads, reviews, downloads) and set-rank.
class ShopBrowseTest : public ShopSceneTest {
protected:
    ShopBrowseTest() : ShopSceneTest(270, 480, {"--threads", "8"}) { Step(); }

    // --- Seeding the service ---

    servicetest::Session Register(const std::string& name, const std::string& rank = "USER") {
        const std::filesystem::path outbox = serviceDir / "data" / "outbox";
        std::size_t mails = 0;
        if (std::filesystem::exists(outbox))
            for ([[maybe_unused]] const auto& mail : std::filesystem::directory_iterator(outbox)) ++mails;
        // The steps depend on each other: creating the account yields the user id and a code, and
        // the code is exchanged for the token. The newest code is taken, so one registration has
        // to finish before the next begins. Set-rank runs last and only for a rank other than the
        // default.
        const auto created = Post("/users/create", {{"username", name}, {"email", name + "@example.org"}});
        servicetest::Session session{name, servicetest::Body(created).value("userId", ""), ""};
        const auto auth = Post("/users/auth/" + session.userId, {{"emailCode", NewestCode()}});
        session.token = servicetest::Body(auth).value("auth", "");
        EXPECT_FALSE(session.token.empty()) << name;
        if (rank != "USER") SetRank(name, rank);
        return session;
    }
    // The defaults describe a plain upload of icon and banner without video, so a test names only
    // what differs, as in {.name = "Other"}. A non-empty updateId turns the upload into an update
    // of that animation.
    struct Parts {
        bool icon = true;
        bool banner = true;
        bool video = false;
        std::string name = "Cat";
        std::string updateId;
    };
    // An upload (or an update) of the parts asked for, with real PNG thumbnails; its animation id.
    std::string Upload(const servicetest::Session& author, const Parts& parts) {
        httplib::MultipartFormDataItems form = {{"Name", parts.name, "", ""},
                                                {"Description", "All about " + parts.name, "", ""}};
        if (!parts.updateId.empty()) form.push_back({"OnlineAnimationId", parts.updateId, "", ""});
        // Adds two form fields for a part, the package and its thumbnail; the icon, for example,
        // is sent as IconFile.zip and IconThumbnail.png. Video goes into the banner's package
        // alone, even when both parts are asked for.
        const auto add = [&](CHANNELTYPE type, const char* file, const char* thumbnail) {
            const std::string package = servicetest::PackageBytes(
                files,
                {.type = type, .name = parts.name, .video = parts.video && type == CHANNELTYPE::BANNER});
            form.push_back({file, package, std::string(file) + ".zip", "application/zip"});
            form.push_back({thumbnail, Thumbnail(), std::string(thumbnail) + ".png", "image/png"});
        };
        if (parts.icon) add(CHANNELTYPE::ICON, "IconFile", "IconThumbnail");
        if (parts.banner) add(CHANNELTYPE::BANNER, "BannerFile", "BannerThumbnail");
        const auto result = http.Post(parts.updateId.empty() ? "/animations/create" : "/animations/update",
                                      author.Headers(), form);
        EXPECT_EQ(servicetest::Status(result), 200) << (result ? result->body : "no answer");
        // The id is read from the answer only for a new upload; an update hands back the id it was
        // given.
        return parts.updateId.empty() ? servicetest::Body(result).value("animationId", "") : parts.updateId;
    }
    static std::string Thumbnail() {
        std::string problem;
        // Four by four pixels with four bytes each make 64 bytes, all 180, which is enough for a
        // valid PNG.
        return engine::PngCodec::Encode(4, 4, std::vector<std::uint8_t>(std::size_t{4} * 4 * 4, 180),
                                        problem);
    }
    void Review(const servicetest::Session& user, const std::string& id, int rating) {
        const auto result =
            Post("/reviews/create", {{"animationId", id}, {"description", "Nice"}, {"rating", rating}},
                 user.Headers());
        EXPECT_EQ(servicetest::Status(result), 200) << (result ? result->body : "no answer");
    }
    void CountDownloads(const std::string& id, int count) {
        // Sends one request per download, as an anonymous user, so the count grows by the number
        // asked for.
        for (int i = 0; i < count; ++i) http.Post("/animations/increasedownload/anon/" + id);
    }
    httplib::Result Post(const std::string& path, const nlohmann::json& body,
                         const httplib::Headers& headers = {}) {
        return http.Post(path, headers, body.dump(), "application/json");
    }
    // Writes the name, the id and the token straight to where the shop keeps them, without going
    // through a login screen. The tests do this before they open the shop.
    static void LogIn(const servicetest::Session& session) {
        engine::Prefs::SetString(quilby::ShopController::kUserNameKey, session.name);
        engine::Prefs::SetString(quilby::ShopController::kUserIdKey, session.userId);
        ASSERT_TRUE(quilby::AuthToken::Store(session.token));
    }

    // --- Driving the shop ---

    // Until no request of the service is in flight, thumbnails included.
    void Settle() {
        // Both conditions are needed: the shop may be done with its own request while thumbnails
        // are still being fetched. The extra frame afterwards lets the last answer reach the
        // screen.
        StepUntil([] {
            return !quilby::ShopController::IsHandlingRequest() &&
                   quilby::WebRequestController::RequestsInFlight() == 0;
        });
        Step();
    }
    void OpenShop() {
        quilby::ShopController::OpenShop();
        StepUntil([this] { return Shows("MainView"); });
        Settle();
    }
    void Search() {
        quilby::ShopController::ClickedSearch();
        Settle();
    }
    static quilby::QueryShopView& List() { return *quilby::QueryShopView::Get(); }
    static quilby::AnimationShopView& Page() { return *quilby::AnimationShopView::Get(); }
    std::string TextAt(const std::string& path) {
        auto* text = Scene().Root()->Find<engine::Text>(kViews + path);
        // A missing node gives a text that names the path, so a failed comparison says what was
        // not found.
        return text ? text->GetText() : "<no text at " + path + ">";
    }
    static std::string RowText(const engine::Node* row, const char* part) {
        auto* text = row->Find<engine::Text>(part);
        return text ? text->GetText() : "";
    }
    // Opens the page of the list's row that shows this name.
    void OpenRow(const std::string& name) {
        // Stops at the first match and returns right after the tap, since opening the page may
        // change the rows being walked through.
        for (engine::Node* row : List().Rows()) {
            if (RowText(row, "Text/Title/Title") != name) continue;
            TapNode(row);
            Settle();
            return;
        }
        ADD_FAILURE() << "no row named " << name;
    }
    void OpenPage(const std::string& id, bool isReview = false) {
        // Show is a task that moves on with the frames, so it is stepped to its end before the
        // remaining requests are waited for.
        const engine::Task<void> opening = Page().Show(nullptr, id, nullptr, nullptr, 0, true, isReview);
        StepUntil([&opening] { return opening.IsDone(); });
        Settle();
    }
    void AnswerPopup(const char* button) {
        // Works on the popup that is current at the time of the call. The half second of frames
        // before the tap gives the popup time to appear.
        engine::Node* popup = quilby::PopupController::_instance->CurrentPopup();
        ASSERT_TRUE(popup) << "no popup to answer";
        StepSeconds(0.5);
        TapNode(popup->Find(std::string("Middle/Elements/") + button));
        Step();
    }
    // The requests the service took that start with line.
    int Requests(const std::string& line) const { return RequestCount(line, true); }
    // Reads the log from the start and keeps the last line that is a search, so thumbnail or page
    // requests made after it do not get in the way. The result is empty if nothing was searched.
    std::string LastSearch() const {
        std::ifstream in(serviceDir / "data" / "requests.log");
        std::string last;
        for (std::string each; std::getline(in, each);)
            if (each.starts_with("GET /animations/search/")) last = each;
        return last;
    }
};

}  // namespace shoptest
