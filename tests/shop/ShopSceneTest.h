#pragma once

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

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Task.h"
#include "engine/platform/KeyFileHolder.h"
#include "engine/platform/KeyStore.h"
#include "engine/ui/Text.h"
#include "launcher/PopupController.h"
#include "shop/AuthToken.h"
#include "shop/WebRequestController.h"
#include "support/GridHomeScreen.h"
#include "support/ServiceProcess.h"
#include "support/TempDir.h"

namespace shoptest {

// Where the shop's screens are in the scene.
inline constexpr const char* kViews = "Main/GameCanvas/ShopMenu/Views/";

// The launcher's whole scene on the home grid, its client aimed at the real reference service started
// for the test on 127.0.0.1, and the stored log-in sealed under a key file of the test's own.
class ShopSceneTest : public testsupport::GridHomeScreen {
protected:
    explicit ShopSceneTest(int width = 270, int height = 480, std::vector<std::string> serviceArguments = {})
        : GridHomeScreen(width, height),
          service(serviceDir / "data", std::move(serviceArguments)),
          http(service.Client()) {
        std::vector<std::unique_ptr<engine::KeyHolder>> holders;
        holders.push_back(std::make_unique<engine::KeyFileHolder>(keys / "auth-token.key"));
        quilby::AuthToken::UseKeyStore(std::make_unique<engine::KeyStore>(std::move(holders)));
        StartHome();
        quilby::PopupController::DestroyCurrentPopup();
        AimAt(ServiceUrl());
    }
    // The client goes first: the service's stop would wait for the connections it keeps open.
    ~ShopSceneTest() override {
        if (quilby::WebRequestController::_instance) engine::Destroy(quilby::WebRequestController::_instance);
        Step();
        quilby::AuthToken::UseKeyStore(nullptr);
    }

    static void AimAt(const std::string& host) {
        quilby::WebRequestController& client = *quilby::WebRequestController::_instance;
        client.host = host;
        client.connectTimeoutSeconds = 2;
        client.timeoutSeconds = 5;
        client.packageTimeoutSeconds = 5;
    }
    std::string ServiceUrl() const { return "http://127.0.0.1:" + std::to_string(service.Port()); }

    // The service answers in real time: each frame waits a moment. The limit is generous, for builds
    // under the sanitizers on a busy machine; a passing test never comes near it.
    void StepUntil(const std::function<bool()>& done, double limitSeconds = 60) {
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
    template <class T>
    T Await(const engine::Task<T>& task) {
        StepUntil([&task] { return task.IsDone(); });
        return task.Result();
    }

    engine::Node* View(const std::string& path) { return Scene().Root()->Find(kViews + path); }
    bool Shows(const std::string& path) {
        engine::Node* node = View(path);
        return node && node->ActiveInHierarchy();
    }
    bool Popped(const std::string& id) const { return log.Contains("Showing popup! " + id); }
    // The entry of the settings' animation list with that name, or null.
    engine::Node* SettingsListEntry(const std::string& name) {
        engine::Node* list =
            Scene().Root()->Find("Main/GameCanvas/SettingsView/SelectionMenu/Viewport/Content");
        if (!list) return nullptr;
        for (const auto& child : list->Children()) {
            auto* text = child->Find<engine::Text>("Name");
            if (!child->IsDestroyed() && text && text->GetText() == name) return child.get();
        }
        return nullptr;
    }

    // The code of the newest mail in the service's outbox.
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
    void SetRank(const std::string& name, const std::string& rank) const {
        const std::string command = std::string(QUILBY_SERVICE_BINARY) + " --data-dir " +
                                    (serviceDir / "data").string() + " set-rank " + name + " " + rank +
                                    " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // The requests the service took that are that line, or (byPrefix) start with it.
    int RequestCount(const std::string& line, bool byPrefix = false) const {
        std::ifstream in(serviceDir / "data" / "requests.log");
        int count = 0;
        for (std::string each; std::getline(in, each);)
            count += byPrefix ? each.starts_with(line) : each == line;
        return count;
    }

    testsupport::TempDir serviceDir;
    testsupport::TempDir keys;
    testsupport::TempDir files;
    testsupport::ServiceProcess service;
    httplib::Client http;
    engine::LogCapture log;
};

}  // namespace shoptest
