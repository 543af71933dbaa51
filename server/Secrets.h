#pragma once

#include <string>
#include <string_view>

namespace quilby::service {

// Random ids, tokens and codes from libsodium, and the hashes under which tokens and codes are kept.
class Secrets {
public:
    // False when libsodium cannot start; nothing else here may be used then.
    static bool Init();
    // 16 random bytes in lower-case hex: a plain file name, unique enough to need no check.
    static std::string NewId();
    // 32 random bytes in lower-case hex: the auth token a user gets, never stored as such.
    static std::string NewToken();
    // Six decimal digits, leading zeros kept.
    static std::string NewCode();
    static std::string Hash(std::string_view secret);
    // Compares in time independent of where the texts differ.
    static bool Equal(std::string_view a, std::string_view b);
    static bool IsId(std::string_view text);

private:
    static std::string RandomHex(std::size_t bytes);
};

}  // namespace quilby::service
