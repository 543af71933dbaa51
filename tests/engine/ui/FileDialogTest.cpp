/*
 * Runs the in-app file dialog over a small folder tree in a temporary directory and checks what it
 * lists and which path it answers. A test opens a dialog through static functions, steps a frame
 * so that it appears, then taps its parts by node path or presses keys. The result arrives through
 * a callback that counts its calls and keeps the last path; a cancel also calls it, with no path.
 * Other tests answer without touching the dialog, through queued picks, an input script or the
 * simulated phone.
 */
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Input.h"
#include "engine/platform/PickAnswers.h"
#include "engine/runtime/InputScript.h"
#include "engine/ui/FileDialog.h"
#include "engine/ui/FileDialogs.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"
#include "support/SimulatedPhoneScope.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDialog = "FileDialog/Panel";

// HOME set to a folder of the test's for its life.
class HomeScope {
public:
    explicit HomeScope(const fs::path& home) {
        // Copied into a string at once, because the setenv below may overwrite or free what getenv
        // points to.
        if (const char* old = std::getenv("HOME")) previous_ = old;
        setenv("HOME", home.c_str(), 1);
    }
    ~HomeScope() {
        if (previous_)
            setenv("HOME", previous_->c_str(), 1);
        else
            unsetenv("HOME");
    }
    HomeScope(const HomeScope&) = delete;
    HomeScope& operator=(const HomeScope&) = delete;

private:
    // Empty when HOME was not set, in which case the destructor removes the variable again instead
    // of leaving an empty one.
    std::optional<std::string> previous_;
};

class FileDialogTest : public testsupport::EngineFixture {
protected:
    FileDialogTest() {
        // The folders come first, since ofstream does not create missing ones. The entries cover a
        // hidden folder and file, an extension in capitals and a file of another kind.
        for (const char* folder : {"docs/packages", "music", ".hidden", "home/inside"})
            fs::create_directories(root / folder);
        for (const char* file : {"icon_7.zip", "Banner.ZIP", "notes.txt", ".secret.zip",
                                 "docs/packages/a.zip", "home/at-home.zip"})
            std::ofstream(root / file) << "bytes";
        // A dialog otherwise starts where the last choice was made, which could be the folder of
        // an earlier test.
        engine::FileDialogs::SetStartFolder(root.Path());
        MakeCamera();
    }

    void OpenZip() {
        engine::FileDialogs::Open("Choose a package", {{"Packages", {"zip"}}}, Answer());
        Step();
    }
    // The callback writes to the fixture, so it must not outlive the test. The count is needed
    // because a cancel leaves answer empty, just as no call at all does.
    engine::FileDialogs::Done Answer() {
        return [this](std::optional<fs::path> path) {
            ++answers;
            answer = std::move(path);
        };
    }
    // Looked up anew on each call, since the node goes away when the dialog closes; the result is
    // then null.
    engine::FileDialog* Dialog() {
        engine::Node* node = Scene().Root()->Find("FileDialog");
        return node ? node->GetComponent<engine::FileDialog>() : nullptr;
    }
    // Folders get a trailing slash, so one comparison checks names, kinds and order. The dialog
    // must be open: its pointer is not checked.
    std::vector<std::string> Shown() {
        std::vector<std::string> names;
        for (const auto& entry : Dialog()->Entries()) names.push_back(entry.name + (entry.folder ? "/" : ""));
        return names;
    }
    void TapRow(const std::string& name) { TapNode(std::string(kDialog) + "/List/Viewport/Content/" + name); }
    void TapPart(const std::string& part) { TapNode(std::string(kDialog) + "/" + part); }
    void PressKey(SDL_Keycode key) {
        engine::Input::InjectKey(key, true);
        Step();
        engine::Input::InjectKey(key, false);
        Step();
    }
    // Types into the field at a part's path, after selecting it with a tap.
    void TypeInto(const std::string& part, const std::string& text) {
        TapPart(part);
        auto* field = NodeAt(std::string(kDialog) + "/" + part)->GetComponent<engine::InputField>();
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(field->IsFocused());
        // Typing replaces the selection. Without it the text would be joined to the path or name
        // already in the field.
        field->SelectAll();
        engine::Input::InjectText(text);
        Step();
    }

    testsupport::TempDir root;
    int answers = 0;
    std::optional<fs::path> answer;
};

TEST_F(FileDialogTest, ListsSubfoldersAndTheFilesOfTheFilterFoldersFirst) {
    OpenZip();
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(engine::FileDialogs::IsShowing());
    // The dialog reports resolved paths, while the temporary directory may be reached through a
    // symbolic link, so the expected path is made canonical too.
    EXPECT_EQ(Dialog()->Folder(), fs::weakly_canonical(root.Path()));
    // Hidden entries and the files of other kinds are left out; the extension's case does not matter.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"docs/", "home/", "music/", "Banner.ZIP", "icon_7.zip"}));
    // The rows show dark from the first frame, not fading in from white.
    auto* row = NodeAt(std::string(kDialog) + "/List/Viewport/Content/docs")->GetComponent<engine::Image>();
    EXPECT_LT(row->Color().r, 0.3f);
    EXPECT_EQ(NodeAt(std::string(kDialog) + "/Bar/Path")->GetComponent<engine::InputField>()->GetText(),
              Dialog()->Folder().string());
}

