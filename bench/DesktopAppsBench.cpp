// Reading the computer's applications: 500 desktop entries and their icon files found in an icon theme
// laid out as a desktop's are, then drawing one home page of their icons as the tiles do when shown.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/media/Texture.h"
#include "engine/platform/desktop/DesktopApplications.h"
#include "support/DesktopFolders.h"
#include "support/EngineStateScope.h"

namespace {

namespace fs = std::filesystem;
using testsupport::DesktopFolders;

constexpr int kApplications = 500;
constexpr int kTilesOnAPage = 10;
constexpr const char* kFixedSizes[] = {"16", "22", "24", "32", "48", "64", "128", "256"};

std::string Png(int size) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 255 / size),
                                     static_cast<std::uint8_t>(y * 255 / size), 128, 255});
    return engine::Texture::FromPixels(size, size, std::move(rgba))->EncodePng();
}

// An icon as themes draw them: a rounded square with a gradient, a disc and a stroked path.
constexpr const char* kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
    "<defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#4a90d9'/>"
    "<stop offset='1' stop-color='#1c5aa6'/></linearGradient></defs>"
    "<rect x='4' y='4' width='56' height='56' rx='10' fill='url(#g)'/>"
    "<circle cx='32' cy='28' r='12' fill='#fff' fill-opacity='0.8'/>"
    "<path d='M14 50 C24 38 40 38 50 50' stroke='#fff' stroke-width='4' fill='none'/></svg>";

// The desktop's folders, written once for the whole run: every other application has PNG icons at the
// fixed sizes, the rest one SVG; a tenth of the entries sit in a vendor sub-folder.
DesktopFolders& Desktop() {
    static DesktopFolders* folders = [] {
        auto* made = new DesktopFolders;
        const fs::path hicolor = made->DataDir(1) / "icons/hicolor";
        std::string directories;
        std::string groups;
        for (const char* size : kFixedSizes) {
            const std::string folder = std::string(size) + "x" + size + "/apps";
            directories += folder + ",";
            groups += "[" + folder + "]\nSize=" + size + "\nType=Threshold\n";
        }
        DesktopFolders::Write(hicolor / "index.theme",
                              "[Icon Theme]\nName=Hicolor\nDirectories=" + directories + "scalable/apps\n" +
                                  groups +
                                  "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        std::string pngs[std::size(kFixedSizes)];
        for (size_t i = 0; i < std::size(kFixedSizes); ++i) pngs[i] = Png(std::atoi(kFixedSizes[i]));
        for (int i = 0; i < kApplications; ++i) {
            const std::string name = "app" + std::to_string(i);
            if (i % 2 == 0) {
                for (size_t s = 0; s < std::size(kFixedSizes); ++s)
                    DesktopFolders::Write(hicolor / (std::string(kFixedSizes[s]) + "x" + kFixedSizes[s]) /
                                              "apps" / (name + ".png"),
                                          pngs[s]);
            } else {
                DesktopFolders::Write(hicolor / "scalable/apps" / (name + ".svg"), kSvg);
            }
            const std::string relative = (i % 10 == 0 ? "vendor/" : "") + name + ".desktop";
            DesktopFolders::WriteEntry(made->DataDir(0), relative,
                                       "Name=Application " + std::to_string(i) + "\nName[es]=Aplicación " +
                                           std::to_string(i) +
                                           "\nGenericName=Tool\nComment=Does things\n"
                                           "Exec=" +
                                           name + " %U\nIcon=" + name +
                                           "\nTerminal=false\nCategories=Utility;\nMimeType=text/plain;\n");
        }
        return made;
    }();
    return *folders;
}

void BM_ReadDesktopEntriesAndFindIcons(benchmark::State& state) {
    Desktop();
    size_t shown = 0;
    size_t icons = 0;
    for (auto _ : state) {
        engine::DesktopApplications applications;
        applications.Refresh();
        shown = applications.Shown().size();
        icons = 0;
        for (const auto* application : applications.Shown())
            icons += !applications.IconFile(application->id).empty();
        benchmark::DoNotOptimize(icons);
    }
    state.counters["applications"] = static_cast<double>(shown);
    state.counters["icons_found"] = static_cast<double>(icons);
}
BENCHMARK(BM_ReadDesktopEntriesAndFindIcons)->Unit(benchmark::kMillisecond);

// One page of tiles, half SVG and half PNG icons, drawn and decoded into textures as a tile shows them.
void BM_DrawOnePageOfIcons(benchmark::State& state) {
    Desktop();
    testsupport::EngineStateScope engineState;
    engine::DesktopApplications applications;
    applications.Refresh();
    const auto shown = applications.Shown();
    for (auto _ : state) {
        for (int i = 0; i < kTilesOnAPage; ++i) {
            auto texture = engine::Texture::Decode(applications.DrawIcon(
                shown[static_cast<size_t>(i)]->id, engine::DesktopApplications::kIconSize));
            benchmark::DoNotOptimize(texture);
        }
    }
}
BENCHMARK(BM_DrawOnePageOfIcons)->Unit(benchmark::kMillisecond);

}  // namespace
