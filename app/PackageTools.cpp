/*
 * Carries out the two package commands, which turn a folder into an animation package and describe
 * an existing one. Run checks the operands and hands over to Pack or Inspect. Both read the
 * document with the launcher's own reader and share the helpers that say which entry serves which
 * purpose. Pack makes all its checks before it writes, and Inspect gathers its findings before it
 * prints, then lists them as problems. Refusals go to the error stream and give 1; for Inspect, 2
 * means that the package was read but has problems.
 */
#include "app/PackageTools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "animations/TweenAnimation.h"
#include "app/MediaCheck.h"
#include "app/ReportText.h"
#include "app/TimelineCheck.h"
#include "channels/ZipPackage.h"
#include "channels/ZipReader.h"
#include "engine/core/FileContents.h"
#include "engine/tween/Ease.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDocumentEntry = "animation.json";
constexpr const char* kOnlineInfoEntry = "onlineinfo.json";
// The loader tries the sound's extensions in this order and plays the first it finds.
constexpr std::array<const char*, 4> kSoundEntries{"audio.wav", "audio.bin", "audio.mp3", "audio.ogg"};

using Names = std::set<std::string>;
// What the launcher does with each entry the document uses, by entry name.
using EntryRoles = std::map<std::string, std::string>;

// Returns the failure code so that a caller can print and leave in one statement. The checks that
// report several faults ignore the result and go on.
int Refuse(std::ostream& err, std::string_view command, const std::string& reason) {
    err << "quilby " << command << ": " << reason << '\n';
    return 1;
}

std::string Quoted(const std::string& text) {
    return '"' + text + '"';
}

std::string Colour(glm::vec4 colour) {
    auto channel = [](float value) {
        // Clamped first, so a channel outside 0 to 1 can't spill into more than two hex digits.
        // The colour (1, 0.5, 0, 1) gives 255, 128, 0, 255 and so "#FF8000FF".
        return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
    };
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", channel(colour.r), channel(colour.g),
                  channel(colour.b), channel(colour.a));
    return text;
}

// The layer's media file inside the package; none for app-icon layers and layers without media.
std::optional<std::string> MediaEntry(const AnimatedImage& image) {
    if (image.isIcon || !image.imageName || image.imageName->empty()) return std::nullopt;
    return *image.imageName;
}

std::optional<std::string> SoundEntry(const Names& names) {
    // The order of the table decides, not that of the package: with audio.mp3 and audio.ogg both
    // present, the answer is audio.mp3.
    for (const char* name : kSoundEntries) {
        if (names.count(name)) return name;
    }
    return std::nullopt;
}

std::string LayerLabel(size_t index) {
    // Indexes count from 0 in the code but from 1 in the reports, so index 0 reads "layer 1".
    return "layer " + std::to_string(index + 1);
}

EntryRoles RolesOf(const ChannelAnimation& animation, const Names& names) {
    EntryRoles roles;
    roles[kDocumentEntry] = "the document";
    if (names.count(kOnlineInfoEntry)) roles[kOnlineInfoEntry] = "the online identity";
    for (size_t i = 0; i < animation.images.size(); ++i) {
        // When several layers share a file, emplace keeps the first one as its role. Media is
        // entered whether or not the file exists; names that are missing are reported elsewhere.
        if (auto media = MediaEntry(*animation.images[i])) roles.emplace(*media, "media of " + LayerLabel(i));
    }
    if (auto sound = SoundEntry(names)) roles[*sound] = "the sound";
    return roles;
}

std::string RoleOf(const EntryRoles& roles, const std::string& name) {
    const auto found = roles.find(name);
    // This wording covers a second sound file too, as only the sound that is played gets a role.
    return found == roles.end() ? "used by nothing" : found->second;
}

// Packing a folder.

constexpr std::string_view kPack = PackageTools::kPackCommand;