TEST_F(FileDialogTest, FilterButtonStepsThroughTheFilters) {
    engine::FileDialogs::Open("Choose", {{"Packages", {"zip"}}, {"Notes", {"txt"}}}, Answer());
    Step();
    TapPart("Buttons/Filter");
    EXPECT_EQ(Dialog()->FilterIndex(), 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"docs/", "home/", "music/", "notes.txt"}));
    // With two filters the second tap wraps from 1 back to 0.
    TapPart("Buttons/Filter");
    EXPECT_EQ(Dialog()->FilterIndex(), 0);
}

TEST_F(FileDialogTest, NavigatesIntoAFolderToTheParentAndHome) {
    // Set before the dialog opens and kept to the end of the test, so that the Home button leads
    // into the tree and not to the real home folder.
    HomeScope home(root / "home");
    OpenZip();
    TapRow("docs");
    EXPECT_EQ(Dialog()->Folder(), fs::weakly_canonical(root / "docs"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"packages/"});
    TapPart("Bar/Parent");
    EXPECT_EQ(Dialog()->Folder(), fs::weakly_canonical(root.Path()));
    TapPart("Bar/Home");
    EXPECT_EQ(Dialog()->Folder(), fs::weakly_canonical(root / "home"));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"inside/", "at-home.zip"}));
    EXPECT_EQ(answers, 0);
}

TEST_F(FileDialogTest, TypedPathOpensAFolderOnReturnAndATypedFileAnswers) {
    OpenZip();
    TypeInto("Bar/Path", (root / "docs/packages").string());
    PressKey(SDLK_RETURN);
    EXPECT_EQ(Dialog()->Folder(), fs::weakly_canonical(root / "docs/packages"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"a.zip"});

    // A relative path is taken from the shown folder; one that is not there says so and stays.
    TypeInto("Bar/Path", "../../missing");
    PressKey(SDLK_RETURN);
    EXPECT_EQ(Dialog()->Folder(), fs::weakly_canonical(root / "docs/packages"));
    EXPECT_NE(Dialog()->StatusText().find("No such folder or file"), std::string::npos);

    // From docs/packages two levels up is the root, so this also shows that the failed path left
    // the folder unchanged. The answer comes back without the dots.
    TypeInto("Bar/Path", "../../icon_7.zip");
    PressKey(SDLK_RETURN);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, fs::weakly_canonical(root / "icon_7.zip"));
}

TEST_F(FileDialogTest, TappingAFileChoosesItAndASecondTapOrOpenAnswers) {
    OpenZip();
    TapRow("icon_7.zip");
    EXPECT_EQ(Dialog()->Chosen(), "icon_7.zip");
    EXPECT_EQ(answers, 0);
    TapRow("icon_7.zip");
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, fs::weakly_canonical(root / "icon_7.zip"));
    Step();
    EXPECT_EQ(Scene().Root()->Find("FileDialog"), nullptr);
    EXPECT_FALSE(engine::FileDialogs::IsShowing());

    // The next dialog starts in the folder of that choice; Open with nothing chosen does not answer.
    engine::FileDialogs::Open("Again", {}, Answer());
    Step();
    EXPECT_EQ(Dialog()->Folder(), fs::weakly_canonical(root.Path()));
    TapPart("Buttons/Confirm");
    EXPECT_EQ(answers, 1);
    // An empty filter list lets all kinds through, so notes.txt has a row here.
    TapRow("notes.txt");
    TapPart("Buttons/Confirm");
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(answer, fs::weakly_canonical(root / "notes.txt"));
}

TEST_F(FileDialogTest, KeysChooseOpenAndCancel) {
    OpenZip();
    PressKey(SDLK_DOWN);
    EXPECT_EQ(Dialog()->Chosen(), "docs");
    PressKey(SDLK_RETURN);
    EXPECT_EQ(Dialog()->Folder(), fs::weakly_canonical(root / "docs"));
    PressKey(SDLK_BACKSPACE);
    EXPECT_EQ(Dialog()->Folder(), fs::weakly_canonical(root.Path()));
    // Up picks the last row, as Down picked the first when the dialog had just opened.
    PressKey(SDLK_UP);
    EXPECT_EQ(Dialog()->Chosen(), "icon_7.zip");
    PressKey(SDLK_ESCAPE);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, std::nullopt);
}

TEST_F(FileDialogTest, CancelAnswersNothingAndASecondDialogIsRefused) {
    OpenZip();
    int refused = 0;
    // The refused call is still answered, once and with no path, so its caller is not left
    // waiting. The first dialog stays open and its own callback has not been used.
    engine::FileDialogs::Open("Second", {}, [&](const std::optional<fs::path>& path) {
        EXPECT_EQ(path, std::nullopt);
        ++refused;
    });
    Step();
    EXPECT_EQ(refused, 1);
    TapPart("Buttons/Cancel");
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_FALSE(engine::FileDialogs::IsShowing());
}

