#pragma once

#include <string>

namespace quilby {

// The rule for where service requests may go: https anywhere, plain http only to this machine (a
// loopback address), since the identity headers would travel in the clear.
class ServiceAddress {
public:
    // Whether a base address or request URL may be used; when not, error says why.
    static bool IsAllowed(const std::string& url, std::string& error);
    // "localhost", an address in 127.0.0.0/8, or ::1.
    static bool IsLoopbackHost(const std::string& host);
};

}  // namespace quilby
