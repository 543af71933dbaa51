/*
 * Builds a folder browser out of ordinary interface nodes and keeps it running until one answer, a
 * path or a cancel, goes to the caller's callback. Create assembles the widgets first and then
 * calls Navigate, which reads a folder into entries_ and has ShowEntries make one row for each.
 * Row i always stands for entry i, and the keyboard code depends on that. Rows, buttons, text
 * fields, keys and answers waiting in PickAnswers lead either to another Navigate or to Finish.
 * Finish acts once, destroys the dialog's node and calls the callback last.
 */
#include "engine/ui/FileDialog.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Input.h"
#include "engine/platform/PickAnswers.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Above the popups, under the pointer cursors.
constexpr int kSortingOrder = 50;
constexpr glm::vec4 kDim{0.01f, 0.02f, 0.03f, 0.6f};
constexpr glm::vec4 kPanel{0.09f, 0.11f, 0.15f, 1};
constexpr glm::vec4 kWell{0.06f, 0.075f, 0.105f, 1};
constexpr glm::vec4 kInk{0.91f, 0.92f, 0.95f, 1};
constexpr glm::vec4 kFaintInk{0.6f, 0.64f, 0.72f, 1};
constexpr glm::vec4 kAccent{0.31f, 0.55f, 1, 1};
constexpr glm::vec4 kFolder{0.98f, 0.76f, 0.33f, 1};
// Height, gap and padding fix where a row sits: row i starts at 12 + i * (96 + 8), so row 2 starts
// at 220. AddRow, ShowEntries and ScrollToRow each work this out for themselves and must keep
// agreeing.
constexpr float kRowHeight = 96;
constexpr float kRowGap = 8;
constexpr float kListPadding = 12;
// The panel's bands, in design units from its top and bottom edges.
constexpr float kInset = 36;
constexpr float kGap = 24;
constexpr float kTitleTop = 28;
constexpr float kTitleHeight = 70;
// Comes to 28 + 70 + 24 = 122 from the panel's top; the list starts below the bar, at 122 + 100 +
// 24 = 246.
constexpr float kBarTop = kTitleTop + kTitleHeight + kGap;
constexpr float kBarHeight = 100;
constexpr float kStatusHeight = 44;
constexpr float kButtonsBottom = 40;
constexpr float kButtonHeight = 110;
// At this height the fixed bands still leave the list 1150 - 246 - 366 = 538 units when saving,
// and 662 when opening, where there is no name field. A new band has to come out of that.
constexpr float kMinPanelHeight = 1150;

ColorBlock DarkColors() {
    ColorBlock colors;
    colors.normal = {0.165f, 0.2f, 0.27f, 1};
    colors.highlighted = {0.2f, 0.25f, 0.345f, 1};
    colors.pressed = {0.133f, 0.165f, 0.224f, 1};
    colors.selected = {0.184f, 0.227f, 0.314f, 1};
    colors.disabled = {0.133f, 0.16f, 0.215f, 1};
    return colors;
}

ColorBlock AccentColors() {
    ColorBlock colors;
    colors.normal = kAccent;
    colors.highlighted = {0.42f, 0.62f, 1, 1};
    colors.pressed = {0.23f, 0.43f, 0.85f, 1};
    colors.selected = {0.35f, 0.58f, 1, 1};
    return colors;
}

Node* MakeNode(Node* parent, const std::string& name) {
    Node* node = Node::Create(name, parent);
    node->AddComponent<RectTransform>();
    return node;
}

// Across the parent's width (less the insets), at a distance from its top or bottom edge.
Node* Band(Node* parent, const std::string& name, float fromTop, float height, float left = 0,
           float right = 0, bool fromBottom = false) {
    // The anchors span the parent's width, so the size delta is what is taken off it, and the
    // centred pivot needs a shift when the insets differ. In a parent 1000 wide, left 100 and
    // right 20 give a width of 880 moved by 40, which covers 100 to 980. Y grows upwards, hence
    // the negated distance from the top.
    Node* node = MakeNode(parent, name);
    auto* rect = RectTransform::Of(node);
    const float edge = fromBottom ? 0.0f : 1.0f;
    rect->SetAnchors({0, edge}, {1, edge});
    rect->SetPivot({0.5f, edge});
    rect->SetSizeDelta({-(left + right), height});
    rect->SetAnchoredPosition({(left - right) / 2, fromBottom ? fromTop : -fromTop});
    return node;
}

