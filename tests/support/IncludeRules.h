#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Which source folder may include which, as the "layers" block of docs/architecture.md lists them: one
// line per folder, "engine/ui: engine/core engine/render ...". An allowed entry covers the folders under
// it ("engine" is every engine layer); a folder may always include itself. Check names every include of
// a source tree that breaks the rules, with its file, line and edge.
class IncludeRules {
public:
    // The app's folders; each one that exists needs a line, and only app/ may include app/.
    static constexpr const char* kAppFolders[] = {"launcher", "channels", "animations", "editor",
                                                  "settings", "shop",     "input",      "app"};

    static IncludeRules FromMarkdown(std::string_view markdown) {
        IncludeRules rules;
        std::istringstream lines{std::string(markdown)};
        std::string line;
        bool inBlock = false;
        while (std::getline(lines, line)) {
            if (!inBlock) {
                inBlock = line == "```layers";
                continue;
            }
            if (line.starts_with("```")) break;
            auto colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::istringstream entries(line.substr(colon + 1));
            auto& allowed = rules.allowed_[line.substr(0, colon)];
            allowed.assign(std::istream_iterator<std::string>(entries), {});
        }
        return rules;
    }

    static IncludeRules FromFile(const std::filesystem::path& path) {
        std::ifstream in(path);
        return FromMarkdown(std::string(std::istreambuf_iterator<char>(in), {}));
    }

    const std::map<std::string, std::vector<std::string>>& Allowed() const { return allowed_; }

    // The listed folder that holds a path (the deepest one), or empty when none does.
    std::string FolderOf(std::string_view path) const {
        std::string best;
        for (const auto& [folder, allowed] : allowed_) {
            if (Covers(folder, path) && folder.size() > best.size()) best = folder;
        }
        return best;
    }

    bool Allows(const std::string& from, const std::string& to) const {
        if (from == to) return true;
        auto found = allowed_.find(from);
        if (found == allowed_.end()) return false;
        return std::any_of(found->second.begin(), found->second.end(),
                           [&](const std::string& entry) { return Covers(entry, to); });
    }

    // What is wrong with the rules themselves: an engine layer that may include the app or itself in a
    // cycle, a folder other than app/ that may include app/, an entry that names no folder.
    std::vector<std::string> RuleProblems() const {
        std::vector<std::string> problems;
        for (const auto& [folder, allowed] : allowed_) {
            for (const auto& entry : allowed) {
                if (Targets(entry).empty())
                    problems.push_back(
                        std::string(folder).append(": ").append(entry).append(" names no folder"));
                if (IsEngine(folder) && !IsEngine(entry))
                    problems.push_back(
                        std::string(folder).append(": the engine may not include ").append(entry));
                if (folder != "app" && Covers(entry, "app"))
                    problems.push_back(folder + ": only app/ may include app/");
            }
        }
        if (auto cycle = EngineCycle(); !cycle.empty())
            problems.push_back("engine layers in a cycle: " + cycle);
        return problems;
    }

    // Every include under root that breaks the rules, and every source file the rules do not place.
    std::vector<std::string> Check(const std::filesystem::path& root) const {
        std::vector<std::string> problems;
        std::set<std::string> tops = {"engine"};
        for (const auto& [folder, allowed] : allowed_) tops.insert(folder.substr(0, folder.find('/')));
        for (const char* app : kAppFolders) {
            if (std::filesystem::is_directory(root / app) && !allowed_.contains(app))
                problems.push_back(std::string(app) + "/ has no line in the layer rules");
        }
        for (const auto& top : tops) {
            if (!std::filesystem::is_directory(root / top)) continue;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root / top)) {
                if (entry.is_regular_file() && IsSource(entry.path()))
                    CheckFile(root, std::filesystem::relative(entry.path(), root).generic_string(), problems);
            }
        }
        std::sort(problems.begin(), problems.end());
        return problems;
    }

private:
    // Whether a folder (or an allowed entry) holds a path: it is the path or a folder above it.
    static bool Covers(std::string_view folder, std::string_view path) {
        return path == folder ||
               (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
    }
    static bool IsEngine(std::string_view folder) { return Covers("engine", folder); }
    static bool IsSource(const std::filesystem::path& path) {
        auto extension = path.extension();
        return extension == ".h" || extension == ".cpp" || extension == ".hpp" || extension == ".inl";
    }

    std::vector<std::string> Targets(const std::string& entry) const {
        std::vector<std::string> targets;
        for (const auto& [folder, allowed] : allowed_) {
            if (Covers(entry, folder)) targets.push_back(folder);
        }
        return targets;
    }

    // One cycle of the engine layers' edges ("a -> b -> a"), or empty when they have none.
    std::string EngineCycle() const {
        std::map<std::string, int> state;  // 1: on the current path, 2: done
        std::vector<std::string> path;
        std::string cycle;
        std::function<void(const std::string&)> visit = [&](const std::string& folder) {
            state[folder] = 1;
            path.push_back(folder);
            for (const auto& entry : allowed_.at(folder)) {
                for (const auto& target : Targets(entry)) {
                    if (!cycle.empty() || target == folder || !IsEngine(target)) continue;
                    if (state[target] == 1) {
                        auto start = std::find(path.begin(), path.end(), target);
                        for (auto at = start; at != path.end(); ++at) cycle += *at + " -> ";
                        cycle += target;
                    } else if (state[target] == 0) {
                        visit(target);
                    }
                }
            }
            path.pop_back();
            state[folder] = 2;
        };
        for (const auto& [folder, allowed] : allowed_) {
            if (IsEngine(folder) && state[folder] == 0 && cycle.empty()) visit(folder);
        }
        return cycle;
    }

    void CheckFile(const std::filesystem::path& root, const std::string& file,
                   std::vector<std::string>& problems) const {
        std::string from = FolderOf(file);
        if (from.empty()) {
            problems.push_back(file + ": in no folder of the layer rules");
            return;
        }
        static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
        std::ifstream in(root / file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) continue;
            const std::string included = match[1];
            const std::string to = FolderOf(included);
            const std::string where = file + ":" + std::to_string(number) + ": ";
            if (to.empty())
                problems.push_back(std::string(where)
                                       .append("includes \"")
                                       .append(included)
                                       .append("\", which is in no folder of the layer rules"));
            else if (!Allows(from, to))
                problems.push_back(std::string(where)
                                       .append(from)
                                       .append(" -> ")
                                       .append(to)
                                       .append(" is not an allowed edge (#include \"")
                                       .append(included)
                                       .append("\")"));
        }
    }

    std::map<std::string, std::vector<std::string>> allowed_;
};

}  // namespace testsupport