// The names of the folder's files; none, with every reason printed, when it holds anything a package
// cannot carry (a package is plain files at its top level).
std::optional<Names> PackableFiles(const fs::path& folder, std::ostream& err) {
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error) {
        Refuse(err, kPack, "cannot list " + folder.string() + ": " + error.message());
        return std::nullopt;
    }
    Names files;
    // A fault clears this flag but doesn't end the loop, so one run reports everything that has to
    // be moved or renamed.
    bool packable = true;
    for (const auto& item : listing) {
        const auto name = item.path().filename().string();
        if (!item.is_regular_file(error)) {
            packable = false;
            Refuse(err, kPack,
                   item.path().string() + " is not a plain file; a package holds only the files at its top");
        } else if (!ZipPackage::IsSafeEntryName(name)) {
            packable = false;
            Refuse(err, kPack, Quoted(name) + " is no name the launcher unpacks");
        } else {
            files.insert(name);
        }
    }
    if (!packable) return std::nullopt;
    // An empty folder gives an empty set, which differs from no result; Pack then refuses it for
    // lacking the document.
    return files;
}

// Every layer's media is a file of the folder; each one missing is printed.
bool HasEveryMediaFile(const ChannelAnimation& animation, const Names& files, const fs::path& folder,
                       std::ostream& err) {
    bool complete = true;
    for (size_t i = 0; i < animation.images.size(); ++i) {
        const auto media = MediaEntry(*animation.images[i]);
        // Layers without media of their own, app icons among them, have nothing to look for and
        // pass.
        if (!media || files.count(*media)) continue;
        complete = false;
        Refuse(err, kPack,
               LayerLabel(i) + " shows " + Quoted(*media) + ", which is not a file of " + folder.string());
    }
    return complete;
}

// Packing a folder into itself would put the old package, or the half-written new one, inside.
bool LiesInside(const fs::path& path, const fs::path& folder) {
    std::error_code error;
    // The parent is resolved, as the destination itself need not exist yet. weakly_canonical
    // accepts missing parts and removes links and "..", so two spellings of one folder compare
    // equal.
    const auto parent = fs::weakly_canonical(fs::absolute(path, error).parent_path(), error);
    if (error) return false;
    const auto root = fs::weakly_canonical(folder, error);
    if (error) return false;
    // Compares whole path components: the destination is inside when the folder's components run
    // out first. For the folder /a/b, the parent /a/b/c counts as inside, but /a/bc doesn't, as a
    // plain text prefix would claim.
    return std::mismatch(root.begin(), root.end(), parent.begin(), parent.end()).first == root.end();
}

void PrintPacked(const fs::path& destination, const Names& files, const EntryRoles& roles,
                 const fs::path& folder, std::ostream& out) {
    out << "Packed " << destination.string() << ":\n";
    for (const auto& name : files) {
        std::error_code error;
        const auto bytes = fs::file_size(folder / name, error);
        // A size that can't be read is printed as 0, as the package has already been written by
        // then.
        out << "  " << name << "  " << (error ? 0 : bytes) << " bytes, " << RoleOf(roles, name) << '\n';
    }
}

// Inspecting a package.

constexpr std::string_view kInspect = PackageTools::kInspectCommand;

std::string LayerKind(const AnimatedImage& image) {
    // Tested first because MediaEntry gives nothing for app icons either, and they would otherwise
    // be described as having no media.
    if (image.isIcon) return "the channel's app icon";
    if (!MediaEntry(image)) return "no media";
    if (image.isGif) return "GIF";
    if (image.isVideo) return "video";
    return "picture";
}

std::string LayerTiming(const AnimatedImage& image) {
    std::string text = "from " + ReportSeconds(image.startTime);
    // A negative end time stands for no end: a start of 1 and an end of -1 is printed as never
    // ending.
    text += image.endTime < 0 ? ", never ends" : " to " + ReportSeconds(image.endTime);
    return text;
}

std::string EffectTiming(const Animation& effect) {
    std::string text = ReportSeconds(effect.startTime) + " to ";
    // Such an effect has no end of its own to print, so its endTime is left out here.
    text += effect.StaysOnWithItsLayer() ? "the layer's end" : ReportSeconds(effect.endTime);
    if (effect.loops) text += ", loops with a " + ReportSeconds(effect.loopDelay) + " pause";
    // Only effects derived from TweenAnimation carry an ease; for others the cast gives null and
    // the part is left out.
    if (const auto* tween = dynamic_cast<const TweenAnimation*>(&effect))
        text += ", ease " + std::string(engine::EaseName(tween->ease));
    return text;
}