Image* Rounded(Node* node, glm::vec4 color, float radius) {
    auto* image = node->AddComponent<Image>();
    image->SetColor(color);
    image->SetRoundedRect(radius);
    return image;
}

Text* Label(Node* node, const std::string& content, float size, Alignment alignment, glm::vec4 color = kInk) {
    auto* text = node->AddComponent<Text>();
    text->SetText(content);
    text->SetFontSize(size);
    text->SetAlignment(alignment);
    text->SetWrap(false);
    text->SetColor(color);
    // The text must not be the raycast's topmost hit, so that a press on it lands on the button or
    // row behind.
    text->SetRaycastTarget(false);
    return text;
}

Button* DarkButton(Node* parent, const std::string& name, const std::string& label, ColorBlock colors) {
    Button* button = DefaultControls::CreateButton(parent, label);
    button->GetNode()->SetName(name);
    button->SetColors(colors);
    // Relies on CreateButton giving the button a child named "Text" that holds its label.
    Text* text = button->GetNode()->Find<Text>("Text");
    text->SetColor(kInk);
    text->SetBold(true);
    return button;
}

// The field's white surface and dark ink turned to the panel's colours.
InputField* DarkField(Node* parent, const std::string& name, const std::string& placeholder) {
    InputField* field = DefaultControls::CreateInputField(parent, placeholder);
    field->GetNode()->SetName(name);
    ColorBlock colors;
    colors.normal = kWell;
    colors.highlighted = {0.08f, 0.1f, 0.14f, 1};
    colors.pressed = kWell;
    colors.selected = {0.1f, 0.12f, 0.17f, 1};
    field->SetColors(colors);
    field->TextComponent()->SetColor(kInk);
    if (auto* hint = dynamic_cast<Text*>(field->Placeholder())) hint->SetColor(kFaintInk);
    field->SetSelectAllOnFocus(false);
    return field;
}

// A folder: a tab over a body. A file: a page.
void EntryGlyph(Node* row, bool folder) {
    Node* glyph = MakeNode(row, "Glyph");
    // The glyph is 56 wide and centred at 52, so it covers 24 to 80 from the row's left edge;
    // AddRow starts the label at 104 to clear it.
    RectTransform::Of(glyph)->Place({0, 0.5f}, {56, 46}, {52, 0});
    if (folder) {
        Node* tab = MakeNode(glyph, "Tab");
        RectTransform::Of(tab)->Place({0, 1}, {24, 14}, {12, -4});
        Rounded(tab, kFolder, 4)->SetRaycastTarget(false);
        Node* body = MakeNode(glyph, "Body");
        // The body stops 8 below the glyph's top while the tab reaches down to 11, so the two
        // overlap by 3 and show no seam.
        RectTransform::Of(body)->Stretch({0, 0, 0, 8});
        Rounded(body, kFolder, 7)->SetRaycastTarget(false);
    } else {
        Node* page = MakeNode(glyph, "Page");
        RectTransform::Of(page)->Place({0.5f, 0.5f}, {38, 48});
        Rounded(page, kFaintInk, 6)->SetRaycastTarget(false);
    }
}

