#pragma once

#include <filesystem>

#include "engine/platform/KeyHolder.h"

namespace engine {

// The key in a file of its own that only the user may read (mode 0600, in a folder of mode 0700). A file
// that others may read, that is not the user's, or that does not hold exactly one key is not used: a
// warning says so, and storing a key replaces it.
class KeyFileHolder : public KeyHolder {
public:
    explicit KeyFileHolder(std::filesystem::path file);

    // The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config.
    static std::filesystem::path ConfigFolder();

    std::string_view Name() const override { return "key-file"; }
    Lookup Load() override;
    bool Store(const Key& key) override;

private:
    std::filesystem::path file_;
};

}  // namespace engine
