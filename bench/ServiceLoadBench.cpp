/*
 * Puts a real service process under load from many client threads and reports its throughput and
 * response times. The service is started on core zero, filled with an author and animations
 * through its own HTTP interface and command line, and only then are the clients moved to the
 * other cores and let loose. Each client records its times in its own vectors, which are merged
 * after all threads have joined; during the run the threads write in common only to the atomic
 * failure count.
 */
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "support/ServiceProcess.h"
#include "support/TempDir.h"
#include "support/ZipFiles.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Also passed to the service as its thread count, one for each connection.
constexpr int kClients = 50;
// 50 x 400 makes 20,000 requests at most: 16,000 searches and 4,000 downloads.
constexpr int kRequestsPerClient = 400;
constexpr int kAnimations = 40;
// Checked before each request, so one already under way may end after it.
constexpr auto kTimeBound = std::chrono::seconds(60);

// Builds the package and returns its bytes. The picture is 20,000 letters, not a real PNG; only
// the archive and its document are genuine. Each call reuses the same file, so calls must not
// overlap.
std::string IconPackage(const testsupport::TempDir& dir, int index) {
    quilby::ChannelAnimation document(quilby::CHANNELTYPE::ICON);
    document.name = "Cat " + std::to_string(index);
    auto layer = std::make_unique<quilby::AnimatedImage>();
    layer->imageName = "picture.png";
    document.AddImage(std::move(layer));
    const auto path = dir / "bench-package.zip";
    testsupport::ZipFiles::Write(path, {{"animation.json", *quilby::SerializeChannelAnimation(document)},
                                        {"picture.png", std::string(20'000, 'p')}});
    return testsupport::ZipFiles::ReadBytes(path);
}

// Returns the six digits from the first mail that matches, or an empty string. Directory order is
// unspecified, so this relies on the outbox holding the code of a single account.
std::string ReadCode(const fs::path& outbox) {
    for (const auto& mail : fs::directory_iterator(outbox)) {
        std::ifstream in(mail.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch match;
        if (std::regex_search(text, match, std::regex("code is ([0-9]{6})"))) return match[1];
    }
    return "";
}

// One verified author with kAnimations icon animations; their ids.
std::vector<std::string> Seed(const testsupport::TempDir& dir, const testsupport::ServiceProcess& service) {
    auto client = service.Client();
    const auto created = client.Post("/users/create", R"({"username":"bench","email":"bench@example.com"})",
                                     "application/json");
    const std::string userId = nlohmann::json::parse(created->body)["userId"];
    // The outbox is read once, without waiting, so the mail has to be there by the time the create
    // call has answered.
    const nlohmann::json code = {{"emailCode", ReadCode(dir / "data" / "outbox")}};
    const std::string token = nlohmann::json::parse(
        client.Post(("/users/auth/" + userId).c_str(), code.dump(), "application/json")->body)["auth"];
    // The rank is set by running the service's own binary on the data folder that the running
    // service uses.
    const std::string rank = std::string(QUILBY_SERVICE_BINARY) + " --data-dir " + (dir / "data").string() +
                             " set-rank bench VERIFIED > /dev/null";
    // An empty list makes the caller report that seeding failed.
    if (std::system(rank.c_str()) != 0) return {};
    std::vector<std::string> ids;
    // The PNG signature followed by plain text, so it starts like a PNG but holds no picture.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "thumbnail";
    for (int i = 0; i < kAnimations; ++i) {
        // Each item is name, content, file name and content type; the last two stay empty for
        // plain fields.
        const httplib::MultipartFormDataItems form = {
            {"Name", "Cat " + std::to_string(i), "", ""},
            {"Description", "a bench cat", "", ""},
            {"IconFile", IconPackage(dir, i), "icon.zip", "application/zip"},
            {"IconThumbnail", png, "icon.png", "image/png"}};
        const auto result =
            client.Post("/animations/create", {{"UserId", userId}, {"UserAuth", token}}, form);
        // A refused upload is left out, which shows as a short list in the caller's check.
        if (result && result->status == 200)
            ids.push_back(nlohmann::json::parse(result->body)["animationId"]);
    }
    return ids;
}

// Sorts its own copy, so the caller's order is kept. The index is capped at the last value: of
// four values, 0.5 picks index 2, and 1.0 would give 4 but is held at 3, the maximum.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<std::size_t>(fraction * static_cast<double>(values.size())))];
}

// The clients run on every core but the first, where the service is pinned.
int PinClientsAwayFromCoreZero() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int count = static_cast<int>(std::thread::hardware_concurrency());
    for (int core = 1; core < count; ++core) CPU_SET(core, &cores);
    // Zero means the calling thread. Threads started later inherit its cores, so this has to run
    // before the clients are created.
    sched_setaffinity(0, sizeof cores, &cores);
    return count - 1;
}

// 50 concurrent clients on loopback, each a keep-alive connection: four searches (a popular page, the
// newest, a text search and an icon filter) to one package download, kRequestsPerClient requests each or
// until the time bound.
void BM_ServiceLoad(benchmark::State& state) {
    // Declared before the service, so it is destroyed after it and the data folder outlasts the
    // process object.
    testsupport::TempDir dir;
    const std::vector<std::string> threads = {"--threads", std::to_string(kClients)};
    const std::vector<std::string> pinned = {"taskset", "-c", "0"};
    testsupport::ServiceProcess service(dir / "data", threads, pinned);
    const auto ids = Seed(dir, service);
    // Also ensures that the remainder by ids.size() in the clients never divides by zero.
    if (ids.size() != kAnimations) {
        state.SkipWithError("seeding the service failed");
        return;
    }
    const int clientCores = PinClientsAwayFromCoreZero();
    // The order is the request order: a client's request i takes entry i % 5, and the remainder 4
    // is the download.
    const std::vector<std::string> searches = {
        "/animations/search/sort=popular/1", "/animations/search/sort=newest/2",
        "/animations/search/sort=popular&search=Cat%201/1",
        "/animations/search/sort=newest&staticFilter=1&iconFilter=2&videoFilter=1/1"};
    for (auto _ : state) {
        // Sized in full before any thread starts and not resized after, so each client can append
        // to its own inner vector without a lock.
        std::vector<std::vector<double>> searchTimes(kClients), downloadTimes(kClients);
        std::atomic<int> failures = 0;
        const auto deadline = Clock::now() + kTimeBound;
        const auto start = Clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            // The client number is copied because the loop goes on changing it; the rest is shared
            // by reference, which holds because the threads are joined within this iteration.
            clients.emplace_back([&, c] {
                auto client = service.Client();
                client.set_keep_alive(true);
                for (int i = 0; i < kRequestsPerClient && Clock::now() < deadline; ++i) {
                    const bool download = i % 5 == 4;
                    // Adding the client number spreads the downloads over the animations: client
                    // 38 at request 4 gives 42 % 40, animation 2.
                    const std::string path =
                        download ? "/animations/download/" + ids[(c + i) % ids.size()] + "/icon"
                                 : searches[static_cast<std::size_t>(i % 5)];
                    const auto sent = Clock::now();
                    const auto result = client.Get(path.c_str());
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                    // No reply and any status but 200 both count. The time is recorded either way,
                    // so failures are part of the request count and the percentiles too.
                    if (!result || result->status != 200) ++failures;
                    (download ? downloadTimes : searchTimes)[static_cast<std::size_t>(c)].push_back(ms);
                }
            });
        }
        // The time vectors may be read only after this.
        for (auto& client : clients) client.join();
        // Runs until the slowest client is done and includes starting the threads.
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::vector<double> searchAll, downloadAll, all;
        for (int c = 0; c < kClients; ++c) {
            searchAll.insert(searchAll.end(), searchTimes[c].begin(), searchTimes[c].end());
            downloadAll.insert(downloadAll.end(), downloadTimes[c].begin(), downloadTimes[c].end());
        }
        all = searchAll;
        all.insert(all.end(), downloadAll.begin(), downloadAll.end());
        state.counters["requests"] = static_cast<double>(all.size());
        state.counters["failures"] = failures.load();
        state.counters["searches_per_s"] = static_cast<double>(searchAll.size()) / seconds;
        state.counters["downloads_per_s"] = static_cast<double>(downloadAll.size()) / seconds;
        state.counters["requests_per_s"] = static_cast<double>(all.size()) / seconds;
        state.counters["p50_ms"] = Percentile(all, 0.5);
        state.counters["p90_ms"] = Percentile(all, 0.9);
        state.counters["p99_ms"] = Percentile(all, 0.99);
        state.counters["max_ms"] = Percentile(all, 1.0);
        state.counters["search_p99_ms"] = Percentile(searchAll, 0.99);
        state.counters["download_p99_ms"] = Percentile(downloadAll, 0.99);
        state.counters["client_cores"] = clientCores;
    }
}
// One iteration is the whole load. Wall time is used because the work happens in other threads and
// another process while this thread waits in join.
BENCHMARK(BM_ServiceLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