std::string Lowered(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 are where char is signed. Folding goes byte by byte, not by whole
    // UTF-8 characters.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank text leaves here, so the search for the last character below is sure to find one. For
    // " a b " first is 1 and last is 3, which gives a length of 3.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Confirm joins the name to the shown folder, so a slash and the two dot names, which would lead
// out of it or to the folder itself, are refused. An embedded NUL would cut the name short once it
// is passed on as a C string.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

FileDialog* FileDialog::Create(Node* parent, FileDialogs::Mode mode, const std::string& title,
                               const std::string& suggestedName, std::vector<FileFilter> filters,
                               FileDialogs::Done done) {
    Node* node = MakeNode(parent, "FileDialog");
    // Built inactive, so that the widgets wake up in their own colours instead of fading in from white.
    node->SetActive(false);
    node->AddComponent<Canvas>()->SetSortingOrder(kSortingOrder);
    auto* dialog = node->AddComponent<FileDialog>();
    // The mode and filters must be set before Build, which reads them to decide on the name field,
    // the filter button and the labels. Navigate has to follow Build, since it fills the list,
    // path field and status line made there.
    dialog->mode_ = mode;
    dialog->filters_ = std::move(filters);
    dialog->done_ = std::move(done);
    dialog->Build(title, suggestedName);
    // The start folder may be gone or unreadable, in which case the home folder is tried. If that
    // fails too, the dialog still opens, with an empty list and the reason in the status line.
    if (!dialog->Navigate(FileDialogs::StartFolder())) dialog->Navigate(FileDialogs::HomeFolder());
    node->SetActive(true);
    return dialog;
}

void FileDialog::Build(const std::string& title, const std::string& suggestedName) {
    // The dimmed screen takes every press, so nothing under the dialog reacts.
    GetNode()->AddComponent<Image>()->SetColor(kDim);
    // A wide screen is short in design units: the panel keeps a usable shape and is scaled to fit.
    const float room = Screen::DesignHeight() - 2 * std::clamp(Screen::DesignHeight() * 0.04f, 24.0f, 90.0f);
    // On a design height of 1000 the margin is 40 and the room 920, so the panel is laid out 1150
    // high and scaled by 920 / 1150 = 0.8. At 2400 the margin is capped at 90, the room is 2220
    // and the scale stays 1.
    const float height = std::max(room, kMinPanelHeight);
    Node* panel = MakeNode(GetNode(), "Panel");
    RectTransform::Of(panel)->Place({0.5f, 0.5f}, {Screen::kDesignWidth - 80, height});
    RectTransform::Of(panel)->SetLocalScale(glm::vec3(std::min(1.0f, room / height)));
    Rounded(panel, kPanel, 52);

    Label(Band(panel, "Title", kTitleTop, kTitleHeight, 48, 48), title, 48, Alignment::MiddleCenter);
    BuildBar(panel);
    // From the bottom: the buttons, the name field when saving, the status line, then the list.
    float bottom = kButtonsBottom + kButtonHeight + kGap;
    // bottom is the running height above the panel's lower edge. It starts at 40 + 110 + 24 = 174,
    // and the name field lifts it by 124 to 298. The status line sits there and the list starts 68
    // higher.
    if (mode_ == FileDialogs::Mode::Save) {
        BuildNameField(panel, bottom, suggestedName);
        bottom += kBarHeight + kGap;
    }
    status_ = Label(Band(panel, "Status", bottom, kStatusHeight, 56, 56, true), "", 34, Alignment::MiddleLeft,
                    kFaintInk);
    BuildList(panel, bottom + kStatusHeight + kGap);
    BuildButtons(panel);
}

void FileDialog::BuildList(Node* panel, float bottom) {
    Node* list = MakeNode(panel, "List");
    RectTransform::Of(list)->Stretch({kInset, bottom, kInset, kBarTop + kBarHeight + kGap});
    Rounded(list, kWell, 36);
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->SetHorizontal(false);
    scroll->SetMovement(ScrollRect::MovementType::Clamped);
    Node* viewport = MakeNode(list, "Viewport");
    RectTransform::Of(viewport)->Stretch({0, 4, 0, 4});
    viewport->AddComponent<RectMask>();
    // The content hangs from the viewport's top with no height of its own; ShowEntries sets the
    // height each time the rows change, and that is what gives the scroll view its range.
    Node* content = Band(viewport, "Content", 0, 0);
    scroll->SetViewport(RectTransform::Of(viewport));
    scroll->SetContent(RectTransform::Of(content));
    content_ = content;
}

void FileDialog::BuildNameField(Node* panel, float bottom, const std::string& suggestedName) {
    Node* band = Band(panel, "Name", bottom, kBarHeight, kInset, kInset, true);
    InputField* name = DarkField(band, "Field", "File name");
    RectTransform::Of(name->GetNode())->Stretch();
    name->SetText(suggestedName);
    // Ending the edit is not enough to answer: Return or the keypad's Enter must have gone down in
    // this frame. An edit that ends any other way just leaves the typed name in place.
    name->onEndEdit.AddListener([this](const std::string&) {
        if (Input::GetKeyDown(SDLK_RETURN) || Input::GetKeyDown(SDLK_KP_ENTER)) Confirm();
    });
    nameField_ = name;
}

void FileDialog::BuildBar(Node* panel) {
    Node* bar = Band(panel, "Bar", kBarTop, kBarHeight, kInset, kInset);
    Button* parent = DarkButton(bar, "Parent", "Up", DarkColors());
    RectTransform::Of(parent->GetNode())->Place({0, 0.5f}, {150, kBarHeight}, {75, 0});
    parent->onClick.AddListener([this] { GoToParent(); });
    Button* home = DarkButton(bar, "Home", "Home", DarkColors());
    // Place takes the centre, so 150 + 16 + 85 puts this 170 wide button at 166 to 336, a gap of
    // 16 after the one before it. The path field then begins at 352; a changed width has to be
    // carried through all three.
    RectTransform::Of(home->GetNode())->Place({0, 0.5f}, {170, kBarHeight}, {150 + 16 + 85, 0});
    home->onClick.AddListener([this] { GoHome(); });
    InputField* path = DarkField(bar, "Path", "Folder");
    path->TextComponent()->SetFontSize(34);
    RectTransform::Of(path->GetNode())->Stretch({150 + 16 + 170 + 16, 0, 0, 0});
    // Only Return submits the typed path. Otherwise the field goes back to the folder on show, so
    // that an abandoned edit doesn't leave it naming a different one.
    path->onEndEdit.AddListener([this](const std::string& typed) {
        if (Input::GetKeyDown(SDLK_RETURN) || Input::GetKeyDown(SDLK_KP_ENTER))
            SubmitPath(typed);
        else
            pathField_->SetTextWithoutNotify(folder_.string());
    });
    pathField_ = path;
}

void FileDialog::BuildButtons(Node* panel) {
    Node* buttons = Band(panel, "Buttons", kButtonsBottom, kButtonHeight, kInset, kInset, true);
    Node* filter = MakeNode(buttons, "Filter");
    // Keeps 460 free on the right for two buttons of 210, each with a gap of 20 before it.
    // Measured from the right edge, Cancel covers 440 to 230 and the confirm button 210 to 0.
    RectTransform::Of(filter)->Stretch({0, 0, 2 * 210 + 2 * 20, 0});
    // With one filter or none there is nothing to step through, so the label gets a plain plate
    // instead of a button.
    if (filters_.size() > 1) {
        auto* button = filter->AddComponent<Button>();
        button->SetColors(DarkColors());
        button->onClick.AddListener([this] { NextFilter(); });
        Rounded(filter, glm::vec4(1), 36);
    } else {
        Rounded(filter, kWell, 36);
    }
    Node* label = MakeNode(filter, "Text");
    RectTransform::Of(label)->Stretch({28, 0, 20, 0});
    filterLabel_ = Label(label, FilterLabel(), 30, Alignment::MiddleLeft, kFaintInk);

    Button* cancel = DarkButton(buttons, "Cancel", "Cancel", DarkColors());
    RectTransform::Of(cancel->GetNode())->Place({1, 0.5f}, {210, kButtonHeight}, {-210 - 20 - 105, 0});
    cancel->onClick.AddListener([this] { Cancel(); });
    const bool saving = mode_ == FileDialogs::Mode::Save;
    Button* confirm = DarkButton(buttons, "Confirm", saving ? "Save" : "Open", AccentColors());
    RectTransform::Of(confirm->GetNode())->Place({1, 0.5f}, {210, kButtonHeight}, {-105, 0});
    confirm->onClick.AddListener([this] { Confirm(); });
}

std::string FileDialog::StatusText() const {
    return status_ ? status_->GetText() : std::string();
}

void FileDialog::SetStatus(const std::string& status) {
    if (status_) status_->SetText(status);
}

// A filter named "Images" with png and jpg reads "Images (*.png *.jpg)"; one without extensions
// reads "Images (*)".
std::string FileDialog::FilterLabel() const {
    if (filters_.empty()) return "All files";
    const FileFilter& filter = filters_[static_cast<size_t>(filterIndex_)];
    std::string patterns;
    for (const auto& extension : filter.extensions) patterns += (patterns.empty() ? "*." : " *.") + extension;
    if (patterns.empty()) patterns = "*";
    return filter.name + " (" + patterns + ")";
}

bool FileDialog::Matches(const fs::path& file) const {
    if (filters_.empty()) return true;
    const auto& extensions = filters_[static_cast<size_t>(filterIndex_)].extensions;
    if (extensions.empty()) return true;
    // Only the last extension counts, and its dot is dropped because filters list theirs without
    // one: "Photo.PNG" becomes "png", and "a.tar.gz" is tested as "gz". A file with no extension
    // fails any filter that lists some.
    std::string extension = file.extension().string();
    if (extension.empty()) return false;
    extension = Lowered(extension.substr(1));
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const std::string& wanted) { return Lowered(wanted) == extension; });
}

