#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/KeyHolder.h"

namespace engine {

// The key in the user's keyring, through the Secret Service (libsecret). Each call runs on a thread of
// its own and is given up after the time-out, since a locked keyring may hold it at an unlock prompt;
// the first answer (or silence) is kept for the run, so a keyring that does not answer costs the time-out
// once.
class SecretServiceKeyHolder : public KeyHolder {
public:
    SecretServiceKeyHolder(const std::string& application, std::string keyName,
                           std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    ~SecretServiceKeyHolder() override;

    std::string_view Name() const override { return "secret-service"; }
    Lookup Load() override;
    bool Store(const Key& key) override;

    struct Schema;

private:
    Lookup AskForKey();

    std::shared_ptr<const Schema> schema_;
    std::string label_;
    std::chrono::milliseconds timeout_;
    std::optional<Lookup> answer_;
};

}  // namespace engine
