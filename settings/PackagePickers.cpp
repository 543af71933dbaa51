#include "settings/PackagePickers.h"

#include "engine/core/Log.h"

namespace quilby {
namespace {

// No picker can be shown yet: the answer is "nothing chosen", and the log says why.
void AnswerWithoutPicker(const char* title, const PackagePickers::Answer& answer) {
    engine::Log::Warning(std::string("No file dialog is available for \"") + title +
                         "\"; nothing was chosen");
    if (answer) answer(std::nullopt);
}

}  // namespace

void PackagePickers::ChooseImport(Answer answer) {
    AnswerWithoutPicker(kImportTitle, answer);
}

void PackagePickers::ChooseExport(const std::string&, Answer answer) {
    AnswerWithoutPicker(kExportTitle, answer);
}

}  // namespace quilby
