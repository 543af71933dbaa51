/*
 * Looks up and stores one key, as hex text, through libsecret's blocking calls. Load and Store
 * both hand their call to RunWithTimeout, which runs it on a fresh thread and turns silence into
 * an error. The outcome lands in answer_, which later calls read before asking the service again.
 * The schema is shared with the threads, so a call left behind can outlive the holder.
 */
#include "engine/platform/SecretServiceKeyHolder.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

// What libsecret needs to find the item: its schema (pointing into name) and the key's name.
struct SecretServiceKeyHolder::Schema {
    // schema.name points at this text, so the string must stay unchanged once the constructor has
    // set the pointer.
    std::string name;
    std::string keyName;
    SecretSchema schema{};
};

namespace {

constexpr const char* kKeyAttribute = "key";
// A call cancelled at the time-out normally ends at once; one that does not is left behind after this.
constexpr std::chrono::milliseconds kCancelGrace(500);

struct Answer {
    // The service replied without an error; found and secret mean something only then.
    bool reached = false;
    bool found = false;
    std::string secret;
    std::string error;
};

// One call on its own thread, shared with it so that a call left behind still has somewhere to answer.
struct PendingCall {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Answer answer;
    GCancellable* cancellable = g_cancellable_new();

    PendingCall() = default;
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;
    ~PendingCall() {
        // Runs when the last of the caller and the thread lets go, so a secret that arrives after
        // the caller gave up is overwritten too.
        std::fill(answer.secret.begin(), answer.secret.end(), '\0');
        g_object_unref(cancellable);
    }
};

// Takes ownership of error and frees it once its message is copied; a null error gives "no
// answer".
Answer FromError(GError* error) {
    Answer answer{.reached = false, .error = error ? error->message : "no answer"};
    if (error) g_error_free(error);
    return answer;
}

// Waits at most the time-out plus the grace period, so 2000 + 500 = 2500 ms with the default.
Answer RunWithTimeout(std::function<Answer(GCancellable*)> call, std::chrono::milliseconds timeout) {
    auto pending = std::make_shared<PendingCall>();
    std::thread thread([pending, call = std::move(call)] {
        Answer answer = call(pending->cancellable);
        std::lock_guard lock(pending->mutex);
        pending->answer = std::move(answer);
        pending->done = true;
        pending->finished.notify_all();
    });
    std::unique_lock lock(pending->mutex);
    // Checked before sleeping and after each wake-up, so a thread that finishes before the wait
    // begins is not missed.
    const auto isDone = [&] { return pending->done; };
    if (pending->finished.wait_for(lock, timeout, isDone)) {
        lock.unlock();
        thread.join();
        // The thread has ended, so its answer can be moved out without the lock.
        return std::move(pending->answer);
    }
    // The wait below releases the mutex, which the cancelled call needs to post its answer.
    // Whatever it posts during the grace period is dropped, and the time-out error is returned.
    g_cancellable_cancel(pending->cancellable);
    const bool ended = pending->finished.wait_for(lock, kCancelGrace, isDone);
    lock.unlock();
    if (ended) {
        thread.join();
    } else {
        // The thread owns a share of pending and the call's captures, so it can finish after this
        // function returns.
        thread.detach();
    }
    return Answer{.error = "no answer within " + std::to_string(timeout.count()) + " ms"};
}

std::string ToHex(const KeyHolder::Key& key) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : key) {
        // High half first: the byte 0xa7 becomes "a7".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xf];
    }
    return text;
}

// Takes lower-case digits, as ToHex writes them; anything else, upper case included, gives -1.
int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    return -1;
}

// Needs exactly two digits per key byte. On a bad digit, key keeps the bytes converted before it,
// so its content counts only when the result is true.
bool FromHex(const std::string& text, KeyHolder::Key& key) {
    if (text.size() != 2 * key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // "3f" gives 3 << 4 | 15 = 63.
        key[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

}  // namespace

SecretServiceKeyHolder::SecretServiceKeyHolder(const std::string& application, std::string keyName,
                                               std::chrono::milliseconds timeout)
    : label_(application + " " + keyName + " key"), timeout_(timeout) {
    auto schema = std::make_shared<Schema>();
    schema->name = application + ".Key";
    schema->keyName = std::move(keyName);
    schema->schema.name = schema->name.c_str();
    schema->schema.flags = SECRET_SCHEMA_NONE;
    // The other attributes stay zeroed, and the first null name ends the list for libsecret.
    schema->schema.attributes[0].name = kKeyAttribute;
    schema->schema.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    schema_ = std::move(schema);
}

SecretServiceKeyHolder::~SecretServiceKeyHolder() {
    if (answer_) answer_->key.fill(0);
}

KeyHolder::Lookup SecretServiceKeyHolder::Load() {
    // Missing and Unavailable are kept as well, so the service is looked up once.
    if (!answer_) answer_ = AskForKey();
    return *answer_;
}

// Maps the reply to a status: an error or silence is Unavailable, while no item, or one that is
// not a key in hex, is Missing.
KeyHolder::Lookup SecretServiceKeyHolder::AskForKey() {
    Answer answer = RunWithTimeout(
        [schema = schema_](GCancellable* cancellable) {
            GError* error = nullptr;
            gchar* secret = secret_password_lookup_sync(&schema->schema, cancellable, &error, kKeyAttribute,
                                                        schema->keyName.c_str(), nullptr);
            if (error) return FromError(error);
            // Null without an error means that the keyring holds no such item.
            Answer found{.reached = true, .found = secret != nullptr};
            if (secret) {
                found.secret = secret;
                secret_password_free(secret);
            }
            return found;
        },
        timeout_);
    if (!answer.reached) {
        Log::Info("Key store: no Secret Service (" + answer.error + "); the next place is used");
        return {.status = Lookup::Status::Unavailable};
    }
    Lookup lookup{.status = Lookup::Status::Missing};
    if (answer.found && FromHex(answer.secret, lookup.key)) {
        lookup.status = Lookup::Status::Found;
    } else if (answer.found) {
        Log::Warning("Key store: the Secret Service item does not hold a key; not used");
    }
    // Overwrites this copy of the hex text once the key is decoded.
    std::fill(answer.secret.begin(), answer.secret.end(), '\0');
    return lookup;
}

bool SecretServiceKeyHolder::Store(const Key& key) {
    // Asking Load first keeps a silent keyring from costing a second time-out here.
    if (Load().status == Lookup::Status::Unavailable) return false;
    Answer answer = RunWithTimeout(
        [schema = schema_, label = label_, secret = ToHex(key)](GCancellable* cancellable) mutable {
            GError* error = nullptr;
            const gboolean stored = secret_password_store_sync(
                &schema->schema, SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), cancellable,
                &error, kKeyAttribute, schema->keyName.c_str(), nullptr);
            // The lambda is mutable so that it can overwrite its own copy of the hex text.
            std::fill(secret.begin(), secret.end(), '\0');
            // A refusal without an error also counts as a failure.
            if (error || !stored) return FromError(error);
            return Answer{.reached = true};
        },
        timeout_);
    if (!answer.reached) {
        Log::Warning("Key store: the Secret Service did not keep the key (" + answer.error + ")");
        // A keyring that would not take the key is not asked again this run.
        answer_ = Lookup{.status = Lookup::Status::Unavailable};
        return false;
    }
    // Later Loads return the new key without asking the keyring.
    answer_ = Lookup{.status = Lookup::Status::Found, .key = key};
    return true;
}

}  // namespace engine
