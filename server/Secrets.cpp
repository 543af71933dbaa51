/*
 * Wraps libsodium to make random texts and to hash and compare secrets. ToHex writes both random
 * bytes and hashes, in the lower-case digits that IsId accepts.
 */
#include "server/Secrets.h"

#include <sodium.h>

#include <cstdio>
#include <vector>

namespace quilby::service {
namespace {

std::string ToHex(const unsigned char* bytes, std::size_t size) {
    // sodium_bin2hex also writes a closing zero byte, hence the extra character, which pop_back
    // removes again.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

}  // namespace

bool Secrets::Init() {
    return sodium_init() >= 0;
}

std::string Secrets::RandomHex(std::size_t bytes) {
    std::vector<unsigned char> random(bytes);
    randombytes_buf(random.data(), random.size());
    return ToHex(random.data(), random.size());
}

std::string Secrets::NewId() {
    return RandomHex(16);
}

std::string Secrets::NewToken() {
    return RandomHex(32);
}

std::string Secrets::NewCode() {
    char code[8];
    // Draws evenly from 0 to 999999; 42 becomes "000042".
    std::snprintf(code, sizeof code, "%06u", randombytes_uniform(1000000));
    return code;
}

// No key or salt goes in, so equal secrets give equal texts, which lets Identity compare them.
std::string Secrets::Hash(std::string_view secret) {
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size(), nullptr, 0);
    return ToHex(hash, sizeof hash);
}

bool Secrets::Equal(std::string_view a, std::string_view b) {
    // sodium_memcmp takes one length for both, so the sizes must agree first.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool Secrets::IsId(std::string_view text) {
    if (text.size() != 32) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace quilby::service