// The listing is gathered in locals, and entries_, folder_ and chosen_ change only once the folder
// has been opened. A failed call therefore leaves the old list usable and touches nothing but the
// status line.
bool FileDialog::Navigate(const fs::path& folder) {
    std::error_code error;
    fs::path shown = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error) shown = folder.lexically_normal();
    fs::directory_iterator it(shown, fs::directory_options::skip_permission_denied, error);
    if (error) {
        SetStatus("Cannot open " + shown.string() + ": " + error.message());
        Log::Warning("The file dialog cannot open " + shown.string() + ": " + error.message());
        return false;
    }
    std::vector<Entry> folders, files;
    int total = 0;
    // Stepping with an error code reports a failed read instead of throwing. What was read up to
    // then is still shown, and the error stays set for the message after the loop.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        // A separate code keeps one unreadable entry from looking like a failure of the whole
        // listing; such an entry is treated as a file. A link to a folder counts as a folder, as
        // is_directory follows links.
        std::error_code kindError;
        if (it->is_directory(kindError))
            folders.push_back({std::move(name), true});
        else if (Matches(it->path()))
            files.push_back({std::move(name), false});
        ++total;
    }
    // Compared in lower case, so "beta" comes before "Gamma", which plain byte order would
    // reverse. Folders and files are sorted apart to keep all the folders on top.
    auto byName = [](const Entry& a, const Entry& b) { return Lowered(a.name) < Lowered(b.name); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    entries_ = std::move(folders);
    entries_.insert(entries_.end(), files.begin(), files.end());
    SetStatus("");
    // Cut only after sorting, so the entries kept are the first by name and files are dropped
    // before folders.
    if (static_cast<int>(entries_.size()) > kMaxEntries) {
        entries_.resize(kMaxEntries);
        SetStatus("Showing the first " + std::to_string(kMaxEntries) + " of " + std::to_string(total));
    }
    // Set last, so that a failed read replaces the note about a shortened list.
    if (error) SetStatus("Could not read all of " + shown.string() + ": " + error.message());
    // NextFilter passes folder_ itself as the argument, so folder must not be needed in its old
    // form from here on. The name field is left alone, and a name typed for saving survives a
    // change of folder.
    folder_ = shown;
    chosen_.clear();
    if (pathField_) pathField_->SetTextWithoutNotify(folder_.string());
    ShowEntries();
    return true;
}