void PrintSummary(const ChannelAnimation& animation, std::ostream& out) {
    out << "Name: " << animation.name.value_or("(none)") << '\n';
    out << "Type: " << (animation.type == CHANNELTYPE::BANNER ? "banner" : "icon") << '\n';
    out << "Id: " << animation.id << '\n';
    out << "Last edited: " << FormatDateTime(animation.lastEdited) << '\n';
    out << "Duration: " << ReportSeconds(animation.duration) << '\n';
    out << "Sound loops: " << (animation.shouldLoopAudio ? "yes" : "no") << '\n';
    out << "Background colour: "
        << (animation.background ? Colour(animation.background->initialColor) : "none") << '\n';
}

// What inspecting found beyond the document's own fields.
struct Findings {
    // Per layer: what decoding its media gave; none for layers without media in the package.
    std::vector<std::optional<MediaCheck::Verdict>> media;
    // Kept in full because the problem list needs the reasons; the map below serves the short
    // remarks in the layer list.
    std::vector<TimelineCheck::Finding> timeline;
    // The timeline's verdicts by layer and effect (none for the layer itself).
    std::map<std::pair<size_t, std::optional<size_t>>, std::string> verdicts;
};

Findings FindingsOf(const ChannelAnimation& animation, const Names& entries, ZipReader& archive) {
    Findings findings;
    // One checker serves all layers, which lets them share remembered verdicts and the videos'
    // time allowance.
    MediaCheck media(archive);
    for (const auto& image : animation.images) {
        const auto entry = MediaEntry(*image);
        // Something is pushed for each layer, even without a verdict, because media[i] has to
        // belong to images[i] when the findings are read.
        findings.media.push_back(entry && entries.count(*entry) ? std::optional(media.Check(*image, *entry))
                                                                : std::nullopt);
    }
    // The checker may return several findings for the same layer or effect. All stay in the list,
    // while the map keeps the first verdict.
    findings.timeline = TimelineCheck::Check(animation);
    for (const auto& finding : findings.timeline)
        findings.verdicts.emplace(std::make_pair(finding.layer, finding.effect), finding.verdict);
    return findings;
}

// ", never runs" after the layer (no effect) or the effect the timeline check found fault with.
std::string Verdict(const Findings& findings, size_t layer, std::optional<size_t> effect) {
    // A layer's own verdict is stored under an empty effect, so it can't be confused with that of
    // its first effect, number 0.
    const auto found = findings.verdicts.find({layer, effect});
    return found == findings.verdicts.end() ? "" : ", " + found->second;
}

// Expects findings made from the same animation, as index is used for the media verdict and for
// the timeline's remarks alike.
void PrintLayer(const AnimatedImage& image, size_t index, const Findings& findings, std::ostream& out) {
    out << "  " << index + 1 << ". " << MediaEntry(image).value_or("-") << "  " << LayerKind(image)
        << ", drawing layer " << image.layer << ", " << LayerTiming(image) << ", tint "
        << Colour(image.initialColor) << (image.enabled ? "" : ", disabled")
        << Verdict(findings, index, std::nullopt) << '\n';
    if (const auto& media = findings.media[index]) out << "     " << media->text << '\n';
    for (size_t i = 0; i < image.animationList.size(); ++i) {
        const Animation& effect = *image.animationList[i];
        out << "     - " << effect.TypeName() << "  " << EffectTiming(effect) << Verdict(findings, index, i)
            << '\n';
    }
}

void PrintLayers(const ChannelAnimation& animation, const Findings& findings, std::ostream& out) {
    out << "Layers: " << animation.images.size() << '\n';
    for (size_t i = 0; i < animation.images.size(); ++i) PrintLayer(*animation.images[i], i, findings, out);
}

void PrintOnlineInfo(const OnlineInfo& info, std::ostream& out) {
    out << "Online identity:\n";
    out << "  Author: " << info.authorName << " (" << info.authorId << ")\n";
    out << "  Animation id: " << info.animationId << '\n';
    out << "  Bundle: " << info.bundle << '\n';
}

