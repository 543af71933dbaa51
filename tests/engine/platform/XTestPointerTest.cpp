/*
 * Drives the X pointer against a throwaway Xvfb server and reads its position back. The helper
 * class starts the server and points DISPLAY at it, and Open is called only after that. DISPLAY
 * belongs to the whole process, so the two tests can't run at once in one process.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/platform/XTestPointer.h"

namespace {

// A real X server of its own, off screen, for as long as the test runs; DISPLAY names it meanwhile.
class XvfbServer {
public:
    XvfbServer() {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(pipeEnds[0]);
            const std::string fd = std::to_string(pipeEnds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            // Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied
            // from the parent.
            _exit(127);
        }
        // While the parent held a write end, the read below would get no end of file and would
        // hang if Xvfb died early.
        close(pipeEnds[1]);
        char number[16] = {};
        const ssize_t read = ::read(pipeEnds[0], number, sizeof number - 1);
        close(pipeEnds[0]);
        if (read <= 0) return;
        // Drops the trailing newline: the three bytes "99\n" become ":99".
        display_ = ":" + std::string(number, static_cast<size_t>(read - (number[read - 1] == '\n' ? 1 : 0)));
        if (const char* old = std::getenv("DISPLAY")) oldDisplay_ = old;
        setenv("DISPLAY", display_.c_str(), 1);
    }
    ~XvfbServer() {
        if (oldDisplay_)
            setenv("DISPLAY", oldDisplay_->c_str(), 1);
        else
            unsetenv("DISPLAY");
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return !display_.empty(); }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::optional<std::string> oldDisplay_;
};

TEST(XTestPointerTest, MovesTheXPointerAndReadsItBackInTheScreensPixels) {
    // Declared before the pointer, so the server is stopped after the pointer is destroyed.
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb (scripts/setup.sh installs it)";
    auto pointer = engine::XTestPointer::Open();
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->DisplaySize(), glm::ivec2(640, 480));
    pointer->MoveTo({123, 321});
    EXPECT_EQ(pointer->Position(), glm::ivec2(123, 321));
    pointer->SetButton(engine::MouseButton::Left, true);
    pointer->SetButton(engine::MouseButton::Left, false);
    pointer->MoveTo({5, 6});
    EXPECT_EQ(pointer->Position(), glm::ivec2(5, 6));
}

TEST(XTestPointerTest, WithoutAnXDisplayThereIsNone) {
    const char* old = std::getenv("DISPLAY");
    // Copied into a string because unsetenv may invalidate what getenv returned.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    unsetenv("DISPLAY");
    EXPECT_EQ(engine::XTestPointer::Open(), nullptr);
    if (saved) setenv("DISPLAY", saved->c_str(), 1);
}

}  // namespace