// Replaces all the rows instead of updating them, in the order of entries_, so that an index into
// one fits the other.
void FileDialog::ShowEntries() {
    Node* content = content_.Get();
    if (!content) return;
    for (const auto& row : rows_)
        if (Node* old = row.Get()) Destroy(old);
    rows_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) rows_.emplace_back(AddRow(entries_[i], static_cast<int>(i)));
    const float rows = static_cast<float>(entries_.size());
    auto* rect = RectTransform::Of(content);
    // Three entries need 24 + 288 + 16 = 328. The max stops an empty list from counting a negative
    // gap, which leaves just the padding of 24.
    rect->SetSizeDelta({0, 2 * kListPadding + rows * kRowHeight + std::max(0.0f, rows - 1) * kRowGap});
    rect->SetAnchoredPosition({0, 0});
}

Node* FileDialog::AddRow(const Entry& entry, int index) {
    const float top = kListPadding + static_cast<float>(index) * (kRowHeight + kRowGap);
    Node* row = Band(content_.Get(), entry.name, top, kRowHeight, 12, 12);
    // Kept inactive until it is complete, for the same reason as the dialog itself: the button
    // should wake up with its final colours.
    row->SetActive(false);
    Rounded(row, glm::vec4(1), 24);
    auto* button = row->AddComponent<Button>();
    ColorBlock colors = DarkColors();
    colors.normal = {0.11f, 0.135f, 0.18f, 1};
    button->SetColors(colors);
    Node* mark = MakeNode(row, "Chosen");
    RectTransform::Of(mark)->Stretch();
    // The mark covers the entire row, so it has to let presses through to the button.
    Rounded(mark, {kAccent.r, kAccent.g, kAccent.b, 0.35f}, 24)->SetRaycastTarget(false);
    mark->SetActive(false);
    EntryGlyph(row, entry.folder);
    Node* label = MakeNode(row, "Label");
    RectTransform::Of(label)->Stretch({104, 0, 24, 0});
    Label(label, entry.name, 40, Alignment::MiddleLeft);
    // The name is copied into the listener because entry refers into entries_, which the next
    // Navigate replaces.
    button->onClick.AddListener([this, name = entry.name] { Press(name); });
    row->SetActive(true);
    return row;
}

