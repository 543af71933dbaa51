/*
 * Turns a token into one text, the key holder's name, a colon and base64, and back again. Storing
 * asks the key store for a sealing key, seals and writes the preference; loading cuts the text at
 * the colon, asks for that holder's key and opens the box. Both pass through SodiumReady first,
 * because libsodium must be initialised before its other functions are used. They share one key
 * store, made for the platform on first need unless UseKeyStore has put another in place.
 */
#include "shop/AuthToken.h"

#include <sodium.h>

#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/platform/KeyStore.h"

namespace quilby {
namespace {

constexpr const char* kPreference = "UserAuth";
constexpr char kHolderSeparator = ':';
constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;

std::unique_ptr<engine::KeyStore>& InstalledStore() {
    static std::unique_ptr<engine::KeyStore> store;
    return store;
}

engine::KeyStore& Store() {
    auto& store = InstalledStore();
    if (!store) store = engine::KeyStore::ForPlatform("quilby", "auth-token");
    return *store;
}

engine::KeyStore::Key NewKey() {
    engine::KeyStore::Key key;
    crypto_secretbox_keygen(key.data());
    return key;
}

std::string ToBase64(const std::vector<unsigned char>& bytes) {
    // The library's length counts the terminating zero: 3 bytes need 5 characters, 4 of base64 and
    // the zero cut off below.
    std::string text(sodium_base64_encoded_len(bytes.size(), kBase64), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), kBase64);
    text.resize(text.size() - 1);  // the terminating zero
    return text;
}

std::optional<std::vector<unsigned char>> FromBase64(std::string_view text) {
    // Base64 is never shorter than the bytes it encodes, so the text's size is room enough; length
    // then gives the real count.
    std::vector<unsigned char> bytes(text.size());
    std::size_t length = 0;
    // With no characters to ignore and no end pointer, a character outside the alphabet fails the
    // whole text instead of ending it early.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          kBase64) != 0)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

// Nonce then box, in base64, after the holder's name.
std::string Seal(std::string_view token, const engine::KeyStore::SealingKey& sealing) {
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + token.size());
    // A fresh nonce for each sealing, because secretbox must not use one twice under the same key.
    // It is no secret, so it travels in front of the box.
    randombytes_buf(sealed.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(token.data()), token.size(), sealed.data(),
                          sealing.key.data());
    return sealing.holder + kHolderSeparator + ToBase64(sealed);
}

std::optional<std::string> Open(std::string_view stored) {
    // The cut is at the first colon, so a holder's name must not contain one; base64 has none.
    const auto separator = stored.find(kHolderSeparator);
    if (separator == std::string_view::npos) return std::nullopt;
    const auto sealed = FromBase64(stored.substr(separator + 1));
    // Keeps the unsigned subtraction below from wrapping. With a 24-byte nonce and a 16-byte tag,
    // exactly 40 bytes open to an empty token.
    if (!sealed || sealed->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    auto key = Store().KeyOf(stored.substr(0, separator));
    if (!key) return std::nullopt;
    std::string token(sealed->size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    const bool opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(token.data()),
                                                   sealed->data() + crypto_secretbox_NONCEBYTES,
                                                   sealed->size() - crypto_secretbox_NONCEBYTES,
                                                   sealed->data(), key->data()) == 0;
    // Wiped before the result is looked at, so the failure path clears this copy of the key too.
    sodium_memzero(key->data(), key->size());
    if (!opened) return std::nullopt;
    return token;
}

bool SodiumReady() {
    // sodium_init gives 1 when the library is already initialised, hence the test for 0 or more.
    // Being static, the result of the first call stands for the whole run.
    static const bool ready = sodium_init() >= 0;
    if (!ready) engine::Log::Error("The log-in token cannot be protected: libsodium does not start");
    return ready;
}

}  // namespace

bool AuthToken::Store(std::string_view token) {
    // The qualified name is needed: inside this class a bare Store would find the member function.
    auto sealing = SodiumReady() ? quilby::Store().KeyForSealing(NewKey) : std::nullopt;
    if (!sealing) {
        engine::Log::Error("The log-in token cannot be kept: no key to protect it");
        Clear();
        return false;
    }
    engine::Prefs::SetString(kPreference, Seal(token, *sealing));
    sodium_memzero(sealing->key.data(), sealing->key.size());
    return engine::Prefs::Save();
}

std::string AuthToken::Load() {
    if (!engine::Prefs::HasKey(kPreference)) return {};
    const std::string stored = engine::Prefs::GetString(kPreference);
    if (stored.empty()) return {};
    auto token = SodiumReady() ? Open(stored) : std::nullopt;
    if (!token) {
        engine::Log::Warning("The stored log-in token cannot be decrypted; logged out");
        return {};
    }
    return *token;
}

void AuthToken::Clear() {
    engine::Prefs::DeleteKey(kPreference);
    engine::Prefs::Save();
}

void AuthToken::UseKeyStore(std::unique_ptr<engine::KeyStore> store) {
    // Destroys the store used before, so no reference to it may be held across this call.
    InstalledStore() = std::move(store);
}

}  // namespace quilby