struct PackageEntries {
    // A set, for lookup by name: duplicates merge and the names come out sorted. The unsafe names
    // below are merely listed, so they keep the archive's order and any repeats.
    Names safe;
    std::vector<std::string> unsafe;
};

PackageEntries ListEntries(const ZipReader& archive) {
    PackageEntries entries;
    for (std::uint64_t index = 0; index < archive.EntryCount(); ++index) {
        auto name = archive.EntryName(index);
        if (ZipPackage::IsSafeEntryName(name)) {
            entries.safe.insert(std::move(name));
        } else {
            entries.unsafe.push_back(std::move(name));
        }
    }
    return entries;
}

// The online identity the package carries, or a problem when it carries one that cannot be read.
std::optional<OnlineInfo> ReadOnlineInfo(const fs::path& package, const Names& names,
                                         std::vector<std::string>& problems) {
    // Carrying no online identity is normal and adds no problem.
    if (!names.count(kOnlineInfoEntry)) return std::nullopt;
    const auto text = ZipPackage::ReadEntry(package, kOnlineInfoEntry);
    // An entry that can't be unpacked and one that can't be parsed both end as an empty result,
    // and so share one message.
    auto info = text ? DeserializeOnlineInfo(*text) : std::nullopt;
    if (!info) problems.push_back(std::string(kOnlineInfoEntry) + " cannot be read");
    return info;
}

// Adds to the list without clearing it, since reading the online identity may already have put a
// problem there. The order is document, layers, timeline, then unused and unsafe entries.
void FindProblems(const ChannelAnimation& animation, const PackageEntries& entries, const Findings& findings,
                  std::vector<std::string>& problems) {
    // Found only below a folder: the launcher unpacks top-level entries alone, so it would find no document.
    if (!entries.safe.count(kDocumentEntry))
        problems.push_back(std::string(kDocumentEntry) + " is not at the top of the package");
    for (size_t i = 0; i < animation.images.size(); ++i) {
        const auto media = MediaEntry(*animation.images[i]);
        if (media && !entries.safe.count(*media))
            problems.push_back(LayerLabel(i) + ": its media " + Quoted(*media) +
                               " is missing from the package");
        // A verdict exists only for media found in the package, so media can be dereferenced here,
        // and a missing file isn't reported a second time as undecodable.
        if (const auto& verdict = findings.media[i]; verdict && !verdict->decodes)
            problems.push_back(LayerLabel(i) + ": its media " + Quoted(*media) + " " + verdict->text);
    }
    for (const auto& finding : findings.timeline) {
        std::string problem = LayerLabel(finding.layer);
        // A finding without an effect concerns the layer itself. With one, the text gains the
        // effect's number and type, such as "layer 2, effect 1 (...)", again counted from 1.
        if (finding.effect) {
            const Animation& effect = *animation.images[finding.layer]->animationList[*finding.effect];
            problem += ", effect " + std::to_string(*finding.effect + 1) + " (" +
                       std::string(effect.TypeName()) + ")";
        }
        problems.push_back(problem + " " + finding.verdict + ": " + finding.reason);
    }
    // Built from the safe names only, so an unsafe entry gets its own message below and isn't also
    // listed as unused.
    const auto roles = RolesOf(animation, entries.safe);
    for (const auto& name : entries.safe) {
        if (!roles.count(name)) problems.push_back("entry " + Quoted(name) + " is used by nothing");
    }
    for (const auto& name : entries.unsafe)
        problems.push_back("entry " + Quoted(name) + " has an unsafe name; the launcher skips it");
}

void PrintProblems(const std::vector<std::string>& problems, std::ostream& out) {
    if (problems.empty()) {
        out << "Problems: none\n";
        return;
    }
    out << "Problems: " << problems.size() << '\n';
    for (const auto& problem : problems) out << "  - " << problem << '\n';
}

}  // namespace

std::string PackageTools::Usage() {
    return "usage: quilby pack FOLDER OUT.zip    make an animation package of a folder\n"
           "       quilby inspect PACKAGE.zip    describe an animation package and its problems\n";
}

