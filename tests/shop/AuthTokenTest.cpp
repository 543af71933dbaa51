/*
 * Exercises the stored log-in token end to end, through a real preferences file and real key files
 * in a temporary folder. The fixture opens the preferences and installs a key store whose one
 * holder is the test's key file; both are shared by the whole process, so its destructor undoes
 * them. A test acts out a restart by installing a new key store over the same key file, then
 * checks what Load returns and what was left in the preferences, in the key file's permissions and
 * in the log.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/platform/KeyFileHolder.h"
#include "engine/platform/KeyStore.h"
#include "shop/AuthToken.h"
#include "support/TempDir.h"

using engine::Prefs;
using quilby::AuthToken;
namespace fs = std::filesystem;

namespace {

const std::string kToken = "5b2f0c9e8d7a6b5c4d3e2f1a0b9c8d7e6f5a4b3c2d1e0f9a8b7c6d5e4f3a2b1c";
const std::string kNextToken = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";

// The mask strips the file type: a private regular file has st_mode 0100600, and 0100600 & 07777
// is 0600. A missing file gives 0, so comparing with 0600 also checks that the file exists.
unsigned Mode(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::string PrefsFile(const testsupport::TempDir& dir) {
    return engine::ReadWholeFile(dir / "prefs.json").value_or("");
}

// The stored "UserAuth" text as the preferences file holds it.
std::string StoredInFile(const testsupport::TempDir& dir) {
    // With exceptions off, text that is no JSON gives a discarded value, which is not an object.
    // The check must come first, because value() with a pointer throws on anything but an object;
    // a missing entry gives the empty default.
    const auto prefs = nlohmann::json::parse(PrefsFile(dir), nullptr, false);
    return prefs.is_object() ? prefs.value("/UserAuth/string"_json_pointer, "") : "";
}

class AuthTokenTest : public ::testing::Test {
protected:
    AuthTokenTest() {
        Prefs::Open(dir / "prefs.json");
        UseKeyFile();
    }
    ~AuthTokenTest() override {
        // Null drops the test's key store and puts the platform's own back, so no later test works
        // on this test's key file.
        AuthToken::UseKeyStore(nullptr);
        Prefs::Close();
    }

    // A fresh key store on the test's key file, as a new run would make.
    void UseKeyFile() {
        // Filled with push_back because an initializer list would have to copy the unique_ptr,
        // which cannot be copied.
        std::vector<std::unique_ptr<engine::KeyHolder>> holders;
        holders.push_back(std::make_unique<engine::KeyFileHolder>(keyFile));
        AuthToken::UseKeyStore(std::make_unique<engine::KeyStore>(std::move(holders)));
    }

    testsupport::TempDir dir;
    // Declared after dir, which its initializer uses. The fixture makes none of these folders
    // itself, so the modes checked later are those the code under test gave them.
    const fs::path keyFile = dir / "config" / "quilby" / "auth-token.key";
};

TEST_F(AuthTokenTest, AStoredTokenReadsBackAfterARestartAndIsNeverInThePreferencesOrTheLog) {
    engine::LogCapture log;
    EXPECT_EQ(AuthToken::Load(), "") << "nothing stored: logged out";
    ASSERT_TRUE(AuthToken::Store(kToken));
    EXPECT_EQ(AuthToken::Load(), kToken);

    // Reopening makes the preferences come from disk, and the new key store has to read the key
    // from its file instead of memory.
    Prefs::Close();
    Prefs::Open(dir / "prefs.json");
    UseKeyFile();
    EXPECT_EQ(AuthToken::Load(), kToken) << "the sealed token and its key survive a restart";

    const std::string prefs = PrefsFile(dir);
    // rfind from position 0 can match only at the start, so a result of 0 means the stored text
    // begins with its holder's name and a colon.
    EXPECT_EQ(StoredInFile(dir).rfind("key-file:", 0), 0u) << prefs;
    EXPECT_EQ(prefs.find(kToken), std::string::npos) << prefs;
    EXPECT_EQ(Mode(keyFile), 0600u);
    EXPECT_EQ(Mode(keyFile.parent_path()), 0700u);
    EXPECT_EQ(engine::ReadWholeFile(keyFile)->size(), engine::KeyHolder::kKeySize);

    ASSERT_TRUE(AuthToken::Store(kNextToken));
    EXPECT_EQ(AuthToken::Load(), kNextToken) << "a new log-in replaces the token, under the same key";
    AuthToken::Clear();
    EXPECT_EQ(AuthToken::Load(), "");
    EXPECT_EQ(PrefsFile(dir).find("UserAuth"), std::string::npos);
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find(kToken), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(kNextToken), std::string::npos) << line.text;
    }
    // Loading with nothing stored, before the first Store or after Clear, is an ordinary
    // logged-out state and must not warn.
    EXPECT_FALSE(log.Contains("cannot be decrypted"));
}

TEST_F(AuthTokenTest, ATokenThatCannotBeOpenedReadsAsLoggedOutWithAWarningAndANewLogInStillWorks) {
    struct Case {
        const char* fault;
        std::function<void(const fs::path& keyFile)> make;
    };
    const auto stored = [] { return Prefs::GetString("UserAuth"); };
    const auto store = [](const std::string& value) { Prefs::SetString("UserAuth", value); };
    // The first four cases damage the key file; the others rewrite the stored text through the
    // preferences and ignore the path.
    const Case cases[] = {
        {"another key in the key file",
         [](const fs::path& file) { std::ofstream(file, std::ios::binary) << std::string(32, 'k'); }},
        {"the key file lost", [](const fs::path& file) { fs::remove(file); }},
        {"a key file others may read", [](const fs::path& file) { ::chmod(file.c_str(), 0644); }},
        {"a key file of the wrong size",
         [](const fs::path& file) { std::ofstream(file, std::ios::app) << "x"; }},
        {"a changed character in the sealed token",
         [&](const fs::path&) {
             // "key-file:" takes indexes 0 to 8, so index 20 falls inside the sealed part.
             // Choosing between A and B makes sure the character really changes.
             std::string value = stored();
             value[20] = value[20] == 'A' ? 'B' : 'A';
             store(value);
         }},
        {"a holder this key store does not have",
         [&](const fs::path&) { store("elsewhere" + stored().substr(stored().find(':'))); }},
        {"a sealed token cut short", [&](const fs::path&) { store("key-file:AAAA"); }},
        {"a token in the clear", [&](const fs::path&) { store(kToken); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.fault);
        ASSERT_TRUE(AuthToken::Store(kToken));
        test.make(keyFile);
        // The new key store comes after the fault, so that Load meets the damaged file and not a
        // key remembered from Store.
        UseKeyFile();
        engine::LogCapture log;
        EXPECT_EQ(AuthToken::Load(), "");
        EXPECT_TRUE(log.Contains("The stored log-in token cannot be decrypted; logged out"));
        for (const auto& line : log.Lines())
            EXPECT_EQ(line.text.find(kToken), std::string::npos) << line.text;

        ASSERT_TRUE(AuthToken::Store(kNextToken));
        EXPECT_EQ(AuthToken::Load(), kNextToken);
        EXPECT_EQ(Mode(keyFile), 0600u) << "a damaged or exposed key file is replaced by a private one";
        // The next case starts without a key file, so no damage carries over.
        fs::remove(keyFile);
    }
}

TEST_F(AuthTokenTest, WithNoPlaceToKeepAKeyNothingIsStoredAndAnEarlierTokenGoes) {
    ASSERT_TRUE(AuthToken::Store(kToken));
    // A regular file stands where a folder is needed, so the key's path cannot be created, even by
    // a user whom permission bits would not stop.
    std::ofstream(dir / "file") << "not a folder";
    std::vector<std::unique_ptr<engine::KeyHolder>> holders;
    holders.push_back(std::make_unique<engine::KeyFileHolder>(dir / "file" / "quilby" / "auth-token.key"));
    AuthToken::UseKeyStore(std::make_unique<engine::KeyStore>(std::move(holders)));

    engine::LogCapture log;
    EXPECT_FALSE(AuthToken::Store(kNextToken));
    EXPECT_TRUE(log.Contains("The log-in token cannot be kept"));
    // The failed Store also removes the token stored at the start; this looks at the open
    // preferences, the next line at the file on disk.
    EXPECT_FALSE(Prefs::HasKey("UserAuth"));
    EXPECT_EQ(PrefsFile(dir).find("UserAuth"), std::string::npos);
}

// The platform's own key store, with no session bus to find a Secret Service on: the key goes to a file
// in the configuration folder that XDG_CONFIG_HOME names.
TEST_F(AuthTokenTest, WithoutASecretServiceThePlatformKeepsTheKeyInTheUsersConfigurationFolder) {
    ::setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("DISPLAY");
    // Replaces the fixture's key store only after the environment is set, so the platform's store
    // finds the changed variables whenever it reads them.
    AuthToken::UseKeyStore(nullptr);

    ASSERT_TRUE(AuthToken::Store(kToken));
    EXPECT_EQ(AuthToken::Load(), kToken);
    EXPECT_EQ(Mode(dir / "xdg" / "quilby" / "auth-token.key"), 0600u);
    EXPECT_EQ(StoredInFile(dir).rfind("key-file:", 0), 0u) << PrefsFile(dir);
}

}  // namespace
