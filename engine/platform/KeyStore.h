#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/KeyHolder.h"

namespace engine {

// The platform's key store: the holders of a secret key of this program, in the order they are tried.
// New secrets are sealed with the key of the first holder that answers; what a holder's key sealed is
// opened with that holder's key again. Main thread only.
class KeyStore {
public:
    using Key = KeyHolder::Key;

    struct SealingKey {
        std::string holder;
        Key key;
    };

    explicit KeyStore(std::vector<std::unique_ptr<KeyHolder>> holders);

    // The platform's holders for the key keyName of the application: on Android the Android Keystore; on
    // a desktop the Secret Service, then a key file in the user's configuration folder.
    static std::unique_ptr<KeyStore> ForPlatform(const std::string& application, const std::string& keyName);

    // The key of the first holder that answers; a holder without a usable key first stores one from
    // makeKey. Nothing when no holder can keep a key (logged).
    std::optional<SealingKey> KeyForSealing(const std::function<Key()>& makeKey);
    // The key the named holder keeps; nothing when it has none, cannot be reached or is not one of these.
    std::optional<Key> KeyOf(std::string_view holder);

private:
    std::vector<std::unique_ptr<KeyHolder>> holders_;
};

}  // namespace engine