int PackageTools::Run(const std::string& command, const std::vector<std::string>& operands, std::ostream& out,
                      std::ostream& err) {
    // The number of operands must match exactly; an unknown command and a wrong count both fall
    // through to the usage text.
    if (command == kPackCommand && operands.size() == 2) return Pack(operands[0], operands[1], out, err);
    if (command == kInspectCommand && operands.size() == 1) return Inspect(operands[0], out, err);
    err << "quilby " << command << ": wrong operands\n" << Usage();
    // Inspect's 2 says the package has problems; called wrongly, it names nothing that can be read.
    return command == kInspectCommand ? 1 : 2;
}

// Each check relies on those before it: the listing needs a folder, the reader needs the document,
// and the media check needs the parsed layers. All of them come before the write, so a refused
// folder leaves an existing destination untouched.
int PackageTools::Pack(const fs::path& folder, const fs::path& destination, std::ostream& out,
                       std::ostream& err) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return Refuse(err, kPack, folder.string() + " is not a folder");
    if (LiesInside(destination, folder))
        return Refuse(err, kPack, destination.string() + " must lie outside " + folder.string());
    const auto files = PackableFiles(folder, err);
    if (!files) return 1;
    if (!files->count(kDocumentEntry))
        return Refuse(err, kPack, folder.string() + " holds no " + kDocumentEntry);
    const auto text = engine::ReadWholeFile(folder / kDocumentEntry);
    if (!text) return Refuse(err, kPack, "cannot read " + (folder / kDocumentEntry).string());
    const auto animation = DeserializeChannelAnimation(*text);
    if (!animation)
        return Refuse(err, kPack, "the launcher's reader refused " + (folder / kDocumentEntry).string());
    // Prints its own reasons, one for each missing file, so nothing is added here. PackableFiles
    // above works the same way.
    if (!HasEveryMediaFile(*animation, *files, folder, err)) return 1;
    if (!ZipPackage::PackFolder(folder, destination))
        return Refuse(err, kPack, "could not write " + destination.string());
    PrintPacked(destination, *files, RolesOf(*animation, *files), folder, out);
    return 0;
}

int PackageTools::Inspect(const fs::path& package, std::ostream& out, std::ostream& err) {
    auto archive = ZipReader::Open(package, {});
    if (!archive) return Refuse(err, kInspect, package.string() + " is not a package that can be read");
    const auto entries = ListEntries(*archive);
    // This search also finds a document below a folder. Such a package is still described, and its
    // misplaced document then appears among the problems.
    if (!archive->FindBySegment(kDocumentEntry))
        return Refuse(err, kInspect, package.string() + " holds no " + kDocumentEntry);
    const auto text = ZipPackage::ReadEntry(package, kDocumentEntry);
    if (!text)
        return Refuse(err, kInspect,
                      "cannot unpack " + std::string(kDocumentEntry) + " of " + package.string());
    const auto animation = DeserializeChannelAnimation(*text);
    if (!animation)
        return Refuse(
            err, kInspect,
            "the launcher's reader refused " + std::string(kDocumentEntry) + " of " + package.string());

    std::vector<std::string> problems;
    // All refusals lie above this point, and printing starts only after it, so a run that returns
    // 1 leaves nothing on the output stream.
    const Findings findings = FindingsOf(*animation, entries.safe, *archive);
    out << "Package: " << package.string() << '\n';
    PrintSummary(*animation, out);
    PrintLayers(*animation, findings, out);
    const auto sound = SoundEntry(entries.safe);
    out << "Sound: " << sound.value_or("none") << '\n';
    // Its problem, if any, is added before those of FindProblems and so heads the list.
    if (const auto info = ReadOnlineInfo(package, entries.safe, problems)) PrintOnlineInfo(*info, out);
    FindProblems(*animation, entries, findings, problems);
    PrintProblems(problems, out);
    // Any single problem, even an unused entry, is enough for 2, which lets a script tell a clean
    // package from a faulty one without reading the text.
    return problems.empty() ? 0 : 2;
}

}  // namespace quilby
