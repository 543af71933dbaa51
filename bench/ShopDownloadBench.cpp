#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "app/MainScene.h"
#include "app/PackageTools.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/media/PngCodec.h"
#include "engine/runtime/Engine.h"
#include "launcher/AppController.h"
#include "launcher/PopupController.h"
#include "shop/ShopController.h"
#include "shop/WebRequestController.h"
#include "support/ServiceProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using quilby::ChannelController;
using quilby::ShopController;

constexpr int kLayers = 4;
// Four pictures of noise, which no packer can shrink: 4 x 700 x 700 x 4 bytes, 7.84 MB of PNG.
constexpr int kLayerSide = 700;
constexpr std::size_t kServiceLimit = 8'000'000;
constexpr auto kFrame = std::chrono::microseconds(16'667);
constexpr auto kInstallBound = std::chrono::seconds(30);

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

std::string NoisePng(std::mt19937& random) {
    std::vector<std::uint8_t> rgba(std::size_t{kLayerSide} * kLayerSide * 4);
    for (auto& byte : rgba) byte = static_cast<std::uint8_t>(random());
    std::string problem;
    return engine::PngCodec::Encode(kLayerSide, kLayerSide, rgba, problem);
}

// An icon of four picture layers, packed by the launcher's own `quilby pack`.
std::string MakePackage(const fs::path& folder) {
    fs::create_directories(folder / "icon");
    quilby::ChannelAnimation document(quilby::CHANNELTYPE::ICON);
    document.name = "Noise";
    std::mt19937 random(7);
    for (int i = 0; i < kLayers; ++i) {
        auto layer = std::make_unique<quilby::AnimatedImage>();
        layer->imageName = "layer" + std::to_string(i) + ".png";
        std::ofstream(folder / "icon" / *layer->imageName, std::ios::binary) << NoisePng(random);
        document.AddImage(std::move(layer));
    }
    std::ofstream(folder / "icon" / "animation.json") << *quilby::SerializeChannelAnimation(document);
    std::ostringstream out, err;
    if (quilby::PackageTools::Pack(folder / "icon", folder / "icon.zip", out, err) != 0) return {};
    std::ifstream in(folder / "icon.zip", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadCode(const fs::path& outbox) {
    for (const auto& mail : fs::directory_iterator(outbox)) {
        std::ifstream in(mail.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch match;
        if (std::regex_search(text, match, std::regex("code is ([0-9]{6})"))) return match[1];
    }
    return "";
}

// A verified author on the real service, uploading bundles of one animation.
class Author {
public:
    Author(const fs::path& serviceData, const testsupport::ServiceProcess& service) : service_(service) {
        auto client = service.Client();
        const auto created = client.Post(
            "/users/create", R"({"username":"bench","email":"bench@example.com"})", "application/json");
        if (!created || created->status != 200) return;
        userId_ = nlohmann::json::parse(created->body).value("userId", "");
        const nlohmann::json code = {{"emailCode", ReadCode(serviceData / "outbox")}};
        const auto auth = client.Post(("/users/auth/" + userId_).c_str(), code.dump(), "application/json");
        if (!auth || auth->status != 200) return;
        token_ = nlohmann::json::parse(auth->body).value("auth", "");
        const std::string rank = std::string(QUILBY_SERVICE_BINARY) + " --data-dir " + serviceData.string() +
                                 " set-rank bench VERIFIED > /dev/null";
        if (std::system(rank.c_str()) != 0) token_.clear();
    }
    bool Ready() const { return !token_.empty(); }

    // The first bundle (with no id) or the next one; the animation's id, empty on failure.
    std::string Upload(const std::string& package, const std::string& animationId = {}) const {
        std::string problem;
        const std::string thumbnail =
            engine::PngCodec::Encode(2, 2, std::vector<std::uint8_t>(16, 200), problem);
        httplib::MultipartFormDataItems form = {{"Name", "Noise", "", ""},
                                                {"Description", "8 MB of noise", "", ""},
                                                {"IconFile", package, "icon.zip", "application/zip"},
                                                {"IconThumbnail", thumbnail, "icon.png", "image/png"}};
        if (!animationId.empty()) form.push_back({"OnlineAnimationId", animationId, "", ""});
        auto client = service_.Client();
        const auto result = client.Post(animationId.empty() ? "/animations/create" : "/animations/update",
                                        {{"UserId", userId_}, {"UserAuth", token_}}, form);
        if (!result || result->status != 200) return {};
        return animationId.empty() ? nlohmann::json::parse(result->body).value("animationId", "")
                                   : animationId;
    }

private:
    const testsupport::ServiceProcess& service_;
    std::string userId_, token_;
};

// The launcher's real scene, headless at 540 x 960 on the real clock, paced at 60 frames a second, drawn
// every frame as a window would be (with SDL's software renderer) or, undrawn, as a headless run from the
// command line; the shop aimed at the service.
class Launcher {
public:
    Launcher(const fs::path& data, int port, bool drawn) {
        engine::EngineSettings settings;
        settings.headless = true;
        settings.drawOnlySavedFrames = !drawn;
        settings.width = 540;
        settings.height = 960;
        settings.dataDir = data;
        engine_ = std::make_unique<engine::Engine>(settings);
        engine::Prefs::SetInt(quilby::AppController::kFirstTimeOpeningKey, 0);
        quilby::MainScene::Build(engine_->GetScene());
        engine_->Step();
        quilby::AppController::ShowHomeScreen();
        quilby::AppController::StartMainMenu();
        quilby::PopupController::DestroyCurrentPopup();
        quilby::WebRequestController::_instance->host = "http://127.0.0.1:" + std::to_string(port);
        // Paced here instead, so that a frame's time is its work alone.
        engine::Time::SetTargetFrameRate(0);
    }

    // One paced frame; what the frame's work took.
    Clock::duration Frame() {
        const auto start = Clock::now();
        engine_->Step();
        const auto spent = Clock::now() - start;
        std::this_thread::sleep_until(start + kFrame);
        return spent;
    }
    template <class T>
    bool Await(const engine::Task<T>& task, std::vector<double>* frames = nullptr) {
        const auto deadline = Clock::now() + kInstallBound;
        while (!task.IsDone() && Clock::now() < deadline) {
            const double spent = Milliseconds(Frame());
            if (frames) frames->push_back(spent);
        }
        return task.IsDone() && !task.Failed();
    }

private:
    std::unique_ptr<engine::Engine> engine_;
};

// The shop installs a newer bundle of an 8 MB icon shown on the home grid: the download on the client's
// multi handle, written and checked on a worker, renamed into place, read and decoded again on the worker
// pool and swapped onto the channel. Each iteration is one install, timed from the call to the frame in
// which the channel shows the new copy; the frames' work times are gathered over every iteration, with
// the frames that follow until the new icon is drawn, and beside them idle frames of the same grid.
void BM_ShopInstallOfEightMegabytes(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const testsupport::TempDir folder;
    testsupport::ServiceProcess service(folder / "service");
    const std::string package = MakePackage(folder.Path());
    const Author author(folder / "service", service);
    const std::string id = author.Ready() ? author.Upload(package) : "";
    if (package.empty() || package.size() > kServiceLimit || id.empty()) {
        engine::Log::SetConsoleEnabled(true);
        state.SkipWithError("making or uploading the package failed");
        return;
    }
    Launcher launcher(folder / "data", service.Port(), state.range(0) != 0);
    int bundle = 1;
    bool ok = launcher.Await(ShopController::TryDownloadAnimation(id, bundle, true, false, false));
    auto record =
        std::make_unique<quilby::Channel>(std::make_shared<quilby::AppInfo>("Mail", "com.example.mail"));
    record->SetIconAnimation("icon_" + id + ".zip");
    record->ResolveAnimations([](const std::string& name) {
        return ChannelController::GetOrLoadChannelAnimation(name, true, false);
    });
    quilby::Channel* channel = ChannelController::SetupChannel(std::move(record));
    ok = ok && channel;
    for (int i = 0; i < 120; ++i) launcher.Frame();

    std::vector<double> frames;
    std::vector<double> idle;
    std::vector<double> installs;
    for (auto _ : state) {
        if (!ok) break;
        state.PauseTiming();
        for (int i = 0; i < 60; ++i) idle.push_back(Milliseconds(launcher.Frame()));
        ok = !author.Upload(package, id).empty();
        ++bundle;
        const engine::Ref<quilby::ChannelAnimation> old = channel->IconAnimationLink();
        state.ResumeTiming();
        const auto start = Clock::now();
        ok = ok &&
             launcher.Await(ShopController::TryDownloadAnimation(id, bundle, true, false, false), &frames);
        const quilby::ChannelAnimation* shown = channel->IconAnimationLink();
        ok = ok && shown && shown != old.Get() && shown->onlineInfo && shown->onlineInfo->bundle == bundle;
        installs.push_back(Milliseconds(Clock::now() - start));
        state.PauseTiming();
        // The new icon's first frames on the tile: its textures reach the renderer.
        for (int i = 0; i < 30; ++i) frames.push_back(Milliseconds(launcher.Frame()));
        state.ResumeTiming();
    }
    engine::Log::SetConsoleEnabled(true);
    if (!ok) {
        state.SkipWithError("an install did not reach the channel");
        return;
    }
    state.counters["package_MB"] = static_cast<double>(package.size()) / 1e6;
    state.counters["install_ms"] = Percentile(installs, 0.5);
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["frame_p50_ms"] = Percentile(frames, 0.5);
    state.counters["frame_p90_ms"] = Percentile(frames, 0.9);
    state.counters["frame_p99_ms"] = Percentile(frames, 0.99);
    state.counters["frame_max_ms"] = Percentile(frames, 1.0);
    state.counters["idle_p50_ms"] = Percentile(idle, 0.5);
    state.counters["idle_max_ms"] = Percentile(idle, 1.0);
    state.counters["frames_over_16ms"] =
        static_cast<double>(std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 16.7; }));
}
BENCHMARK(BM_ShopInstallOfEightMegabytes)
    ->ArgName("drawn")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
