/*
 * Keeps picker answers first in, first out, fixing relative paths on entry so that a later change
 * of working folder cannot move them.
 */
#include "engine/platform/PickAnswers.h"

#include <system_error>

#include "engine/core/Log.h"

namespace engine {

void PickAnswers::Queue(Answer answer) {
    if (answer && answer->is_relative()) {
        // With an error code, absolute reports failure without throwing; the path is then queued
        // as given.
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(*answer, error);
        if (error)
            Log::Warning("Could not take " + answer->string() +
                         " from the working folder: " + error.message());
        else
            answer = absolute.lexically_normal();
    }
    answers_.push_back(std::move(answer));
}

std::optional<PickAnswers::Answer> PickAnswers::Take() {
    if (answers_.empty()) return std::nullopt;
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

}  // namespace engine
