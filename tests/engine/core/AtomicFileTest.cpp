#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary file made a link to a device fails the write at a chosen step: the log names that step's
// cause, the old file stays, and nothing is left beside it.
TEST(AtomicFileTest, AFailedWriteLogsItsOwnCauseAndKeepsTheOldFile) {
    struct Case {
        const char* device;
        const char* cause;
    };
    const Case cases[] = {
        {"/dev/full", "No space left on device"},  // write() fails
        {"/dev/null", "Invalid argument"},         // fsync() fails
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        const auto path = dir / "prefs.json";
        std::ofstream(path) << "old";
        std::filesystem::create_symlink(c.device, engine::AtomicFile::TempPathFor(path));

        engine::LogCapture log;
        EXPECT_FALSE(engine::AtomicFile::Write(path, "new"));
        EXPECT_TRUE(log.Contains(std::string("prefs.json: ") + c.cause)) << c.device;
        EXPECT_EQ(ReadAll(path), "old");
        EXPECT_FALSE(std::filesystem::is_symlink(engine::AtomicFile::TempPathFor(path))) << c.device;
    }
}

}  // namespace