TEST_F(FileDialogTest, SaveAnswersTheFolderWithTheTypedName) {
    engine::FileDialogs::Save("Save the package", "icon_7.zip", {{"Packages", {"zip"}}}, Answer());
    Step();
    EXPECT_EQ(NodeAt(std::string(kDialog) + "/Name/Field")->GetComponent<engine::InputField>()->GetText(),
              "icon_7.zip");
    // A tap on a folder enters it in a save dialog too, and so sets where the file will go.
    TapRow("music");
    // A name that holds a folder is refused; a name without an extension takes the filter's.
    TypeInto("Name/Field", "../escape.zip");
    TapPart("Buttons/Confirm");
    EXPECT_EQ(answers, 0);
    TypeInto("Name/Field", "mine");
    TapPart("Buttons/Confirm");
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, fs::weakly_canonical(root / "music") / "mine.zip");
}

TEST_F(FileDialogTest, PickAnswersTheNextDialogOrTheOneShowing) {
    // Queued before the dialog opens, from the working folder when relative.
    engine::PickAnswers::Queue(fs::path("some/file.zip"));
    OpenZip();
    Step();
    EXPECT_EQ(answers, 1);
    // The file does not exist and lies outside the shown folder: a queued pick is passed on
    // without being looked up.
    EXPECT_EQ(answer, fs::current_path() / "some/file.zip");
    // Given while it shows: the save dialog takes it as it is, and "-" is a cancel.
    engine::FileDialogs::Save("Save", "x.zip", {}, Answer());
    Step();
    engine::PickAnswers::Queue(root / "chosen.zip");
    Step();
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(answer, root / "chosen.zip");
    engine::PickAnswers::Queue(std::nullopt);
    OpenZip();
    Step();
    EXPECT_EQ(answers, 3);
    EXPECT_EQ(answer, std::nullopt);
}

TEST_F(FileDialogTest, ScriptedPickAnswersTheDialog) {
    Engine().SetInputScript(engine::InputScript::Parse("0.05 pick " + (root / "icon_7.zip").string() + "\n"));
    OpenZip();
    StepSeconds(0.2);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, root / "icon_7.zip");
}

// The simulated phone stands in for an Android phone's picker.
TEST_F(FileDialogTest, SimulatedPhonePickerTakesPickAnswersAndShowsTheDialogWithoutOne) {
    testsupport::SimulatedPhoneScope phone;
    std::vector<std::optional<std::string>> picked;
    auto record = [&](std::optional<std::string> path) { picked.push_back(std::move(path)); };
    const engine::PhoneBridge::PickRequest zip{"Choose a package", {"application/zip"}};

    engine::PickAnswers::Queue(root / "icon_7.zip");
    ASSERT_TRUE(phone->PickFile(zip, record));
    EXPECT_FALSE(phone->PickFile(zip, record));  // one picker at a time
    // PickFile only starts a request; the queued answer reaches the callback in Poll, which also
    // frees the picker for the next request.
    phone->Poll();
    engine::PickAnswers::Queue(std::nullopt);
    ASSERT_TRUE(phone->PickFile(zip, record));
    phone->Poll();
    EXPECT_EQ(picked,
              (std::vector<std::optional<std::string>>{(root / "icon_7.zip").string(), std::nullopt}));

    // Without an answer it waits, or shows its picker screen: the in-app dialog.
    ASSERT_TRUE(phone->PickFile(zip, record));
    phone->Poll();
    EXPECT_TRUE(phone->PickPending());
    // The waiting request is not restarted: the next Poll hands it to the screen, and from then on
    // it no longer counts as pending.
    phone->SetPickerScreen(engine::FileDialogs::SimulatedPickerScreen());
    phone->Poll();
    Step();
    EXPECT_FALSE(phone->PickPending());
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(NodeAt(std::string(kDialog) + "/Title")->GetComponent<engine::Text>()->GetText(),
              "Choose a package");
    TapRow("notes.txt");
    TapPart("Buttons/Confirm");
    ASSERT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked.back(), fs::weakly_canonical(root / "notes.txt").string());
    // Holds the two queued answers, the cancel as "-"; the choice made in the dialog adds no
    // entry.
    EXPECT_EQ(phone->Succeeded(engine::SimulatedPhone::Call::CompletePick),
              (std::vector<std::string>{(root / "icon_7.zip").string(), "-"}));
}

TEST_F(FileDialogTest, UnreadableFolderKeepsTheShownOne) {
    OpenZip();
    // Navigate reports failure by its result and a status text, and leaves the folder as it was.
    EXPECT_FALSE(Dialog()->Navigate(root / "not-there"));
    EXPECT_EQ(Dialog()->Folder(), fs::weakly_canonical(root.Path()));
    EXPECT_NE(Dialog()->StatusText().find("Cannot open"), std::string::npos);
}

}  // namespace
