/*
 * Tests accounts over HTTP against a running service, and the service program's command line. The
 * account tests follow one path: a create or login request mails a code, and sending that code to
 * the user's auth address returns the token that later requests carry. The list of mails must be
 * taken before the request, since the new code is found by comparing with it. The command-line
 * tests start the program themselves and judge it by its exit status, its output and the files it
 * leaves.
 */
#include <gtest/gtest.h>

#include "server/ServiceFixture.h"

using namespace servicetest;

namespace {

class ServiceAccountTest : public ServiceFixture {};

// An expiry of 0 makes a code too old by the time it is sent back, so the test needs no waiting.
class ServiceExpiredCodeTest : public ServiceFixture {
protected:
    ServiceExpiredCodeTest() : ServiceFixture({"--code-expiry", "0"}) {}
};

// Reads in binary so that the bytes of a database file arrive unchanged; a file that cannot be
// opened gives an empty string.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ServiceAccountTest, RegisterAndLogInWithTheMailedCode) {
    auto before = Mails();
    const auto created = PostJson("/users/create", {{"username", "ann"}, {"email", "ann@example.com"}});
    ASSERT_EQ(Status(created), 200);
    const std::string userId = Body(created)["userId"];
    const std::string code = NewCode(before);
    ASSERT_EQ(code.size(), 6u);
    // Picks a code sure to differ from the mailed one, even when that happens to be 000000.
    const std::string wrong = code == "000000" ? "000001" : "000000";

    // A single wrong code leaves the log-in pending: the right one is still accepted on the next
    // line.
    EXPECT_EQ(Status(PostJson("/users/auth/" + userId, {{"emailCode", wrong}})), 401);
    const auto auth = PostJson("/users/auth/" + userId, {{"emailCode", code}});
    ASSERT_EQ(Status(auth), 200);
    const std::string token = Body(auth)["auth"];
    EXPECT_EQ(token.size(), 64u) << "32 random bytes";
    // A code works once, since success ends the pending log-in and the same request then finds
    // nothing.
    EXPECT_EQ(Status(PostJson("/users/auth/" + userId, {{"emailCode", code}})), 404) << "no pending log-in";

    const Session ann{"ann", userId, token};
    const auto check = client_.Get("/users/checklogin", ann.Headers());
    ASSERT_EQ(Status(check), 200);
    EXPECT_EQ(Body(check)["rank"], 0);
    EXPECT_EQ(FileText(Data() / "service.sqlite").find(token), std::string::npos)
        << "only the hash is stored";

    // The list is taken again so that NewCode finds the mail of this log-in and not the first one.
    before = Mails();
    const auto login = PostJson("/users/login", {{"email", "ann@example.com"}});
    ASSERT_EQ(Status(login), 200);
    EXPECT_EQ(Body(login)["username"], "ann");
    EXPECT_EQ(Body(login)["userId"], userId);
    const auto relogged = PostJson("/users/auth/" + userId, {{"emailCode", NewCode(before)}});
    ASSERT_EQ(Status(relogged), 200);
    // The session still carries the first token, which must stop working once the second log-in
    // succeeds.
    EXPECT_NE(Status(client_.Get("/users/checklogin", ann.Headers())), 200)
        << "a new log-in replaces the token";
    EXPECT_EQ(Status(PostJson("/users/login", {{"email", "nobody@example.com"}})), 404);
}

TEST_F(ServiceAccountTest, FiveWrongCodesLockTheLogInUntilANewOne) {
    auto before = Mails();
    const std::string userId =
        Body(PostJson("/users/create", {{"username", "bob"}, {"email", "bob@example.com"}}))["userId"];
    const std::string code = NewCode(before);
    const std::string wrong = code == "123456" ? "654321" : "123456";
    // The five failures are each answered with 401; the lock shows only on the sixth try, with
    // 429.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Status(PostJson("/users/auth/" + userId, {{"emailCode", wrong}})), 401);
    EXPECT_EQ(Status(PostJson("/users/auth/" + userId, {{"emailCode", code}})), 429)
        << "locked, the right code too";
    // A new log-in request lifts the lock along with replacing the code.
    before = Mails();
    ASSERT_EQ(Status(PostJson("/users/login", {{"email", "bob@example.com"}})), 200);
    EXPECT_EQ(Status(PostJson("/users/auth/" + userId, {{"emailCode", NewCode(before)}})), 200);
}