void FileDialog::GoToParent() {
    // The root is its own parent, so the comparison stops there instead of reading the same folder
    // again. An empty folder_, left when no folder could be opened, has no parent path.
    if (folder_.has_parent_path() && folder_.parent_path() != folder_) Navigate(folder_.parent_path());
}

void FileDialog::GoHome() {
    Navigate(FileDialogs::HomeFolder());
}

void FileDialog::NextFilter() {
    if (filters_.size() < 2) return;
    // Wraps round: with three filters, index 2 goes back to 0. The folder is then read again, as
    // entries_ holds only what the previous filter let through, and that also clears the choice.
    filterIndex_ = (filterIndex_ + 1) % static_cast<int>(filters_.size());
    if (filterLabel_) filterLabel_->SetText(FilterLabel());
    Navigate(folder_);
}

void FileDialog::Press(const std::string& name) {
    auto entry =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    // A name that is no longer listed is ignored.
    if (entry == entries_.end()) return;
    if (entry->folder) {
        // Navigate replaces entries_, so entry must not be used after this call.
        Navigate(folder_ / name);
    } else if (chosen_ == name) {
        Confirm();
    } else {
        Choose(name);
    }
}

void FileDialog::Choose(const std::string& name) {
    chosen_ = name;
    // Rows carry their entry's name, so comparing names shows the mark on the chosen row and hides
    // it on the rest.
    for (const auto& ref : rows_)
        if (Node* row = ref.Get(); row && row->Find("Chosen"))
            row->Find("Chosen")->SetActive(row->Name() == name);
    if (nameField_) nameField_->SetTextWithoutNotify(name);
}

void FileDialog::MoveChoice(int step) {
    if (entries_.empty()) return;
    auto current =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == chosen_; });
    // With nothing chosen, Down starts at the first entry and Up at the last. The clamp makes the
    // choice stop at the ends instead of wrapping: with five entries, Down from index 4 gives 5
    // and is brought back to 4.
    int index = current == entries_.end() ? (step > 0 ? 0 : static_cast<int>(entries_.size()) - 1)
                                          : static_cast<int>(current - entries_.begin()) + step;
    index = std::clamp(index, 0, static_cast<int>(entries_.size()) - 1);
    const Entry& entry = entries_[static_cast<size_t>(index)];
    Choose(entry.name);
    // Return then presses the chosen row: a folder opens, a file answers.
    if (Node* row = rows_[static_cast<size_t>(index)].Get()) EventSystem::Current().SetSelected(row);
    ScrollToRow(index);
}

void FileDialog::ScrollToRow(int index) {
    Node* content = content_.Get();
    if (!content || !content->Parent()) return;
    auto* rect = RectTransform::Of(content);
    const float view = RectTransform::Of(content->Parent())->Size().y;
    const float top = kListPadding + static_cast<float>(index) * (kRowHeight + kRowGap);
    // offset is how far the content has been moved up, so the view shows offset to offset + view.
    // It changes only as far as the row needs: in a view of 500, row 5 covers 532 to 628 and moves
    // an offset of 0 to 128. A row already in full view moves nothing.
    float offset = rect->AnchoredPosition().y;
    if (top < offset) offset = top;
    if (top + kRowHeight > offset + view) offset = top + kRowHeight - view;
    rect->SetAnchoredPosition({0, std::max(0.0f, offset)});
}

