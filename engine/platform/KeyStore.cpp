/*
 * Picks a key from an ordered list of holders. KeyForSealing walks the list until one holder has a
 * key or stores a new one, and returns that holder's name with it. KeyOf takes the name back to
 * find the same key for opening.
 */
#include "engine/platform/KeyStore.h"

#include <utility>

#include "engine/core/Log.h"

#ifdef __ANDROID__
#include "engine/platform/android/AndroidKeystoreHolder.h"
#else
#include "engine/platform/KeyFileHolder.h"
#include "engine/platform/SecretServiceKeyHolder.h"
#endif

namespace engine {

KeyStore::KeyStore(std::vector<std::unique_ptr<KeyHolder>> holders) : holders_(std::move(holders)) {}

std::unique_ptr<KeyStore> KeyStore::ForPlatform(const std::string& application, const std::string& keyName) {
    std::vector<std::unique_ptr<KeyHolder>> holders;
#ifdef __ANDROID__
    holders.push_back(std::make_unique<AndroidKeystoreHolder>(application + "." + keyName));
#else
    // The order is the preference: the key file is asked only when the Secret Service gives no key
    // and keeps none.
    holders.push_back(std::make_unique<SecretServiceKeyHolder>(application, keyName));
    holders.push_back(
        std::make_unique<KeyFileHolder>(KeyFileHolder::ConfigFolder() / application / (keyName + ".key")));
#endif
    return std::make_unique<KeyStore>(std::move(holders));
}

std::optional<KeyStore::SealingKey> KeyStore::KeyForSealing(const std::function<Key()>& makeKey) {
    for (const auto& holder : holders_) {
        const auto lookup = holder->Load();
        if (lookup.status == KeyHolder::Lookup::Status::Found)
            return SealingKey{std::string(holder->Name()), lookup.key};
        if (lookup.status == KeyHolder::Lookup::Status::Missing) {
            // When Store fails, the next holder is tried; makeKey may therefore run more than
            // once.
            const Key key = makeKey();
            if (holder->Store(key)) return SealingKey{std::string(holder->Name()), key};
        }
    }
    Log::Error("Key store: no place could keep a key");
    return std::nullopt;
}

std::optional<KeyStore::Key> KeyStore::KeyOf(std::string_view name) {
    for (const auto& holder : holders_) {
        if (holder->Name() != name) continue;
        const auto lookup = holder->Load();
        if (lookup.status == KeyHolder::Lookup::Status::Found) return lookup.key;
        // The search ends here, as another holder's key would not open what this one sealed.
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace engine
