/*
 * Serves the animation shop: upload, search, download, likes, review and deletion. Rows live in
 * the database and files in one folder per animation, so an upload or a removal touches both.
 * Handlers for a stored animation read the caller's Identity, then fetch the row through
 * VisibleAnimation, which also answers for missing or hidden animations. Upload checks its parts
 * in scratch files, then takes a mutex for the bundle number, the served files and the row. Row
 * columns are read by position, so the SELECT text and the indexes must change together.
 */
#include "server/AnimationRoutes.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <mutex>

#include "server/Identity.h"
#include "server/Reply.h"
#include "server/SearchQuery.h"
#include "server/Secrets.h"
#include "server/UploadedPackage.h"

namespace quilby::service {
namespace {

using Row = Database::Row;

// Read by index elsewhere: 0 id, 1 name, 2 description, 3 author's name, 4 author's id, 5 created,
// 6 updated, 7 bundle, 8 downloads, 9 to 11 the icon, banner and video flags, 12 approved, 13
// likes. A new column goes at the end and moves kMatchCountColumn, which follows the last one.
constexpr const char* kRecordColumns =
    "SELECT a.id, a.name, a.description, u.name, a.author_id, a.created, a.updated, a.bundle, a.downloads,"
    " a.has_icon, a.has_banner, a.has_video, a.approved,"
    " (SELECT COUNT(*) FROM likes l WHERE l.animation_id = a.id)";
constexpr const char* kRecordTables = " FROM animations a JOIN users u ON u.id = a.author_id";
// A search's rows also carry the number of all its matches, after the record's columns.
constexpr const char* kMatchCount = ", COUNT(*) OVER ()";
constexpr std::size_t kMatchCountColumn = 14;

// Uploads of one animation must not interleave, or two updates could take one bundle number.
std::mutex uploadMutex;

std::string NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // The re-entrant form, since the server handles requests on several threads.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::int64_t NowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// These words are both the file names in the animation's folder and the kinds in the URLs;
// KindFromName must accept the same two.
std::string KindName(CHANNELTYPE type) {
    return type == CHANNELTYPE::ICON ? "icon" : "banner";
}

std::optional<CHANNELTYPE> KindFromName(const std::string& name) {
    if (name == "icon") return CHANNELTYPE::ICON;
    if (name == "banner") return CHANNELTYPE::BANNER;
    return std::nullopt;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // Read at its size in one go: packages are served on every download.
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    // A file that got shorter since its size was taken fails here, so no half-filled string is
    // returned.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
    return bytes;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // The flush comes before the test, so an error in writing out the buffer, such as a full disk,
    // is reported too.
    return static_cast<bool>(out.flush());
}

// Turns a row selected with kRecordColumns into the client's record; needsReview is the reverse of
// the approved flag. The like flag is passed in, as it depends on the asker and is not in the row.
nlohmann::json RecordJson(const Row& row, bool isLiked) {
    nlohmann::json tags = nlohmann::json::array();
    if (Database::Integer(row[11])) tags.push_back("video");
    return {{"animationId", Database::Text(row[0])},
            {"bundle", Database::Integer(row[7])},
            {"name", Database::Text(row[1])},
            {"description", Database::Text(row[2])},
            {"author", Database::Text(row[3])},
            {"authorId", Database::Text(row[4])},
            {"createdDate", Database::Text(row[5])},
            {"updatedDate", Database::Text(row[6])},
            {"downloads", Database::Integer(row[8])},
            {"hasIcon", Database::Integer(row[9]) != 0},
            {"hasBanner", Database::Integer(row[10]) != 0},
            {"isLiked", isLiked},
            {"needsReview", Database::Integer(row[12]) == 0},
            {"likes", Database::Integer(row[13])},
            {"tags", std::move(tags)}};
}

std::optional<Row> FindRecord(Database& database, const std::string& id) {
    auto rows = database.Query(std::string(kRecordColumns) + kRecordTables + " WHERE a.id = ?", {id});
    if (rows.empty()) return std::nullopt;
    return std::move(rows[0]);
}

// Approved animations are public; one waiting for review is seen only by its author and moderators.
bool MaySee(const Row& row, const std::optional<Identity>& identity) {
    if (Database::Integer(row[12]) != 0) return true;
    return identity && (identity->userId == Database::Text(row[4]) || identity->AtLeast(UserRank::MOD));
}

// The animation the route's first match names, when it exists and the asker may see it; else the answer
// is given here.
std::optional<Row> VisibleAnimation(ServiceContext& context, const httplib::Request& request,
                                    httplib::Response& response, const std::optional<Identity>& identity) {
    const std::string id = request.matches[1];
    // The id becomes a folder name later, so anything that is not an id is refused before use.
    if (!Secrets::IsId(id)) {
        Reply::Error(response, 400, "not an animation id");
        return std::nullopt;
    }
    auto row = FindRecord(context.database, id);
    // A hidden animation gets the same answer as a missing one, so the reply does not tell that it
    // exists.
    if (!row || !MaySee(*row, identity)) {
        Reply::Error(response, 404, "no such animation");
        return std::nullopt;
    }
    return row;
}

// Deletes the rows that refer to the animation, then its own row, in one transaction, and the
// folder afterwards.
void RemoveAnimation(ServiceContext& context, const std::string& id) {
    context.database.Transaction([&] {
        // Reports come first: they are found through the reviews, and once those are gone the
        // subquery would match nothing.
        context.database.Execute(
            "DELETE FROM reports WHERE review_id IN (SELECT id FROM reviews WHERE animation_id = ?)", {id});
        context.database.Execute("DELETE FROM reviews WHERE animation_id = ?", {id});
        context.database.Execute("DELETE FROM likes WHERE animation_id = ?", {id});
        context.database.Execute("DELETE FROM registered_downloads WHERE animation_id = ?", {id});
        context.database.Execute("DELETE FROM animations WHERE id = ?", {id});
    });
    std::error_code ignored;
    std::filesystem::remove_all(context.AnimationFolder(id), ignored);
}

void SendMessage(ServiceContext& context, const std::string& userId, const std::string& text) {
    context.database.Execute("INSERT INTO messages (id, user_id, text, created_order) VALUES (?, ?, ?, ?)",
                             {Secrets::NewId(), userId, text, NowMilliseconds()});
}

// One uploaded part: the package, checked, in a scratch file, and its thumbnail.
struct UploadPart {
    CHANNELTYPE type;
    std::filesystem::path scratch;
    std::string thumbnail;
    UploadedPackage package;
};

// Owns the temporary files of one request: each path handed out by Add is deleted when the object
// goes, whichever return ends the request. It must therefore live as long as the parts that name
// those files.
class ScratchFiles {
public:
    ~ScratchFiles() {
        std::error_code ignored;
        for (const auto& path : paths_) std::filesystem::remove(path, ignored);
    }
    std::filesystem::path Add(const std::filesystem::path& folder) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        // Recorded before the file is written, so a half-written file is removed too; removing a
        // path that was never created is no error.
        paths_.push_back(folder / (Secrets::NewId() + ".zip"));
        return paths_.back();
    }

private:
    std::vector<std::filesystem::path> paths_;
};

bool IsPng(const std::string& bytes) {
    // Tests the size and the eight-byte PNG signature, not the image itself.
    return bytes.size() <= AnimationRoutes::kMaxThumbnailBytes && bytes.starts_with("\x89PNG\r\n\x1a\n");
}

// The parts of the form, checked; an empty list, with the answer given, when the upload is refused.
std::vector<UploadPart> ReadParts(ServiceContext& context, const httplib::Request& request,
                                  httplib::Response& response, ScratchFiles& scratch) {
    std::vector<UploadPart> parts;
    for (const CHANNELTYPE type : {CHANNELTYPE::ICON, CHANNELTYPE::BANNER}) {
        const std::string prefix = type == CHANNELTYPE::ICON ? "Icon" : "Banner";
        if (!request.has_file(prefix + "File")) continue;
        const auto thumbnail = request.get_file_value(prefix + "Thumbnail").content;
        if (!request.has_file(prefix + "Thumbnail") || !IsPng(thumbnail)) {
            Reply::Error(response, 400,
                         std::string(prefix).append("File needs a PNG ").append(prefix).append("Thumbnail"));
            return {};
        }
        const std::string& bytes = request.get_file_value(prefix + "File").content;
        if (bytes.size() > UploadedPackage::kMaxPackageBytes) {
            Reply::Error(response, 413, prefix + "File is larger than 8,000,000 bytes");
            return {};
        }
        const auto path = scratch.Add(context.dataDir / "scratch");
        if (!WriteFile(path, bytes)) {
            Reply::Error(response, 500, "cannot store the upload");
            return {};
        }
        std::string error;
        auto package = UploadedPackage::Check(path, type, error);
        if (!package) {
            Reply::Error(response, 409, std::string(prefix).append("File: ").append(error));
            // A refusal drops the parts already accepted too; their scratch files go with the
            // caller's ScratchFiles.
            return {};
        }
        parts.push_back({type, path, thumbnail, *package});
    }
    if (parts.empty()) Reply::Error(response, 400, "an upload needs IconFile or BannerFile");
    return parts;
}

std::optional<std::string> TextField(const httplib::Request& request, const std::string& name,
                                     std::size_t maxBytes) {
    if (!request.has_file(name)) return std::nullopt;
    std::string text = request.get_file_value(name).content;
    // Too long and missing look the same to the caller. The limit counts bytes, so accented
    // letters use more of it.
    if (text.size() > maxBytes) return std::nullopt;
    return text;
}

// Writes every served package of the animation with the given bundle: the new parts from their uploads,
// the kept part restamped from what is served now.
bool WritePackages(ServiceContext& context, const std::string& id, const Identity& author, int bundle,
                   const std::vector<UploadPart>& parts) {
    const auto folder = context.AnimationFolder(id);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Both packages carry the same bundle number, hence the kept part is rewritten as well. An
    // update with just an icon, on an animation that has both, writes icon.zip and icon.png from
    // the upload and restamps banner.zip; banner.png stays.
    const OnlineInfo info{author.name, author.userId, id, bundle};
    for (const CHANNELTYPE type : {CHANNELTYPE::ICON, CHANNELTYPE::BANNER}) {
        const auto served = folder / (KindName(type) + ".zip");
        const UploadPart* part = nullptr;
        for (const auto& candidate : parts) {
            if (candidate.type == type) part = &candidate;
        }
        if (part) {
            if (!UploadedPackage::WriteServedCopy(part->scratch, served, info) ||
                !WriteFile(folder / (KindName(type) + ".png"), part->thumbnail))
                return false;
        } else if (std::filesystem::exists(served)) {
            if (!UploadedPackage::WriteServedCopy(served, served, info)) return false;
        }
    }
    return true;
}

// Creates an animation or, with update, replaces parts of one. The checks that need neither the
// lock nor the stored row come first; then the row is read under the lock, the files are written
// and the database is changed last, so a failed file write leaves the row as it was.
void Upload(ServiceContext& context, const httplib::Request& request, httplib::Response& response,
            bool update) {
    const auto identity = Identity::FromRequest(context.database, request);
    if (!identity) return Reply::Error(response, 401, "not logged in");
    if (!request.is_multipart_form_data())
        return Reply::Error(response, 400, "an upload is a multipart form");
    const auto name = TextField(request, "Name", AnimationRoutes::kMaxTitleBytes);
    const auto description = TextField(request, "Description", AnimationRoutes::kMaxDescriptionBytes);
    if (!name || name->empty() || !description)
        return Reply::Error(response, 400, "Name and Description are required");
    std::string id;
    std::optional<Row> existing;
    if (update) {
        id = TextField(request, "OnlineAnimationId", 64).value_or("");
        if (!Secrets::IsId(id)) return Reply::Error(response, 400, "OnlineAnimationId is required");
    }
    ScratchFiles scratch;
    // Done before the lock, so that checking large packages does not hold up other uploads.
    const auto parts = ReadParts(context, request, response, scratch);
    if (parts.empty()) return;
    // One mutex serves all animations; it is held to the end of the function, over reading the
    // row, writing the files and storing the new bundle.
    std::lock_guard lock(uploadMutex);
    if (update) {
        // Read under the lock: a row read earlier could hold a bundle that another upload has
        // since raised.
        existing = FindRecord(context.database, id);
        if (!existing) return Reply::Error(response, 404, "no such animation");
        if (Database::Text((*existing)[4]) != identity->userId)
            return Reply::Error(response, 403, "only its author may update an animation");
    } else {
        id = Secrets::NewId();
    }
    // Bundles start at 1 and rise by one per update: a stored 3 becomes 4.
    const int bundle = existing ? static_cast<int>(Database::Integer((*existing)[7])) + 1 : 1;
    if (!WritePackages(context, id, *identity, bundle, parts)) {
        // A failed create has no row yet, so just its new folder is left to remove; a failed
        // update must keep the animation.
        if (!update) RemoveAnimation(context, id);
        return Reply::Error(response, 500, "cannot store the animation");
    }
    // Starts from the stored flags, as a part that was not sent stays: a banner sent for an
    // icon-only animation gives both.
    bool hasIcon = existing && Database::Integer((*existing)[9]);
    bool hasBanner = existing && Database::Integer((*existing)[10]);
    bool isStatic = true;
    bool hasVideo = false;
    for (const auto& part : parts) {
        (part.type == CHANNELTYPE::ICON ? hasIcon : hasBanner) = true;
    }
    // The filters describe every stored part, the kept one included: its flags are read back from it.
    for (const CHANNELTYPE type : {CHANNELTYPE::ICON, CHANNELTYPE::BANNER}) {
        const auto served = context.AnimationFolder(id) / (KindName(type) + ".zip");
        std::string ignored;
        // isStatic holds when each part read here is static, hasVideo when one has a video: a
        // static icon beside a non-static banner with a video gives false and true. A part that
        // fails the check changes neither flag.
        if (const auto package = std::filesystem::exists(served)
                                     ? UploadedPackage::Check(served, type, ignored)
                                     : std::nullopt) {
            isStatic = isStatic && package->isStatic;
            hasVideo = hasVideo || package->hasVideo;
        }
    }
    // Decided anew on each upload: an update by an author below VERIFIED sets an approved
    // animation back to waiting, which takes it out of the public search.
    const std::int64_t approved = identity->AtLeast(UserRank::VERIFIED) ? 1 : 0;
    const std::string now = NowText();
    if (update) {
        context.database.Execute(
            "UPDATE animations SET name = ?, description = ?, updated = ?, bundle = ?, approved = ?, "
            "has_icon = ?,"
            " has_banner = ?, is_static = ?, has_video = ? WHERE id = ?",
            {*name, *description, now, std::int64_t{bundle}, approved, std::int64_t{hasIcon},
             std::int64_t{hasBanner}, std::int64_t{isStatic}, std::int64_t{hasVideo}, id});
    } else {
        // created_order keeps the milliseconds that the text dates lack, and the search sorts by
        // it. The bundle is the literal 1, matching the value computed above.
        context.database.Execute(
            "INSERT INTO animations (id, author_id, name, description, created, updated, created_order, "
            "bundle,"
            " approved, has_icon, has_banner, is_static, has_video) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, "
            "?, ?)",
            {id, identity->userId, *name, *description, now, now, NowMilliseconds(), approved,
             std::int64_t{hasIcon}, std::int64_t{hasBanner}, std::int64_t{isStatic}, std::int64_t{hasVideo}});
    }
    Reply::Json(response, {{"animationId", id}, {"bundle", bundle}, {"needsReview", approved == 0}});
}

// Status 1 adds no condition, 2 asks for column = 1 and other values for column = 0. The column's
// name goes into the SQL text as it stands, so pass only fixed names; the value is bound.
void AddFilter(std::string& where, std::vector<Database::Value>& parameters, const std::string& column,
               int status) {
    if (status == 1) return;
    where += " AND " + column + " = ?";
    parameters.emplace_back(std::int64_t{status == 2 ? 1 : 0});
}

// Makes a search text literal for LIKE: "50%_a" becomes "50\%\_a". It depends on the ESCAPE clause
// in Search naming the backslash, which is why a backslash in the text is escaped as well.
std::string EscapeLike(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Builds the WHERE clause from one of three cases, in this order: an author's id, the review
// queue, the public shop. The first that applies wins, so with an author's id the search text,
// favourites and filters are ignored; sort and page apply to all three.
void Search(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    std::string error;
    const auto query = SearchQuery::FromTarget(request.target, error);
    if (!query) return Reply::Error(response, 400, error);
    const auto identity = Identity::FromRequest(context.database, request);
    // True for each row, so that later conditions can simply begin with AND. Each ? added needs
    // its value added in the same order, as parameters are matched by position.
    std::string where = " WHERE 1 = 1";
    std::vector<Database::Value> parameters;
    if (!query->authorId.empty()) {
        // Authors see their own waiting animations in this list, and moderators see those of any
        // author.
        const bool seesPending =
            identity && (identity->userId == query->authorId || identity->AtLeast(UserRank::MOD));
        where += " AND a.author_id = ?";
        parameters.emplace_back(query->authorId);
        if (!seesPending) where += " AND a.approved = 1";
    } else if (query->needsReview) {
        if (!identity || !identity->AtLeast(UserRank::MOD))
            return Reply::Error(response, 403, "the review queue is for moderators");
        where += " AND a.approved = 0";
    } else {
        where += " AND a.approved = 1";
        if (!query->search.empty()) {
            where += " AND (a.name LIKE ? ESCAPE '\\' OR a.description LIKE ? ESCAPE '\\')";
            parameters.emplace_back("%" + EscapeLike(query->search) + "%");
            parameters.emplace_back("%" + EscapeLike(query->search) + "%");
        }
        if (!query->author.empty()) {
            where += " AND u.name = ? COLLATE NOCASE";
            // The whole name must match, without regard to ASCII case.
            parameters.emplace_back(query->author);
        }
        if (query->onlyFavorites) {
            if (!identity) return Reply::Error(response, 401, "favourites need a log-in");
            where += " AND EXISTS (SELECT 1 FROM likes f WHERE f.animation_id = a.id AND f.user_id = ?)";
            parameters.emplace_back(identity->userId);
        }
        for (const auto& [filter, status] : query->filters) {
            // A name other than the first two selects a.has_video, so a new filter needs its own
            // case here.
            const std::string column = filter == "staticFilter" ? "a.is_static"
                                       : filter == "iconFilter" ? "a.has_icon"
                                                                : "a.has_video";
            AddFilter(where, parameters, column, status);
        }
    }
    // Equal downloads or the same millisecond fall back on the later keys; rowid is unique, so the
    // order is fixed and, while the data stays the same, no animation shows on two pages or on
    // none.
    const std::string order = query->sort == "newest" ? " ORDER BY a.created_order DESC, a.rowid DESC"
                              : query->sort == "oldest"
                                  ? " ORDER BY a.created_order ASC, a.rowid ASC"
                                  : " ORDER BY a.downloads DESC, a.created_order DESC, a.rowid DESC";
    // One statement gives the page and, on each of its rows, the number of all matches: a page past the
    // end has no rows, and then nothing matches either.
    parameters.emplace_back(std::int64_t{AnimationRoutes::kPageSize});
    // Pages count from 1: page 3 skips 2 * kPageSize rows. The two paging values come last because
    // LIMIT and OFFSET end the statement.
    parameters.emplace_back(std::int64_t{query->page - 1} * AnimationRoutes::kPageSize);
    const auto rows = context.database.Query(
        std::string(kRecordColumns) + kMatchCount + kRecordTables + where + order + " LIMIT ? OFFSET ?",
        parameters);
    if (rows.empty()) return Reply::Error(response, 404, "nothing matches");
    const std::int64_t total = Database::Integer(rows[0][kMatchCountColumn]);
    // Rounds up: with 10 to a page, 21 matches would give (21 + 9) / 10 = 3 pages.
    const std::int64_t pages = (total + AnimationRoutes::kPageSize - 1) / AnimationRoutes::kPageSize;
    nlohmann::json animations = nlohmann::json::array();
    // Likes are not looked up for a list, so isLiked is false here; GetAnimation looks it up for
    // the asker.
    for (const auto& row : rows) animations.push_back(RecordJson(row, false));
    Reply::Json(response, {{"pages", pages}, {"animations", std::move(animations)}});
}

bool Likes(ServiceContext& context, const std::optional<Identity>& identity, const std::string& id) {
    return identity &&
           !context.database
                .Query("SELECT 1 FROM likes WHERE user_id = ? AND animation_id = ?", {identity->userId, id})
                .empty();
}

void GetAnimation(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto identity = Identity::FromRequest(context.database, request);
    const auto row = VisibleAnimation(context, request, response, identity);
    if (row) Reply::Json(response, RecordJson(*row, Likes(context, identity, request.matches[1])));
}

void SendStored(ServiceContext& context, const httplib::Request& request, httplib::Response& response,
                const char* extension, const char* contentType) {
    const auto identity = Identity::FromRequest(context.database, request);
    if (!VisibleAnimation(context, request, response, identity)) return;
    const auto kind = KindFromName(request.matches[2]);
    if (!kind) return Reply::Error(response, 400, "the kind is icon or banner");
    const auto bytes = ReadFile(context.AnimationFolder(request.matches[1]) / (KindName(*kind) + extension));
    if (!bytes) return Reply::Error(response, 404, "this animation has no " + KindName(*kind));
    response.status = 200;
    response.set_content(*bytes, contentType);
}

void CountDownload(ServiceContext& context, const httplib::Request& request, httplib::Response& response,
                   bool registered) {
    const auto identity = Identity::FromRequest(context.database, request);
    if (registered && !identity) return Reply::Error(response, 401, "not logged in");
    const auto row = VisibleAnimation(context, request, response, identity);
    if (!row) return;
    const std::string id = request.matches[1];
    context.database.Transaction([&] {
        // A registered user counts once per animation: the insert changes no row when the pair is
        // there already, which relies on a unique key over both columns. Anonymous downloads count
        // each time. The transaction keeps the insert and the counter together.
        const bool counts =
            !registered || context.database.Execute(
                               "INSERT OR IGNORE INTO registered_downloads (user_id, animation_id)"
                               " VALUES (?, ?)",
                               {identity->userId, id}) > 0;
        if (counts)
            context.database.Execute("UPDATE animations SET downloads = downloads + 1 WHERE id = ?", {id});
    });
    Reply::Json(response, nlohmann::json::object());
}

void Like(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto identity = Identity::FromRequest(context.database, request);
    if (!identity) return Reply::Error(response, 401, "not logged in");
    if (!VisibleAnimation(context, request, response, identity)) return;
    const std::string target = request.matches[2];
    if (target != "0" && target != "1") return Reply::Error(response, 400, "the target is 0 or 1");
    // The target is the wanted state, not a toggle, so a repeated request changes nothing. Both
    // statements take the user and then the animation, so they share the parameters.
    const std::string sql = target == "1"
                                ? "INSERT OR IGNORE INTO likes (user_id, animation_id) VALUES (?, ?)"
                                : "DELETE FROM likes WHERE user_id = ? AND animation_id = ?";
    context.database.Execute(sql, {identity->userId, std::string(request.matches[1])});
    Reply::Json(response, nlohmann::json::object());
}

void Review(ServiceContext& context, const httplib::Request& request, httplib::Response& response,
            bool approve) {
    const auto identity = Identity::FromRequest(context.database, request);
    if (!identity) return Reply::Error(response, 401, "not logged in");
    if (!identity->AtLeast(UserRank::MOD)) return Reply::Error(response, 403, "moderators only");
    const auto row = VisibleAnimation(context, request, response, identity);
    if (!row) return;
    // Stops a second decision on one animation: after an approval the next moderator gets 409,
    // after a rejection 404 from VisibleAnimation.
    if (Database::Integer((*row)[12]) != 0)
        return Reply::Error(response, 409, "the animation is not waiting for review");
    const std::string id = request.matches[1];
    const std::string author = Database::Text((*row)[4]);
    const std::string title = Database::Text((*row)[1]);
    if (approve) {
        context.database.Execute("UPDATE animations SET approved = 1 WHERE id = ?", {id});
        SendMessage(context, author, "Your animation \"" + title + "\" was approved and is now in the shop.");
    } else {
        // A rejection deletes the animation with its files; the message can still name it, as the
        // title was read before.
        RemoveAnimation(context, id);
        SendMessage(context, author, "Your animation \"" + title + "\" was not approved by the moderators.");
    }
    Reply::Json(response, nlohmann::json::object());
}

void Delete(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto identity = Identity::FromRequest(context.database, request);
    if (!identity) return Reply::Error(response, 401, "not logged in");
    const auto row = VisibleAnimation(context, request, response, identity);
    if (!row) return;
    // Moderators can see a waiting animation but not delete it here; that takes the author or an
    // administrator.
    if (Database::Text((*row)[4]) != identity->userId && !identity->AtLeast(UserRank::ADMIN))
        return Reply::Error(response, 403, "only its author or an administrator may delete an animation");
    RemoveAnimation(context, request.matches[1]);
    Reply::Json(response, nlohmann::json::object());
}

}  // namespace

// Maps the URLs to the handlers. The bracketed groups arrive as matches[1], the animation id, and
// matches[2], the kind or the like target, so their order is fixed. Handlers that serve two routes
// get a fixed argument: update, registered, approve, or the extension and content type. The
// lambdas refer to context, which must outlive the server's handling of requests.
void AnimationRoutes::Add(httplib::Server& server, ServiceContext& context) {
    server.Post("/animations/create",
                [&](const auto& request, auto& response) { Upload(context, request, response, false); });
    server.Post("/animations/update",
                [&](const auto& request, auto& response) { Upload(context, request, response, true); });
    server.Get("/animations/search/.*",
               [&](const auto& request, auto& response) { Search(context, request, response); });
    server.Get("/animations/get/([^/]+)",
               [&](const auto& request, auto& response) { GetAnimation(context, request, response); });
    server.Get("/animations/download/([^/]+)/([^/]+)", [&](const auto& request, auto& response) {
        SendStored(context, request, response, ".zip", "application/zip");
    });
    server.Get("/animations/thumbnail/([^/]+)/([^/]+)", [&](const auto& request, auto& response) {
        SendStored(context, request, response, ".png", "image/png");
    });
    server.Post("/animations/increasedownload/anon/([^/]+)", [&](const auto& request, auto& response) {
        CountDownload(context, request, response, false);
    });
    server.Post("/animations/increasedownload/registered/([^/]+)", [&](const auto& request, auto& response) {
        CountDownload(context, request, response, true);
    });
    server.Post("/animations/likes/([^/]+)/([^/]+)",
                [&](const auto& request, auto& response) { Like(context, request, response); });
    server.Post("/animations/approve/([^/]+)",
                [&](const auto& request, auto& response) { Review(context, request, response, true); });
    server.Post("/animations/reject/([^/]+)",
                [&](const auto& request, auto& response) { Review(context, request, response, false); });
    server.Delete("/animations/delete/([^/]+)",
                  [&](const auto& request, auto& response) { Delete(context, request, response); });
}

}  // namespace quilby::service
