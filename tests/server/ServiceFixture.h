/*
 * Starts a service process for a test and talks to it over HTTP the way a launcher would. A test
 * registers a user, which reads the login code from the mail files under the data directory, and
 * receives a Session whose headers go with later uploads. Packages are built as zip files in the
 * same temporary directory that holds the service's data, then sent as bytes. The free functions
 * turn a missing or malformed answer into a plain value, so a test can state its expectation
 * without first checking the connection.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <set>

#include "animations/AnimatedImage.h"
#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "channels/ZipPackage.h"
#include "support/ServiceProcess.h"
#include "support/TempDir.h"
#include "support/ZipFiles.h"

namespace servicetest {

using quilby::CHANNELTYPE;

// A user the service knows, logged in: the identity headers of every authenticated request.
struct Session {
    std::string name;
    std::string userId;
    // Stays empty until the mailed code has been exchanged for it in Register.
    std::string token;

    httplib::Headers Headers() const { return {{"UserId", userId}, {"UserAuth", token}}; }
};

// Gives null when no answer came and a discarded value when the text is no JSON. Calling value()
// on either throws, since it needs an object.
inline nlohmann::json Body(const httplib::Result& result) {
    if (!result) return nullptr;
    return nlohmann::json::parse(result->body, nullptr, false);
}

// 0 is no HTTP status, so a request without an answer fails a comparison with 200 instead of
// dereferencing an empty result.
inline int Status(const httplib::Result& result) {
    return result ? result->status : 0;
}

// A package the launcher would save: "animation.json" naming its media, and the media.
struct PackageRecipe {
    CHANNELTYPE type = CHANNELTYPE::ICON;
    std::string name = "Cat";
    bool video = false;
    // When false, the document still names its picture or clip but the zip lacks it.
    bool withMedia = true;
    std::vector<testsupport::ZipFiles::Entry> extra;
};

// Builds the document with one layer, zips it and reads the file back. The default recipe gives
// "animation.json" and "picture.png"; video swaps the picture for "clip.mp4", and extra entries
// come last.
inline std::string PackageBytes(const testsupport::TempDir& dir, const PackageRecipe& recipe) {
    quilby::ChannelAnimation document(recipe.type);
    document.name = recipe.name;
    auto layer = std::make_unique<quilby::AnimatedImage>();
    if (recipe.video) {
        layer->isVideo = true;
        // The media entry added below carries the last part of this path as its name, so the two
        // must be changed together.
        layer->videoPath = "/made/clip.mp4";
    } else {
        layer->imageName = "picture.png";
    }
    document.AddImage(std::move(layer));
    std::vector<testsupport::ZipFiles::Entry> entries = {
        {"animation.json", *quilby::SerializeChannelAnimation(document)}};
    if (recipe.withMedia) entries.push_back({recipe.video ? "clip.mp4" : "picture.png", "media bytes"});
    entries.insert(entries.end(), recipe.extra.begin(), recipe.extra.end());
    // Each call uses the same path. Returning the bytes and not the path keeps an earlier package
    // unchanged when another is built.
    const auto path = dir / "package-build.zip";
    testsupport::ZipFiles::Write(path, entries);
    return testsupport::ZipFiles::ReadBytes(path);
}

// Bytes that deflate cannot shrink, for a package that must stay large once zipped.
inline std::string NoiseBytes(std::size_t size) {
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

// The eight signature bytes of a PNG followed by plain text: it begins like an image but holds no
// picture.
inline const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "thumbnail";

// The service started for one test, with helpers for the account flow and uploads.
class ServiceFixture : public ::testing::Test {
protected:
    explicit ServiceFixture(std::vector<std::string> extra = {})
        : service_(dir_ / "data", std::move(extra)), client_(service_.Client()) {}

    std::filesystem::path Data() const { return dir_ / "data"; }

    std::set<std::filesystem::path> Mails() const {
        std::set<std::filesystem::path> mails;
        // Iterating a directory that does not exist would throw, and a test may ask before any
        // mail was written.
        if (!std::filesystem::exists(Data() / "outbox")) return mails;
        for (const auto& entry : std::filesystem::directory_iterator(Data() / "outbox")) {
            if (entry.path().extension() == ".eml") mails.insert(entry.path());
        }
        return mails;
    }

    // The code of the one mail that arrived since before was taken.
    std::string NewCode(const std::set<std::filesystem::path>& before) const {
        // Goes through the mails in path order and returns the first new one's six digits, or an
        // empty string when none matches.
        for (const auto& mail : Mails()) {
            if (before.contains(mail)) continue;
            std::ifstream in(mail);
            std::ostringstream text;
            text << in.rdbuf();
            std::smatch match;
            // The match keeps iterators into the searched string, so the text needs a variable
            // that outlives the search.
            const std::string message = text.str();
            if (std::regex_search(message, match, std::regex("code is ([0-9]{6})"))) return match[1];
        }
        return "";
    }

    httplib::Result PostJson(const std::string& path, const nlohmann::json& body,
                             const httplib::Headers& headers = {}) {
        return client_.Post(path.c_str(), headers, body.dump(2), "application/json");
    }

    Session Register(const std::string& name) {
        // Must be taken before the account is created, because the mail with the code follows from
        // that request.
        const auto before = Mails();
        const auto created =
            PostJson("/users/create", {{"username", name}, {"email", name + "@example.com"}});
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_EQ(Status(created), 200) << (created ? created->body : "");
        Session session{name, Body(created).value("userId", ""), ""};
        const auto auth = PostJson("/users/auth/" + session.userId, {{"emailCode", NewCode(before)}});
        EXPECT_EQ(Status(auth), 200);
        session.token = Body(auth).value("auth", "");
        return session;
    }

    // Runs the service binary a second time, as a command on the running service's data directory.
    // Name and rank must be single shell words. A failed ASSERT leaves this helper, not the
    // calling test.
    void SetRank(const Session& session, const std::string& rank) {
        const std::string command = std::string(QUILBY_SERVICE_BINARY) + " --data-dir " + Data().string() +
                                    " set-rank " + session.name + " " + rank + " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // An empty package leaves out both its file and its thumbnail. A non-empty updateId adds that
    // field and sends the form to the update path instead of the create path.
    httplib::Result Upload(const Session& session, const std::string& iconPackage,
                           const std::string& bannerPackage = "", const std::string& updateId = "") {
        httplib::MultipartFormDataItems form = {{"Name", "Cat", "", ""}, {"Description", "A cat", "", ""}};
        if (!updateId.empty()) form.push_back({"OnlineAnimationId", updateId, "", ""});
        if (!iconPackage.empty()) {
            form.push_back({"IconFile", iconPackage, "icon_cat.zip", "application/zip"});
            form.push_back({"IconThumbnail", kPng, "icon_cat.png", "image/png"});
        }
        if (!bannerPackage.empty()) {
            form.push_back({"BannerFile", bannerPackage, "banner_cat.zip", "application/zip"});
            form.push_back({"BannerThumbnail", kPng, "banner_cat.png", "image/png"});
        }
        return client_.Post(updateId.empty() ? "/animations/create" : "/animations/update", session.Headers(),
                            form);
    }

    std::string UploadIcon(const Session& session, const PackageRecipe& recipe = {}) {
        const auto result = Upload(session, PackageBytes(dir_, recipe));
        EXPECT_EQ(Status(result), 200) << (result ? result->body : "");
        return Body(result).value("animationId", "");
    }

    // The entry of a downloaded package.
    std::optional<std::string> DownloadedEntry(const std::string& zipBytes, const std::string& name) {
        const auto path = dir_ / "downloaded.zip";
        // The unnamed stream closes at the end of this statement, so the bytes are on disk before
        // ReadEntry opens the file.
        std::ofstream(path, std::ios::binary) << zipBytes;
        return quilby::ZipPackage::ReadEntry(path, name);
    }

    // Declaration order matters: the service needs the directory and the client needs the service.
    // Destruction runs in reverse, so the process goes before its directory.
    testsupport::TempDir dir_;
    testsupport::ServiceProcess service_;
    httplib::Client client_;
};

}  // namespace servicetest
