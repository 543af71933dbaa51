#pragma once

#include <jni.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/KeyHolder.h"

namespace engine {

// The key of an Android build: the Android Keystore keeps an AES key that never leaves it, and the
// program's key is kept sealed by it (AES-GCM) in a file of mode 0600 in the app's private files. Losing
// either, or a changed file, leaves no key: the next key stored replaces both.
class AndroidKeystoreHolder : public KeyHolder {
public:
    explicit AndroidKeystoreHolder(std::string alias);

    std::string_view Name() const override { return "android-keystore"; }
    Lookup Load() override;
    bool Store(const Key& key) override;

private:
    // The Keystore's key under the alias, made first when asked to and there is none; null with a Java
    // exception pending when the Keystore cannot give it.
    jobject WrappingKey(JNIEnv* env, bool create);
    std::optional<std::string> Wrap(JNIEnv* env, const Key& key);
    std::optional<Key> Unwrap(JNIEnv* env, const std::string& wrapped);

    std::string alias_;
    std::filesystem::path file_;
};

}  // namespace engine
