/*
 * Checks that a key can be kept in the desktop's Secret Service, and that the key store moves on
 * to a key file when that service stays silent. The first test puts a mute socket in place of the
 * session bus and follows the store through its holders. The second talks to a real keyring and
 * skips itself where none answers.
 */
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "engine/core/Log.h"
#include "engine/platform/KeyFileHolder.h"
#include "engine/platform/KeyStore.h"
#include "engine/platform/SecretServiceKeyHolder.h"
#include "support/TempDir.h"

using engine::KeyHolder;
using namespace std::chrono_literals;

namespace {

// A session bus that takes the connection and never answers, as a keyring blocked at its prompt would.
class SilentBus {
public:
    explicit SilentBus(const std::filesystem::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the field holds; the zeroed struct then supplies the
        // closing zero.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // Listening is enough: the kernel completes connections to a listening socket by itself,
        // up to the backlog, so a client gets through and then waits for a reply.
        const bool listening =
            ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 8) == 0;
        EXPECT_TRUE(listening);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path.string()).c_str(), 1);
    }
    ~SilentBus() { ::close(fd_); }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

private:
    int fd_;
};

TEST(SecretServiceKeyHolderTest, ASecretServiceThatDoesNotAnswerIsGivenUpAndTheKeyFileTakesTheKey) {
    testsupport::TempDir dir;
    SilentBus bus(dir / "bus");
    std::vector<std::unique_ptr<KeyHolder>> holders;
    // The store tries its holders in this order, so the silent service comes first. The 200 ms is
    // how long it may hold up the test.
    holders.push_back(std::make_unique<engine::SecretServiceKeyHolder>("quilby-test", "silent", 200ms));
    holders.push_back(std::make_unique<engine::KeyFileHolder>(dir / "key"));
    engine::KeyStore store(std::move(holders));

    engine::LogCapture log;
    const auto sealing = store.KeyForSealing([] { return KeyHolder::Key{1, 2, 3}; });
    ASSERT_TRUE(sealing);
    EXPECT_EQ(sealing->holder, "key-file");
    EXPECT_EQ(sealing->key, (KeyHolder::Key{1, 2, 3}));
    EXPECT_TRUE(log.Contains("no Secret Service (no answer within 200 ms)"));

    // Drops the first attempt's message, so the last check sees only what KeyOf logs.
    log.Clear();
    EXPECT_EQ(store.KeyOf("secret-service"), std::nullopt);
    EXPECT_EQ(store.KeyOf("key-file"), sealing->key);
    EXPECT_FALSE(log.Contains("no Secret Service")) << "a keyring that did not answer is not asked again";
}

// Needs a Secret Service on the session bus (a desktop's keyring); none runs on a machine without one.
TEST(SecretServiceKeyHolderTest, AKeyStoredInTheSecretServiceReadsBackInTheNextRun) {
    // A random name keeps keys left by other runs out of the way; the check for Missing below
    // depends on it.
    const std::string keyName = "test-" + std::to_string(std::random_device()());
    engine::SecretServiceKeyHolder first("quilby-test", keyName, 2000ms);
    const auto lookup = first.Load();
    if (lookup.status == KeyHolder::Lookup::Status::Unavailable)
        GTEST_SKIP() << "no Secret Service answers on this session bus";
    EXPECT_EQ(lookup.status, KeyHolder::Lookup::Status::Missing);
    const KeyHolder::Key key{9, 8, 7, 6};
    ASSERT_TRUE(first.Store(key));

    // A second holder stands in for the next run: it has nothing from the first in memory and must
    // get the key from the service.
    engine::SecretServiceKeyHolder next("quilby-test", keyName, 2000ms);
    const auto found = next.Load();
    EXPECT_EQ(found.status, KeyHolder::Lookup::Status::Found);
    EXPECT_EQ(found.key, key);

    // Removes the test's key from the user's keyring. libsecret compares the schema name as well
    // as the attribute, so both have to equal those the key was stored under. Zeroing the struct
    // also ends the attribute list after its one entry.
    SecretSchema schema{};
    schema.name = "quilby-test.Key";
    schema.attributes[0].name = "key";
    schema.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    secret_password_clear_sync(&schema, nullptr, nullptr, "key", keyName.c_str(), nullptr);
}

}  // namespace
