/*
 * Turns the command line into one of three runs: printing the help, setting a user's rank in the
 * database, or serving until the service stops. A refused command line exits with 2, other
 * failures and exceptions with 1. Help is answered before the libraries start, so it works even
 * where they cannot.
 */
#include <csignal>
#include <iostream>

#include "server/AccountRoutes.h"
#include "server/AnimationService.h"
#include "server/Secrets.h"
#include "server/SmtpRelay.h"

using quilby::service::ServiceOptions;

namespace {

// Stop signals go to the service's own waiting thread, so they are blocked before any thread starts.
void BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // A new thread inherits its creator's mask, so blocking here covers the threads started later.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the peer has closed would otherwise end the process; now the write
    // fails with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
}

// Works on the database file directly, without starting the service, and returns the process's
// exit status.
int SetRank(const ServiceOptions& options) {
    quilby::service::Database database(options.dataDir / "service.sqlite");
    if (!quilby::service::AccountRoutes::SetRank(database, options.rankUser, options.rank)) {
        std::cerr << "quilby-service: no user named " << options.rankUser << "\n";
        return 1;
    }
    std::cout << options.rankUser << " now has rank " << options.rank << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const auto parsed = ServiceOptions::Parse(argc, argv);
        if (const auto* error = std::get_if<std::string>(&parsed)) {
            std::cerr << "quilby-service: " << *error << "\n\n" << ServiceOptions::Usage();
            return 2;
        }
        const auto& options = std::get<ServiceOptions>(parsed);
        if (options.command == ServiceOptions::Command::Help) {
            std::cout << ServiceOptions::Usage();
            return 0;
        }
        if (!quilby::service::Secrets::Init() || !quilby::service::SmtpRelay::Init()) {
            std::cerr << "quilby-service: libsodium or libcurl cannot start\n";
            return 1;
        }
        // Comes before the signals are blocked, so Ctrl+C still ends a rank change.
        if (options.command == ServiceOptions::Command::SetRank) return SetRank(options);
        BlockStopSignals();
        quilby::service::AnimationService service(options);
        return service.Run() ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "quilby-service: " << error.what() << "\n";
        return 1;
    }
}