TEST_F(ServiceAccountTest, TakenNamesAndAddressesAndTheirLimits) {
    Register("carla");
    // The caller reads its own name back as a taken address, anything else as a taken name.
    const auto sameMail = PostJson("/users/create", {{"username", "dora"}, {"email", "carla@example.com"}});
    EXPECT_EQ(Status(sameMail), 409);
    EXPECT_EQ(Body(sameMail)["username"], "dora");
    // The name differs from the registered one only in its capital letter, so names are compared
    // without regard to case.
    const auto sameName = PostJson("/users/create", {{"username", "Carla"}, {"email", "other@example.com"}});
    EXPECT_EQ(Status(sameName), 409);
    EXPECT_NE(Body(sameName)["username"], "Carla");

    const std::string longest(16, 'n');
    const std::string domain = "@example.com";
    // The domain has 12 characters, so 308 letters before it make an address of exactly 320, the
    // longest accepted; the case with one more "m" has 321.
    const std::string longestMail = std::string(320 - domain.size(), 'm') + domain;
    struct Case {
        std::string name, email;
        int status;
    };
    // The accepted name with accents has 9 characters but 17 bytes in UTF-8, so the limit of 16
    // counts characters. The last address holds a line break, which in a mail would begin a new
    // header line.
    for (const auto& [name, email, status] : std::vector<Case>{
             {longest, longestMail, 200},
             {longest + "n", "a@example.com", 400},
             {"ünïcödé名前", "u@example.com", 200},
             {"", "e@example.com", 400},
             {"x", "m" + longestMail, 400},
             {"y", "no-at-sign", 400},
             {"z", "a@b\r\nBcc: c@d", 400},
         }) {
        EXPECT_EQ(Status(PostJson("/users/create", {{"username", name}, {"email", email}})), status) << name;
    }
}

TEST_F(ServiceExpiredCodeTest, AnExpiredCodeIs403) {
    const auto before = Mails();
    const std::string userId =
        Body(PostJson("/users/create", {{"username", "eve"}, {"email", "eve@example.com"}}))["userId"];
    // An expired code has its own answer, 403, apart from 401 for a wrong code and 404 when no
    // log-in is pending.
    EXPECT_EQ(Status(PostJson("/users/auth/" + userId, {{"emailCode", NewCode(before)}})), 403);
}

TEST(ServiceCommandLineTest, ListensAnnouncesItsPortAndStopsOnSigterm) {
    // The folder is declared before the service, so it is destroyed after it.
    testsupport::TempDir dir;
    testsupport::ServiceProcess service(dir / "data");
    // The comparison is for the whole output, so any further line would fail it.
    EXPECT_EQ(service.StandardOutput(),
              "Listening on http://127.0.0.1:" + std::to_string(service.Port()) + "\n");
    auto client = service.Client();
    // A 401 without a session shows that the announced port really answers requests.
    EXPECT_EQ(Status(client.Get("/users/checklogin")), 401);
    EXPECT_EQ(service.Stop(), 0);
}

TEST(ServiceCommandLineTest, HelpSetRankAndRefusedForms) {
    testsupport::TempDir dir;
    // Both output streams go to one file, which each run overwrites. std::system returns a wait
    // status, so the exit code must be extracted from it; -1 stands for a program that did not
    // exit normally.
    const auto run = [&](const std::string& arguments) {
        const std::string command =
            std::string(QUILBY_SERVICE_BINARY) + " " + arguments + " > " + (dir / "out").string() + " 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("--help"), 0);
    const std::string help = FileText(dir / "out");
    for (const char* form : {"--data-dir DIR", "--port", "--host", "--threads", "set-rank NAME RANK", "TLS"})
        EXPECT_NE(help.find(form), std::string::npos) << form;
    EXPECT_EQ(run("--port 1"), 2) << "no data folder";
    // Ports end at 65535, so 70000 is refused as a bad argument, with status 2.
    EXPECT_EQ(run("--data-dir " + dir.Path().string() + " --port 70000"), 2);
    // The folder has no user ann either, yet the status is 2 and not 1: an unknown rank is refused
    // before the name is looked up. Status 1 is for a well-formed command whose user does not
    // exist.
    EXPECT_EQ(run("--data-dir " + dir.Path().string() + " set-rank ann KING"), 2);
    EXPECT_EQ(run("--data-dir " + dir.Path().string() + " set-rank nobody MOD"), 1);
}

TEST(ServiceCommandLineTest, MailThroughAnSmtpServerNeedsAPrivateConfigAndFailsLoudly) {
    testsupport::TempDir dir;
    const auto config = dir / "mail.json";
    // Port 1 on loopback: nothing listens there, so the relay refuses every mail.
    std::ofstream(config) << R"({"url": "smtp://127.0.0.1:1", "username": "shop", "password": "secret",
                                 "from": "shop@example.com"})";
    // Mode 0440: the group's read permission alone is enough for the refusal.
    std::filesystem::permissions(config,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const std::string command = std::string(QUILBY_SERVICE_BINARY) + " --data-dir " +
                                (dir / "loose").string() + " --port 0 --mail-config " + config.string() +
                                " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << "a config others may read is refused";

    // Mode 0600 on the same file is accepted, so its permissions were the only reason for the
    // failure above.
    std::filesystem::permissions(config,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    testsupport::ServiceProcess service(dir / "data", {"--mail-config", config.string()});
    auto client = service.Client();
    const auto created = client.Post("/users/create", R"({"username": "ann", "email": "ann@example.com"})",
                                     "application/json");
    EXPECT_EQ(Status(created), 500) << "an unsent code is an error, not a success";
    // With an SMTP server configured, a mail that fails is not put in an outbox folder instead.
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "outbox"));
}

}  // namespace
