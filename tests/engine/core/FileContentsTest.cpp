/*
 * Checks that ReadWholeFile returns a file's exact bytes, and nothing for a folder or a missing
 * file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "engine/core/FileContents.h"
#include "support/TempDir.h"

namespace {

TEST(FileContentsTest, ReadsEveryByteOrNothing) {
    testsupport::TempDir dir;
    // The length is given because the text contains zero bytes; without it the string would end
    // after the first 4 of its 16 bytes.
    const std::string binary("PK\x03\x04\0\0\r\n\xff\xfe end\n\0", 16);
    std::ofstream(dir / "binary.bin", std::ios::binary) << binary;
    // Longer than one block of the reader, ending partway through the last.
    std::string large(200'003, '\0');
    // The pattern repeats every 251 bytes, so blocks of a round size that were swapped or repeated
    // would not match.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
    std::ofstream(dir / "large.bin", std::ios::binary) << large;
    std::ofstream(dir / "empty.txt", std::ios::binary).close();
    std::filesystem::create_directories(dir / "folder");

    struct Case {
        const char* name;
        // An empty optional means failure, which keeps it apart from the empty string of an empty
        // file.
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"binary.bin", binary},   {"large.bin", large},          {"empty.txt", std::string()},
        {"folder", std::nullopt}, {"missing.txt", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::ReadWholeFile(dir / c.name), c.expected);
    }
}

}  // namespace