void FileDialog::SubmitPath(const std::string& typed) {
    std::string text = Trimmed(typed);
    if (text.empty()) return;
    fs::path path = text;
    // "~" alone leaves an empty rest, because the min keeps substr within the text, and "~/docs"
    // leaves "docs". Something like "~docs" is not expanded and counts as a name relative to the
    // shown folder.
    if (text == "~" || text.starts_with("~/"))
        path = FileDialogs::HomeFolder() / text.substr(std::min<size_t>(2, text.size()));
    if (path.is_relative()) path = folder_ / path;
    path = path.lexically_normal();
    // The overloads that take an error code return false on failure instead of throwing, so an
    // unreadable path ends in the status message. When saving, the file needn't exist but its
    // parent folder must; "new/" with no such folder is refused, as its file name is empty.
    std::error_code error;
    if (fs::is_directory(path, error)) {
        Navigate(path);
    } else if ((mode_ == FileDialogs::Mode::Open && fs::is_regular_file(path, error)) ||
               (mode_ == FileDialogs::Mode::Save && IsPlainFileName(path.filename().string()) &&
                fs::is_directory(path.parent_path(), error))) {
        Finish(path);
    } else {
        SetStatus("No such folder or file: " + path.string());
    }
}

void FileDialog::Confirm() {
    if (mode_ == FileDialogs::Mode::Open) {
        if (chosen_.empty()) {
            SetStatus("Choose a file first");
            return;
        }
        Finish(folder_ / chosen_);
        return;
    }
    std::string name = Trimmed(nameField_ ? nameField_->GetText() : std::string());
    if (!IsPlainFileName(name)) {
        SetStatus("Type a file name (without a folder)");
        return;
    }
    // A bare name takes the current filter's first extension: "report" becomes "report.txt" when
    // txt is listed first, while "report.v2" already has one and stays. This comes before the
    // folder check, so that the check sees the final name.
    if (!filters_.empty() && fs::path(name).extension().empty()) {
        const auto& extensions = filters_[static_cast<size_t>(filterIndex_)].extensions;
        if (!extensions.empty()) name += "." + extensions.front();
    }
    std::error_code error;
    if (fs::is_directory(folder_ / name, error)) {
        SetStatus(name + " is a folder");
        return;
    }
    Finish(folder_ / name);
}

bool FileDialog::AnyFieldFocused() const {
    return (pathField_ && pathField_->IsFocused()) || (nameField_ && nameField_->IsFocused());
}

void FileDialog::Update() {
    // Finish can be reached earlier in the frame from a button or field, after which neither keys
    // nor a waiting answer may count.
    if (finished_) return;
    if (auto answer = PickAnswers::Take()) {
        Finish(std::move(*answer));
        return;
    }
    // A key that ended a field's editing this frame belongs to the field.
    if (!fieldFocusedLastFrame_ && !AnyFieldFocused()) HandleKeys();
    // Taken after the keys are handled, for use in the next frame. If Escape ends a path edit, the
    // field may already have lost focus by now, but the flag from the previous frame still holds
    // the key back from cancelling the dialog.
    fieldFocusedLastFrame_ = AnyFieldFocused();
}

void FileDialog::HandleKeys() {
    // SDLK_AC_BACK is what SDL reports for Android's back button.
    if (Input::GetKeyDown(SDLK_ESCAPE) || Input::GetKeyDown(SDLK_AC_BACK))
        Cancel();
    else if (Input::GetKeyDown(SDLK_BACKSPACE))
        GoToParent();
    else if (Input::GetKeyDown(SDLK_DOWN))
        MoveChoice(1);
    else if (Input::GetKeyDown(SDLK_UP))
        MoveChoice(-1);
}

// An empty answer means cancelled; the callback still runs, but the start folder for the next
// dialog is remembered only from a real path.
void FileDialog::Finish(std::optional<fs::path> answer) {
    if (finished_) return;
    finished_ = true;
    Log::Info(answer ? "The file dialog answered " + answer->string()
                     : std::string("The file dialog was cancelled"));
    if (answer) FileDialogs::SetStartFolder(answer->parent_path());
    // The callback is moved into a local so that it doesn't depend on the dialog once its node is
    // destroyed. It runs last, with no member used afterwards, which leaves it free to open
    // another dialog.
    FileDialogs::Done done = std::exchange(done_, nullptr);
    Destroy(GetNode());
    if (done) done(std::move(answer));
}

}  // namespace engine
