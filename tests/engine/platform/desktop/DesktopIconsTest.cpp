/*
 * Checks how an icon name becomes a file and how that file becomes a picture. The fixture lays out
 * two themes in separate data folders, so the path of a result tells which theme answered. The
 * first test asks the theme for paths only; the second goes through the application list and
 * decodes the picture it returns. Small solid PNG files and short SVG texts stand in for real
 * icons.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/media/Texture.h"
#include "engine/platform/desktop/DesktopApplications.h"
#include "engine/platform/desktop/IconTheme.h"
#include "support/DesktopFolders.h"
#include "support/EngineStateScope.h"
#include "support/MediaPictureWriter.h"

namespace {

namespace fs = std::filesystem;
using testsupport::DesktopFolders;

// Makes a square, fully opaque PNG of a single colour, so a test can check any one pixel.
std::string SolidPng(int size, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    testsupport::MediaPictureWriter::Png png;
    png.width = png.height = size;
    png.pixel = [=](int, int) { return testsupport::MediaPictureWriter::Samples{red, green, blue, 255}; };
    return testsupport::MediaPictureWriter::PngBytes(png);
}

// The current theme "Fixture" (as GTK stores it) inherits hicolor; each has fixed sizes, and the
// current one a scalable folder.
class DesktopIconsTest : public ::testing::Test {
protected:
    DesktopIconsTest() {
        DesktopFolders::Write(folders_.ConfigHome() / "gtk-3.0/settings.ini",
                              "[Settings]\ngtk-icon-theme-name=Fixture\n");
        // The scalable folder covers sizes 16 to 512, so a request for 128 fits it although its
        // nominal size is 64.
        DesktopFolders::Write(
            Theme("Fixture") / "index.theme",
            "[Icon Theme]\nName=Fixture\nInherits=hicolor\nDirectories=48x48/apps,scalable/apps\n"
            "[48x48/apps]\nSize=48\nType=Fixed\n"
            "[scalable/apps]\nSize=64\nMinSize=16\nMaxSize=512\nType=Scalable\n");
        // The two larger folders give no Type, which the icon theme standard reads as Threshold,
        // with a default threshold of 2.
        DesktopFolders::Write(Hicolor() / "index.theme",
                              "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,128x128/apps,256x256/apps\n"
                              "[48x48/apps]\nSize=48\nType=Threshold\n[128x128/apps]\nSize=128\n"
                              "[256x256/apps]\nSize=256\n");
    }
    // The current theme's folder in the first data folder, hicolor's in the second.
    fs::path Theme(const std::string& name) const { return folders_.DataDir(0) / "icons" / name; }
    fs::path Hicolor() const { return folders_.DataDir(1) / "icons/hicolor"; }

    testsupport::EngineStateScope engineState_;
    DesktopFolders folders_;
};

TEST_F(DesktopIconsTest, AnIconIsFoundByNameInTheCurrentThemeThenHicolorAtTheNearestSize) {
    for (const char* size : {"48x48", "128x128", "256x256"})
        DesktopFolders::Write(Hicolor() / size / "apps/only-hicolor.png", SolidPng(4, 0, 0, 255));
    DesktopFolders::Write(Theme("Fixture") / "48x48/apps/in-both.png", SolidPng(4, 0, 255, 0));
    DesktopFolders::Write(Hicolor() / "128x128/apps/in-both.png", SolidPng(4, 0, 0, 255));
    DesktopFolders::Write(Theme("Fixture") / "scalable/apps/vector.svg", "<svg/>");
    // Lies outside both themes, so it can only be found by its full path.
    const fs::path absolute = DesktopFolders::Write(folders_.Root() / "own/icon.png", SolidPng(4, 9, 9, 9));

    ASSERT_EQ(engine::IconTheme::CurrentThemeName(), "Fixture");
    const engine::IconTheme theme(engine::IconTheme::CurrentThemeName());
    EXPECT_EQ(theme.Find("only-hicolor", 128), Hicolor() / "128x128/apps/only-hicolor.png");
    // No folder fits 200, so the nearest wins: 256 is 56 away and 128 is 72 away.
    EXPECT_EQ(theme.Find("only-hicolor", 200), Hicolor() / "256x256/apps/only-hicolor.png");
    // The 48 folder accepts 46 to 50 with the default threshold of 2, so 50 is still a match.
    EXPECT_EQ(theme.Find("only-hicolor", 50), Hicolor() / "48x48/apps/only-hicolor.png")
        << "within the threshold";
    // The name carries a file extension, which has to be dropped before the lookup or it would
    // search for only-hicolor.png.png.
    EXPECT_EQ(theme.Find("only-hicolor.png", 128), Hicolor() / "128x128/apps/only-hicolor.png")
        << "an old name";
    // Theme order outranks size: the 48-pixel file in the current theme beats hicolor's exact 128.
    EXPECT_EQ(theme.Find("in-both", 128), Theme("Fixture") / "48x48/apps/in-both.png")
        << "the current theme first";
    EXPECT_EQ(theme.Find("vector", 128), Theme("Fixture") / "scalable/apps/vector.svg");
    EXPECT_EQ(theme.Find(absolute.string(), 128), absolute);
    EXPECT_EQ(theme.Find("quilby-test-no-such-icon", 128), fs::path());
    // A name that climbs out of the theme folders gives an empty path, the same answer as an
    // unknown icon.
    EXPECT_EQ(theme.Find("../../../etc/passwd", 128), fs::path());
}

TEST_F(DesktopIconsTest, PngAndSvgIconsAreDrawnWhenAskedAtTheTilesSize) {
    DesktopFolders::Write(Hicolor() / "128x128/apps/bitmap.png", SolidPng(128, 0, 200, 0));
    // A red disc on a transparent square, twice the tile's size: drawn down to it, edges see-through.
    DesktopFolders::Write(Theme("Fixture") / "scalable/apps/vector.svg",
                          "<svg xmlns='http://www.w3.org/2000/svg' width='256' height='256'>"
                          "<circle cx='128' cy='128' r='100' fill='#ff0000'/></svg>");
    // The file exists but is cut off, which separates finding an icon from being able to draw it.
    DesktopFolders::Write(Theme("Fixture") / "scalable/apps/broken.svg", "<svg");
    DesktopFolders::WriteEntry(folders_.DataDir(0), "bitmap.desktop", "Name=Bitmap\nExec=b\nIcon=bitmap");
    DesktopFolders::WriteEntry(folders_.DataDir(0), "vector.desktop", "Name=Vector\nExec=v\nIcon=vector");
    DesktopFolders::WriteEntry(folders_.DataDir(0), "broken.desktop", "Name=Broken\nExec=b\nIcon=broken");
    DesktopFolders::WriteEntry(folders_.DataDir(0), "none.desktop",
                               "Name=None\nExec=n\nIcon=quilby-test-nothing");

    engine::DesktopApplications applications;
    applications.Refresh();
    // DrawIcon returns encoded picture bytes, so they are decoded here to look at pixels.
    auto bitmap = engine::Texture::Decode(applications.DrawIcon("bitmap.desktop", 128));
    ASSERT_TRUE(bitmap);
    // Pixels hold four bytes each, red, green, blue and alpha, so index 1 is the green of the
    // first pixel.
    EXPECT_EQ(bitmap->Pixels()[1], 200);

    const int size = engine::DesktopApplications::kIconSize;
    auto vector = engine::Texture::Decode(applications.DrawIcon("vector.desktop", size));
    ASSERT_TRUE(vector);
    EXPECT_EQ(vector->Width(), size);
    EXPECT_EQ(vector->Height(), size);
    const auto& pixels = vector->Pixels();
    // Byte offset of the middle pixel: row times width plus column, times four. For a width of 128
    // that is (64 * 128 + 64) * 4 = 33024.
    const size_t centre = (static_cast<size_t>(size / 2) * size + size / 2) * 4;
    EXPECT_EQ(pixels[centre], 255);
    EXPECT_EQ(pixels[centre + 1], 0);
    EXPECT_EQ(pixels[centre + 3], 255);
    // Index 3 is the alpha of the top left pixel, which the disc doesn't reach.
    EXPECT_EQ(pixels[3], 0) << "the corner stays transparent";

    // The broken icon has a file but no picture, while the unknown icon below has neither.
    // DrawIcon answers both with an empty string.
    EXPECT_FALSE(applications.IconFile("broken.desktop").empty());
    EXPECT_EQ(applications.DrawIcon("broken.desktop", size), "")
        << "a file librsvg cannot read draws nothing";
    EXPECT_TRUE(applications.IconFile("none.desktop").empty());
    EXPECT_EQ(applications.DrawIcon("none.desktop", size), "");
}

}  // namespace
