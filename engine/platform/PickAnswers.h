#pragma once

#include <deque>
#include <filesystem>
#include <optional>

namespace engine {

// Answers for pickers and file dialogs given ahead of time by input scripts and tests, so that a run
// chooses files without a person. Each answer goes to the next picker or dialog that asks (one already
// showing takes it at once): a path, or a cancel. Main thread only.
class PickAnswers {
public:
    // A path, or nothing for a cancel.
    using Answer = std::optional<std::filesystem::path>;

    // A relative path is taken from the working folder, as it is when queued.
    static void Queue(Answer answer);
    // The oldest answer not taken yet, or nothing when none waits.
    static std::optional<Answer> Take();
    static void Clear() { answers_.clear(); }

private:
    static inline std::deque<Answer> answers_;
};

}  // namespace engine
