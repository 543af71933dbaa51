#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace engine {

// One place where the platform keeps a secret key of this program: the Secret Service, a key file
// only the user may read, the Android Keystore. Main thread only.
class KeyHolder {
public:
    static constexpr std::size_t kKeySize = 32;
    using Key = std::array<unsigned char, kKeySize>;

    struct Lookup {
        enum class Status {
            Found,
            // No usable key is kept here (none yet, or one that is damaged or exposed): a new one may be
            // stored.
            Missing,
            // This holder cannot be reached now; the next one should be asked.
            Unavailable,
        };
        Status status = Status::Unavailable;
        Key key{};
    };

    KeyHolder() = default;
    KeyHolder(const KeyHolder&) = delete;
    KeyHolder& operator=(const KeyHolder&) = delete;
    virtual ~KeyHolder() = default;

    // A short fixed name, kept beside what the key sealed, so that it is opened with the same holder's key.
    virtual std::string_view Name() const = 0;
    virtual Lookup Load() = 0;
    // Keeps key in place of any earlier one; false (logged) when it could not be kept.
    virtual bool Store(const Key& key) = 0;
};

}  // namespace engine
