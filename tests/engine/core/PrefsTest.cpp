/*
 * Checks a key-value store that is reached through static calls and kept in one file. The tests
 * change values in memory, have them written by saving, flushing or closing, and reopen the same
 * path to see what reached the disk. The open store is shared state, so each test opens it in its
 * own temporary folder and it is closed after each test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/AtomicFile.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "support/TempDir.h"

using engine::Prefs;

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    return engine::ReadWholeFile(path).value_or("");
}

class PrefsTest : public ::testing::Test {
protected:
    // Runs before dir is destroyed, so a change that is only written on closing still finds its
    // folder.
    void TearDown() override { Prefs::Close(); }
    testsupport::TempDir dir;
};

TEST_F(PrefsTest, ChangesAreWrittenWhenHandedOverAndWhatIsLeftIsWrittenWhenTheStoreCloses) {
    const auto file = dir / "prefs.json";
    Prefs::Open(file);
    Prefs::SaveIfChanged();
    Prefs::Flush();
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing changed, nothing written";

    for (int step = 0; step <= 100; ++step) Prefs::SetFloat("Volume", static_cast<float>(step) / 100);
    Prefs::SaveIfChanged();
    ASSERT_TRUE(Prefs::Flush());
    EXPECT_NE(ReadAll(file).find("1.0"), std::string::npos) << ReadAll(file);

    Prefs::SetInt("Pages", 7);
    Prefs::Close();
    Prefs::Open(file);
    EXPECT_EQ(Prefs::GetInt("Pages"), 7) << "a change not yet handed over is written on closing";
}

TEST_F(PrefsTest, ValuesSurviveARestartWithTheirKinds) {
    Prefs::Open(dir / "prefs.json");
    Prefs::SetInt("PageCount", 6);
    Prefs::SetFloat("Volume", 0.25f);
    Prefs::SetString("Language", "Español");
    Prefs::SetInt("Doomed", 1);
    Prefs::DeleteKey("Doomed");
    ASSERT_TRUE(Prefs::Save());

    Prefs::Close();
    Prefs::Open(dir / "prefs.json");
    // The defaults differ from the stored values (4 against 6, 1 against 0.25), so a lost key
    // cannot pass for a saved one.
    EXPECT_EQ(Prefs::GetInt("PageCount", 4), 6);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Volume", 1), 0.25f);
    EXPECT_EQ(Prefs::GetString("Language"), "Español");
    EXPECT_FALSE(Prefs::HasKey("Doomed"));
    EXPECT_EQ(Prefs::GetInt("Missing", 7), 7);
    EXPECT_EQ(Prefs::GetInt("Language", 3), 3) << "a key read as another kind gives the default";
}

TEST_F(PrefsTest, AFailedWriteLeavesThePreviousFile) {
    Prefs::Open(dir / "prefs.json");
    Prefs::SetInt("PageCount", 6);
    ASSERT_TRUE(Prefs::Save());
    const std::string before = ReadAll(dir / "prefs.json");

    // A folder where the temporary file must go makes the write fail for real.
    std::filesystem::create_directory(engine::AtomicFile::TempPathFor(dir / "prefs.json"));
    // A new value makes the files differ: had this write got through, the comparison with the file
    // holding 6 would fail.
    Prefs::SetInt("PageCount", 9);
    engine::LogCapture log;
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(log.Contains("prefs.json"));
    EXPECT_EQ(ReadAll(dir / "prefs.json"), before);
}

TEST_F(PrefsTest, ACorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    // The temporary stream closes at the end of this statement, before Open reads the file. The
    // PageCount entry is complete ahead of the break, yet it must not be salvaged.
    std::ofstream(dir / "prefs.json") << "{\"PageCount\": {\"int\": 6}, truncated";
    engine::LogCapture log;
    Prefs::Open(dir / "prefs.json");
    EXPECT_FALSE(Prefs::HasKey("PageCount"));
    EXPECT_TRUE(log.Contains("corrupt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.json.corrupt"));
    Prefs::SetInt("PageCount", 2);
    EXPECT_TRUE(Prefs::Save());
}

}  // namespace
