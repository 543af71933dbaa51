#include "server/AnimationService.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <thread>

#include "engine/core/Log.h"
#include "server/AccountRoutes.h"
#include "server/AnimationRoutes.h"
#include "server/MessageRoutes.h"
#include "server/Reply.h"
#include "server/ReviewRoutes.h"

namespace quilby::service {
namespace {

std::filesystem::path PreparedFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    return folder;
}

std::optional<SmtpRelay> RelayOf(const ServiceOptions& options) {
    if (options.mailConfig.empty()) return std::nullopt;
    std::string error;
    auto relay = SmtpRelay::FromConfig(options.mailConfig, error);
    if (!relay) throw std::runtime_error(error);
    return relay;
}

}  // namespace

AnimationService::AnimationService(const ServiceOptions& options)
    : options_(options),
      database_(PreparedFolder(options.dataDir) / "service.sqlite"),
      outbox_(options.dataDir / "outbox", RelayOf(options)),
      context_{database_, outbox_, options.dataDir, options.codeExpirySeconds},
      requestLog_(options.dataDir / "requests.log", std::ios::app) {
    AddRoutes();
}

void AnimationService::LogRequest(const httplib::Request& request) {
    std::lock_guard lock(logMutex_);
    requestLog_ << request.method << ' ' << request.target << '\n' << std::flush;
}

void AnimationService::AddRoutes() {
    server_.set_payload_max_length(kMaxBodyBytes);
    server_.new_task_queue = [threads = options_.threads] { return new httplib::ThreadPool(threads); };
    // A response goes out as its headers and then its body: without this, the body would wait for the
    // client's delayed acknowledgement of the headers.
    server_.set_tcp_nodelay(true);
    // A client keeps its connection for many requests; closing it every few requests would cost a new
    // connection and a new turn in the worker queue each time. A worker serves one connection at a time,
    // so the bound also lets connections waiting for a worker in.
    server_.set_keep_alive_max_count(kRequestsPerConnection);
    // Only SO_REUSEADDR: cpp-httplib's own SO_REUSEPORT would let a second service share a port in use
    // and take half of its connections.
    server_.set_socket_options([this](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket_ = socket;
    });
    server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        LogRequest(request);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.set_exception_handler(
        [](const httplib::Request& request, httplib::Response& response, std::exception_ptr error) {
            try {
                std::rethrow_exception(std::move(error));
            } catch (const std::exception& caught) {
                engine::Log::Error("Service: " + request.method + " " + request.path + ": " + caught.what());
            } catch (...) {
                engine::Log::Error("Service: " + request.method + " " + request.path + ": unknown error");
            }
            Reply::Error(response, 500, "internal error");
        });
    AccountRoutes::Add(server_, context_);
    AnimationRoutes::Add(server_, context_);
    ReviewRoutes::Add(server_, context_);
    MessageRoutes::Add(server_, context_);
}

bool AnimationService::WritePortFile(int port) const {
    const auto partial = options_.dataDir / "port.part";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << port << '\n';
        if (!out.flush()) return false;
    }
    std::error_code error;
    std::filesystem::rename(partial, options_.dataDir / "port", error);
    return !error;
}

// Binds, then lengthens the queue of connections waiting to be accepted past cpp-httplib's five, which
// a burst of clients overflows (each refused one would wait a second or more to try again). The port.
int AnimationService::Bind() {
    const int port = options_.port == 0
                         ? server_.bind_to_any_port(options_.host)
                         : (server_.bind_to_port(options_.host, options_.port) ? options_.port : -1);
    if (port > 0 && listenSocket_ >= 0) listen(listenSocket_, SOMAXCONN);
    return port;
}

bool AnimationService::Run() {
    // A port file left by an earlier run would send waiters to a port nobody listens on.
    std::error_code ignored;
    std::filesystem::remove(options_.dataDir / "port", ignored);
    const int port = Bind();
    if (port <= 0) {
        std::cerr << "quilby-service: cannot listen on " << options_.host << ":" << options_.port << "\n";
        return false;
    }
    // The port file comes last: whoever waits for it finds the announcement already written.
    std::cout << "Listening on http://" << options_.host << ":" << port << std::endl;
    if (!WritePortFile(port)) {
        std::cerr << "quilby-service: cannot write " << (options_.dataDir / "port") << "\n";
        return false;
    }
    // The stop signals are blocked in every thread, so they wait in a descriptor. Closing the wake pipe
    // ends the wait once the listen is over, even when it failed.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    const int stopSignals = signalfd(-1, &signals, SFD_CLOEXEC);
    std::array<int, 2> wake{-1, -1};
    if (stopSignals < 0 || pipe2(wake.data(), O_CLOEXEC) != 0) {
        std::cerr << "quilby-service: cannot wait for the stop signals\n";
        if (stopSignals >= 0) close(stopSignals);
        return false;
    }
    std::thread stopper([this, stopSignals, wakeRead = wake[0]] {
        std::array<pollfd, 2> waits{{{stopSignals, POLLIN, 0}, {wakeRead, POLLIN, 0}}};
        while (poll(waits.data(), waits.size(), -1) < 0 && errno == EINTR) {
        }
        server_.stop();
    });
    const bool served = server_.listen_after_bind();
    close(wake[1]);
    stopper.join();
    close(wake[0]);
    close(stopSignals);
    return served;
}

}  // namespace quilby::service
