#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class KeyStore;
}

namespace quilby {

// The service's auth token as the preferences keep it ("UserAuth"): sealed with libsodium's secretbox
// under a key that the platform's key store holds, the name of the key's holder in front, so that the
// token is never in the preferences file in the clear. It is never logged. Main thread only.
class AuthToken {
public:
    // Seals and stores the token and saves the preferences. False (logged) when no key could be kept:
    // then no token is stored, and an earlier one is removed.
    static bool Store(std::string_view token);
    // The stored token; empty when none is stored, or when it cannot be opened (a changed or lost key, a
    // changed value), which counts as logged out, with a warning.
    static std::string Load();
    // Removes the stored token and saves the preferences.
    static void Clear();

    // The key store to use from now on (tests give one on a folder of their own); null goes back to the
    // platform's.
    static void UseKeyStore(std::unique_ptr<engine::KeyStore> store);
};

}  // namespace quilby
