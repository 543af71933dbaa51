/*
 * Seals the program's key with an AES key held by the Android Keystore and keeps the result in a
 * private file. Store runs Wrap, which makes the Keystore key at need and writes the nonce
 * followed by the sealed bytes; Load reads the file and has Unwrap split it the same way. The Java
 * calls run in chains whose exceptions are mostly checked once at the end. A file that is absent
 * or cannot be opened is reported as a missing key, not as an error.
 */
#include "engine/platform/android/AndroidKeystoreHolder.h"

#include <SDL_system.h>

#include <algorithm>
#include <utility>

#include "engine/core/AtomicFile.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/platform/android/JniCalls.h"

namespace engine {
namespace {

using namespace jni;

constexpr const char* kProvider = "AndroidKeyStore";
constexpr const char* kTransformation = "AES/GCM/NoPadding";
// KeyProperties.PURPOSE_ENCRYPT | PURPOSE_DECRYPT, Cipher.ENCRYPT_MODE, Cipher.DECRYPT_MODE.
constexpr jint kEncryptAndDecrypt = 3;
constexpr jint kEncryptMode = 1;
constexpr jint kDecryptMode = 2;
// In Java, GCM's tag follows the ciphertext, so the sealed part is 128 / 8 = 16 bytes longer than
// the key and the file holds 12 + kKeySize + 16 bytes.
constexpr jint kTagBits = 128;
// The Keystore picks the nonce: 12 bytes, kept before the sealed key.
constexpr std::size_t kNonceSize = 12;

bool Threw(JNIEnv* env, std::string_view what) {
    return ThrewWhile(env, "Key store", what);
}

jbyteArray Bytes(JNIEnv* env, const unsigned char* data, std::size_t size) {
    // JNI allows few calls while an exception is pending, so an earlier failure passes through as
    // null and is left for the caller's check.
    if (env->ExceptionCheck()) return nullptr;
    jbyteArray array = env->NewByteArray(static_cast<jsize>(size));
    if (array)
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(size), reinterpret_cast<const jbyte*>(data));
    return array;
}

std::string FromBytes(JNIEnv* env, jobject array) {
    // Empty stands for a failure as well as for an empty array, so callers also check the length
    // or the pending exception.
    if (!array || env->ExceptionCheck()) return {};
    auto bytes = static_cast<jbyteArray>(array);
    std::string result(static_cast<std::size_t>(env->GetArrayLength(bytes)), '\0');
    env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(result.size()),
                            reinterpret_cast<jbyte*>(result.data()));
    return result;
}

jobject LoadedKeystore(JNIEnv* env) {
    jobject keystore = CallStaticObject(env, Class(env, "java/security/KeyStore"), "getInstance",
                                        "(Ljava/lang/String;)Ljava/security/KeyStore;", Str(env, kProvider));
    // A KeyStore must be loaded before it can be queried. The AndroidKeyStore provider has no file
    // or password to load from, hence the null.
    CallVoid(env, keystore, "load", "(Ljava/security/KeyStore$LoadStoreParameter;)V", nullptr);
    return keystore;
}

std::filesystem::path PrivateFolder() {
    const char* folder = SDL_AndroidGetInternalStoragePath();
    return folder ? folder : "";
}

}  // namespace

// The alias is moved out of the parameter, so the file name is built from alias_. This relies on
// alias_ being declared before file_, since members are initialised in that order.
AndroidKeystoreHolder::AndroidKeystoreHolder(std::string alias)
    : alias_(std::move(alias)), file_(PrivateFolder() / (alias_ + ".sealed-key")) {}

jobject AndroidKeystoreHolder::WrappingKey(JNIEnv* env, bool create) {
    jobject keystore = LoadedKeystore(env);
    if (!CallBool(env, keystore, "containsAlias", "(Ljava/lang/String;)Z", Str(env, alias_))) {
        // A pending exception means the lookup itself failed, not that the alias is absent. Making
        // a key then could replace an existing one under that alias, and the file sealed with it
        // could no longer be opened.
        if (!create || env->ExceptionCheck()) return nullptr;
        jobject builder = New(env, "android/security/keystore/KeyGenParameterSpec$Builder",
                              "(Ljava/lang/String;I)V", Str(env, alias_), kEncryptAndDecrypt);
        jclass stringClass = Class(env, "java/lang/String");
        jobjectArray modes =
            env->ExceptionCheck() ? nullptr : env->NewObjectArray(1, stringClass, Str(env, "GCM"));
        // The block mode and the padding must match kTransformation, because the Keystore refuses
        // uses a key was not made for. The setters return the same builder, so their results are
        // not needed.
        CallObject(env, builder, "setBlockModes",
                   "([Ljava/lang/String;)Landroid/security/keystore/KeyGenParameterSpec$Builder;", modes);
        jobjectArray paddings =
            env->ExceptionCheck() ? nullptr : env->NewObjectArray(1, stringClass, Str(env, "NoPadding"));
        CallObject(env, builder, "setEncryptionPaddings",
                   "([Ljava/lang/String;)Landroid/security/keystore/KeyGenParameterSpec$Builder;", paddings);
        jobject parameters =
            CallObject(env, builder, "build", "()Landroid/security/keystore/KeyGenParameterSpec;");
        jobject generator =
            CallStaticObject(env, Class(env, "javax/crypto/KeyGenerator"), "getInstance",
                             "(Ljava/lang/String;Ljava/lang/String;)Ljavax/crypto/KeyGenerator;",
                             Str(env, "AES"), Str(env, kProvider));
        CallVoid(env, generator, "init", "(Ljava/security/spec/AlgorithmParameterSpec;)V", parameters);
        return CallObject(env, generator, "generateKey", "()Ljavax/crypto/SecretKey;");
    }
    // Keystore entries have no password of their own, so null is passed.
    return CallObject(env, keystore, "getKey", "(Ljava/lang/String;[C)Ljava/security/Key;", Str(env, alias_),
                      nullptr);
}

