/*
 * Tests the checker that holds the source folders to the layers written in the architecture
 * document. Rules are read from a "layers" block in Markdown, then RuleProblems judges the rules
 * themselves and Check judges the includes of a source tree against them. The first two tests
 * apply this to the real project, and the last two use small made-up rules to pin down the exact
 * messages.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/IncludeRules.h"
#include "support/TempDir.h"

using testsupport::IncludeRules;

namespace {

const std::filesystem::path kSource = QUILBY_SOURCE_DIR;

// Joins the problems into one text, so an expected "" means none and a failing test prints the
// full list.
std::string Lines(const std::vector<std::string>& problems) {
    std::string text;
    for (const auto& problem : problems) text += problem + "\n";
    return text;
}

void Write(const std::filesystem::path& path, const std::string& text) {
    // An output stream does not create folders, so they are made first.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(IncludeRulesTest, TheDocumentedLayersKeepTheEngineAcyclicAndUnderTheApp) {
    auto rules = IncludeRules::FromFile(kSource / "docs/architecture.md");
    // Without this stop, a document with no layers block could pass the next check simply because
    // it has no rules to find fault with.
    ASSERT_TRUE(rules.Allowed().contains("engine/core")) << "docs/architecture.md has no layers block";
    EXPECT_EQ(Lines(rules.RuleProblems()), "");
    for (const auto& entry : std::filesystem::directory_iterator(kSource / "engine")) {
        if (!entry.is_directory()) continue;
        // Gives a name such as "engine/core", the form used in the rules. A folder the rules do
        // not list would not come back as itself.
        const std::string folder = entry.path().lexically_relative(kSource).generic_string();
        EXPECT_EQ(rules.FolderOf(folder), folder) << "every engine folder is a layer of its own";
    }
}

TEST(IncludeRulesTest, EveryIncludeOfTheEngineAndTheAppFollowsTheLayers) {
    auto rules = IncludeRules::FromFile(kSource / "docs/architecture.md");
    EXPECT_EQ(Lines(rules.Check(kSource)), "");
}

TEST(IncludeRulesTest, AWrongIncludeIsNamedWithItsFileLineAndEdge) {
    // Launcher and channels include each other here and the rules are still accepted, as the ban
    // on cycles concerns the engine layers. The bare word "engine" admits the engine's subfolders,
    // which is why app/Main.cpp may include engine/ui.
    auto rules = IncludeRules::FromMarkdown(R"(
```layers
engine/core:
engine/ui: engine/core
launcher: engine channels
channels: engine launcher
app: engine launcher channels
```
)");
    EXPECT_EQ(Lines(rules.RuleProblems()), "");
    testsupport::TempDir root;
    // Nothing to report here: the angle-bracket include is skipped and the other stays within its
    // own layer.
    Write(root / "engine/core/Node.h", "#pragma once\n#include <string>\n#include \"engine/core/Log.h\"\n");
    // Spaces before and after the "#" do not hide an include.
    Write(root / "engine/core/Log.cpp",
          "#include \"engine/core/Log.h\"\n  #  include \"engine/ui/Text.h\"\n");
    Write(root / "engine/ui/Text.cpp",
          "// #include \"launcher/Clock.h\" is only a comment\n#include \"launcher/Clock.h\"\n");
    // This folder has no rule, so the file is reported as a whole and its include is not judged.
    Write(root / "engine/audio/Mixer.cpp", "#include \"engine/core/Log.h\"\n");
    Write(root / "launcher/Clock.cpp", "#include \"channels/Channel.h\"\n#include \"app/MainScene.h\"\n");
    Write(root / "channels/Channel.cpp", "#include \"launcher/Clock.h\"\n#include \"Channel.h\"\n");
    Write(root / "app/Main.cpp", "#include \"launcher/Clock.h\"\n#include \"engine/ui/Text.h\"\n");
    Write(root / "shop/Shop.cpp", "#include \"engine/core/Node.h\"\n");
    // The order is part of the expectation. Problems come sorted by path, and a top folder without
    // a rule gets one line, not one per file.
    EXPECT_EQ(
        Lines(rules.Check(root.Path())),
        "channels/Channel.cpp:2: includes \"Channel.h\", which is in no folder of the layer rules\n"
        "engine/audio/Mixer.cpp: in no folder of the layer rules\n"
        "engine/core/Log.cpp:2: engine/core -> engine/ui is not an allowed edge (#include "
        "\"engine/ui/Text.h\")\n"
        "engine/ui/Text.cpp:2: engine/ui -> launcher is not an allowed edge (#include \"launcher/Clock.h\")\n"
        "launcher/Clock.cpp:2: launcher -> app is not an allowed edge (#include \"app/MainScene.h\")\n"
        "shop/ has no line in the layer rules\n");
}

TEST(IncludeRulesTest, RulesThatBreakTheHouseOrderAreRefused) {
    // The rules hold one fault of each kind: an engine layer reaching the launcher, a folder that
    // does not exist, a layer other than app including app, and three engine layers in a ring. The
    // ring is printed from its first layer back to the same one.
    auto rules = IncludeRules::FromMarkdown(R"(
```layers
engine/core: engine/media
engine/media: engine/render
engine/render: engine/core
engine/ui: engine/core launcher engine/uii
launcher: engine app
app: engine launcher
```
)");
    EXPECT_EQ(Lines(rules.RuleProblems()),
              "engine/ui: the engine may not include launcher\n"
              "engine/ui: engine/uii names no folder\n"
              "launcher: only app/ may include app/\n"
              "engine layers in a cycle: engine/core -> engine/media -> engine/render -> engine/core\n");
}

}  // namespace
