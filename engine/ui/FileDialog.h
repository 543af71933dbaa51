#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/FileDialogs.h"

namespace engine {

class Button;
class InputField;
class Node;
class Text;

// One open or save dialog on its own overlay canvas (see FileDialogs): a title, parent and home buttons,
// a path field (a typed folder opens with Return, a typed file answers), the folder's subfolders and the
// files of the chosen filter (hidden files left out), a filter button that steps through the filters, a
// name field when saving, and cancel and confirm buttons. A tap on a folder opens it; a tap on a file
// chooses it, a second tap (or the confirm button, or Return) answers with it. Keys, outside the fields:
// Up and Down choose, Backspace goes to the parent, Escape cancels.
//
// Parts by name: "Panel/Title", "Panel/Bar/Parent", "Panel/Bar/Home", "Panel/Bar/Path", "Panel/List"
// with one row per entry under "Viewport/Content" named as the entry, "Panel/Status", "Panel/Name/Field",
// "Panel/Buttons/Filter", "Panel/Buttons/Cancel", "Panel/Buttons/Confirm".
class FileDialog : public ComponentOf<FileDialog, Behaviour> {
public:
    static constexpr const char* kTypeName = "FileDialog";
    // Entries shown at most; a bigger folder shows its first ones and says so.
    static constexpr int kMaxEntries = 2000;

    struct Entry {
        std::string name;
        bool folder = false;
    };

    // Builds the dialog under parent and shows the start folder.
    static FileDialog* Create(Node* parent, FileDialogs::Mode mode, const std::string& title,
                              const std::string& suggestedName, std::vector<FileFilter> filters,
                              FileDialogs::Done done);

    const std::filesystem::path& Folder() const { return folder_; }
    const std::vector<Entry>& Entries() const { return entries_; }
    const std::string& Chosen() const { return chosen_; }
    int FilterIndex() const { return filterIndex_; }
    std::string StatusText() const;

    // Shows folder; one that cannot be read leaves the current one and says why.
    bool Navigate(const std::filesystem::path& folder);
    void GoToParent();
    void GoHome();
    void NextFilter();
    // Chooses the entry of that name (a file), or a folder opens.
    void Press(const std::string& name);
    // A typed path: a folder opens, a file answers; relative to the shown folder, "~" for home.
    void SubmitPath(const std::string& typed);
    // Answers with the chosen file (open) or the typed name (save), when there is one.
    void Confirm();
    void Cancel() { Finish(std::nullopt); }

protected:
    void Update() override;

private:
    void Build(const std::string& title, const std::string& suggestedName);
    void BuildBar(Node* panel);
    void BuildList(Node* panel, float bottom);
    void BuildNameField(Node* panel, float bottom, const std::string& suggestedName);
    void BuildButtons(Node* panel);
    Node* AddRow(const Entry& entry, int index);
    void ShowEntries();
    void Choose(const std::string& name);
    void MoveChoice(int step);
    void ScrollToRow(int index);
    void SetStatus(const std::string& status);
    std::string FilterLabel() const;
    bool Matches(const std::filesystem::path& file) const;
    bool AnyFieldFocused() const;
    void HandleKeys();
    void Finish(std::optional<std::filesystem::path> answer);

    FileDialogs::Mode mode_ = FileDialogs::Mode::Open;
    std::vector<FileFilter> filters_;
    int filterIndex_ = 0;
    FileDialogs::Done done_;
    std::filesystem::path folder_;
    std::vector<Entry> entries_;
    std::string chosen_;
    bool finished_ = false;
    bool fieldFocusedLastFrame_ = false;
    Ref<Node> content_;
    std::vector<Ref<Node>> rows_;
    Ref<InputField> pathField_;
    Ref<InputField> nameField_;
    Ref<Text> status_;
    Ref<Text> filterLabel_;
};

}  // namespace engine