std::optional<std::string> AndroidKeystoreHolder::Wrap(JNIEnv* env, const Key& key) {
    jobject wrappingKey = WrappingKey(env, true);
    jobject cipher = CallStaticObject(env, Class(env, "javax/crypto/Cipher"), "getInstance",
                                      "(Ljava/lang/String;)Ljavax/crypto/Cipher;", Str(env, kTransformation));
    CallVoid(env, cipher, "init", "(ILjava/security/Key;)V", kEncryptMode, wrappingKey);
    // The nonce exists only after init has run in encrypt mode. It is not secret, but opening
    // needs the same one, so it is stored with the sealed bytes.
    const std::string nonce = FromBytes(env, CallObject(env, cipher, "getIV", "()[B"));
    const std::string sealed =
        FromBytes(env, CallObject(env, cipher, "doFinal", "([B)[B", Bytes(env, key.data(), key.size())));
    // This one check answers for the whole chain, WrappingKey included. It comes first so that a
    // Java exception is handled even when the nonce is also wrong.
    if (Threw(env, "Sealing the key") || nonce.size() != kNonceSize) return std::nullopt;
    return nonce + sealed;
}

std::optional<KeyHolder::Key> AndroidKeystoreHolder::Unwrap(JNIEnv* env, const std::string& wrapped) {
    // At least one byte must follow the nonce: 12 bytes or fewer are refused before any Java call,
    // which also keeps the subtraction below from wrapping.
    if (wrapped.size() <= kNonceSize) return std::nullopt;
    // No key is created here, since a new one could not open what an older one sealed.
    jobject wrappingKey = WrappingKey(env, false);
    // The alias may simply be gone, with no exception, or the Keystore may have failed with one.
    // Both end without a key.
    if (!wrappingKey) {
        Threw(env, "Taking the Keystore's key");
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(wrapped.data());
    jobject parameters =
        New(env, "javax/crypto/spec/GCMParameterSpec", "(I[B)V", kTagBits, Bytes(env, bytes, kNonceSize));
    jobject cipher = CallStaticObject(env, Class(env, "javax/crypto/Cipher"), "getInstance",
                                      "(Ljava/lang/String;)Ljavax/crypto/Cipher;", Str(env, kTransformation));
    CallVoid(env, cipher, "init", "(ILjava/security/Key;Ljava/security/spec/AlgorithmParameterSpec;)V",
             kDecryptMode, wrappingKey, parameters);
    // The bytes from offset 12 on are ciphertext and tag. doFinal throws if the tag does not
    // match, so a changed file or another key yields an exception rather than wrong bytes.
    std::string opened =
        FromBytes(env, CallObject(env, cipher, "doFinal", "([B)[B",
                                  Bytes(env, bytes + kNonceSize, wrapped.size() - kNonceSize)));
    // The copy below takes the whole of opened, so its length has to be checked first.
    if (Threw(env, "Opening the key") || opened.size() != kKeySize) return std::nullopt;
    Key key;
    std::copy(opened.begin(), opened.end(), key.begin());
    std::fill(opened.begin(), opened.end(), '\0');
    return key;
}

KeyHolder::Lookup AndroidKeystoreHolder::Load() {
    const auto wrapped = ReadWholeFile(file_);
    if (!wrapped) return {.status = Lookup::Status::Missing};
    JNIEnv* env = Env();
    LocalFrame frame(env);
    const auto key = Unwrap(env, *wrapped);
    if (!key) {
        Log::Warning("Key store: the sealed key cannot be opened; not used");
        return {.status = Lookup::Status::Missing};
    }
    return {.status = Lookup::Status::Found, .key = *key};
}

bool AndroidKeystoreHolder::Store(const Key& key) {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    const auto wrapped = Wrap(env, key);
    // Nothing is written when sealing fails, so a file from an earlier Store stays as it was.
    return wrapped && AtomicFile::Write(file_, *wrapped, AtomicFile::Access::OwnerOnly);
}

}  // namespace engine
