#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Task.h"
#include "shop/ExtensionMethods.h"
#include "shop/WebRequestController.h"
#include "support/EngineFixture.h"
#include "support/ServiceProcess.h"
#include "support/TempDir.h"

namespace shoptest {

using quilby::WebReply;
using quilby::WebRequestController;

// The real engine headless with a WebRequestController aimed at the real reference service, started on
// 127.0.0.1 for the test; the identity the requests carry is the test's own.
class ServiceClientTest : public testsupport::EngineFixture {
protected:
    ServiceClientTest() : service(serviceDir / "data") {
        controller =
            engine::Node::Create("Controllers", Scene().Root())->AddComponent<WebRequestController>();
        controller->host = ServiceUrl();
        controller->connectTimeoutSeconds = 2;
        controller->timeoutSeconds = 5;
        controller->packageTimeoutSeconds = 5;
        controller->identity = [this] { return identity; };
    }

    // The client goes first: the service's stop would wait for the connections it keeps open.
    ~ServiceClientTest() override {
        if (engine::Node* node = Scene().Root()->Find("Controllers")) engine::Destroy(node);
        Step();
    }

    std::string ServiceUrl() const { return "http://127.0.0.1:" + std::to_string(service.Port()); }
    std::filesystem::path Data() const { return serviceDir / "data"; }

    // Steps frames until done holds; the service answers in real time, so each frame waits a moment.
    void StepUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "still waiting after " << limit.count() << " s";
                return;
            }
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    template <class T>
    void Finish(const engine::Task<T>& task) {
        StepUntil([&] { return task.IsDone(); });
    }
    template <class T>
    T Await(const engine::Task<T>& task) {
        Finish(task);
        return task.Result();
    }

    // Every request the service took: method and raw target.
    std::vector<std::string> Requests() const {
        std::ifstream in(Data() / "requests.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string LastRequest() const {
        const auto lines = Requests();
        return lines.empty() ? std::string() : lines.back();
    }

    // The code of the newest mail in the outbox.
    std::string NewestCode() const {
        std::filesystem::path newest;
        for (const auto& entry : std::filesystem::directory_iterator(Data() / "outbox")) {
            if (entry.path().extension() == ".eml" &&
                (newest.empty() || entry.last_write_time() >= std::filesystem::last_write_time(newest)))
                newest = entry.path();
        }
        std::ifstream in(newest);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string mail = text.str();
        std::smatch match;
        return std::regex_search(mail, match, std::regex("code is ([0-9]{6})")) ? match[1].str() : "";
    }

    // An account made and logged in through the client; the requests then speak for it.
    void LogIn(const std::string& name) {
        const WebReply created = Await(WebRequestController::SendCreateUser(name, name + "@example.com"));
        ASSERT_TRUE(created.Succeeded()) << created.statusCode << " " << created.body;
        identity = {quilby::ExtensionMethods::GetJsonResponse(created).value("userId", ""), ""};
        const WebReply auth = Await(WebRequestController::SendAuthUser(NewestCode()));
        ASSERT_TRUE(auth.Succeeded()) << auth.statusCode;
        identity.auth = quilby::ExtensionMethods::GetJsonResponse(auth).value("auth", "");
        userName = name;
    }
    void SetRank(const std::string& rank) const {
        const std::string command = std::string(QUILBY_SERVICE_BINARY) + " --data-dir " + Data().string() +
                                    " set-rank " + userName + " " + rank + " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // A file of the test's own, by name.
    std::string WriteFile(const std::string& name, const std::string& bytes) const {
        const auto path = files / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    testsupport::TempDir serviceDir;
    testsupport::ServiceProcess service;
    testsupport::TempDir files;
    WebRequestController* controller = nullptr;
    quilby::ServiceIdentity identity;
    std::string userName;
};

}  // namespace shoptest
