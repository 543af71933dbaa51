/*
 * Parses the command line, then either answers at once, for a package command, help or the list of
 * applications, or starts the engine, builds one scene and runs it to its end. The scene is the
 * gallery, the test scene, a package preview or the launcher: the first that was asked for, in
 * that order. Arguments or an input script that can't be parsed give exit code 2; an engine or
 * scene that can't be set up gives 1.
 */
#include <SDL.h>
#include <SDL_main.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Gallery.h"
#include "app/ListAppsCommand.h"
#include "app/MainScene.h"
#include "app/PackageTools.h"
#include "app/PreferencesScreen.h"
#include "app/PreviewCommand.h"
#include "app/TestScene.h"
#include "engine/core/Log.h"
#include "engine/core/Worker.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedPhone.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/TreeDump.h"
#include "engine/ui/FileDialogs.h"
#include "launcher/AppSource.h"
#include "input/WiimoteController.h"
#include "launcher/PopupController.h"
#include "shop/WebRequestController.h"

namespace {

// SDL turns the left button into a finger of its own; the mouse's own events are dropped, so that the
// launcher sees one finger and no mouse, as on a phone.
int DropMouseEvents(void*, SDL_Event* event) {
    // For an SDL event filter, 0 drops the event and 1 keeps it. Motion and button events pass
    // only with SDL_TOUCH_MOUSEID, the mark SDL puts on mouse events it made from a finger.
    switch (event->type) {
        case SDL_MOUSEMOTION:
            return event->motion.which == SDL_TOUCH_MOUSEID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event->button.which == SDL_TOUCH_MOUSEID;
        case SDL_MOUSEWHEEL:
            return 0;
        default:
            return 1;
    }
}

// QUILBY_WORKER_FINISH_DELAY_MS slows every worker's end, to check that a scripted run does not depend on
// how fast its workers are.
void ApplyWorkerFinishDelay() {
    const char* delay = std::getenv("QUILBY_WORKER_FINISH_DELAY_MS");
    if (!delay) return;
    // atoi gives 0 for text that is not a number, so such a value sets a delay of 0 ms.
    engine::Worker::SetFinishDelay(std::chrono::milliseconds(std::atoi(delay)));
}

void SimulatePhone() {
    auto phone = engine::SimulatedPhone::WithSampleApps();
    // The picker screen is set before Install, which takes the phone over by move.
    phone->SetPickerScreen(engine::FileDialogs::SimulatedPickerScreen());
    engine::PhoneBridge::Install(std::move(phone));
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    SDL_SetEventFilter(&DropMouseEvents, nullptr);
    engine::Log::Info("Running on a simulated phone");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    auto line = quilby::CommandLine::Parse(arguments, error);
    if (!line) {
        std::fprintf(stderr, "quilby: %s\n%s", error.c_str(), quilby::CommandLine::Usage().c_str());
        return 2;
    }
    // The package command, help and the list return before the engine is constructed. The package
    // command is checked first, so it wins over the other two.
    if (!line->packageCommand.empty()) {
        return quilby::PackageTools::Run(line->packageCommand, line->packageOperands, std::cout, std::cerr);
    }
    if (line->showHelp) {
        std::printf("%s", quilby::CommandLine::Usage().c_str());
        return 0;
    }
    if (line->listApps) return quilby::ListAppsCommand::Run(std::cout);

    ApplyWorkerFinishDelay();
    // Declared before the engine, so that its folder outlives everything the engine keeps open in it.
    quilby::PreviewCommand preview;
    const bool previewing = !line->previewPackage.empty();
    if (previewing) {
        if (!preview.MakeFolder(std::cerr)) return quilby::PreviewCommand::kUnreadable;
        // Has to be in the settings before the engine is constructed from them; it replaces the
        // data folder they held.
        line->engine.dataDir = preview.DataFolder();
    }

    engine::Engine engine(line->engine);
    if (!engine.Ok()) return 1;
    engine::Platform::SetDevelopment(line->development);
    if (line->simulatePhone) SimulatePhone();
    // The simulated phone comes with its own sample applications, so a source is chosen only
    // without it.
    if (!line->simulatePhone)
        quilby::AppSource::Set(
            quilby::AppSource::Choose(line->apps, line->engine.headless, line->development));
    if (!line->inputScript.empty()) {
        try {
            engine.SetInputScript(engine::InputScript::Load(line->inputScript));
        } catch (const engine::InputScript::ParseError& parseError) {
            engine::Log::Error(parseError.what());
            return 2;
        }
    }
    if (!line->screenshot.empty()) engine.SetFinalScreenshot(line->screenshot);
    if (line->gallery) {
        quilby::Gallery::Build(engine.GetScene());
    } else if (line->testScene) {
        quilby::TestScene::Build(engine.GetScene());
    } else if (previewing) {
        if (!quilby::MainScene::Build(engine.GetScene(), quilby::MainScene::kPreviewLayout)) return 1;
        // Open gives 0 on success; any other value becomes the exit code.
        if (int refused = preview.Open(line->previewPackage, std::cerr)) return refused;
    } else if (!quilby::MainScene::Build(engine.GetScene()) ||
               (line->preferences && !quilby::PreferencesScreen::Build(engine.GetScene()))) {
        // Also reached when the launcher is built but the preferences screen asked for is not: the
        // second Build runs only after the first has succeeded.
        return 1;
    }
    if (!line->serviceUrl.empty()) quilby::WebRequestController::SetHost(line->serviceUrl);
    const bool launcher = !line->gallery && !line->testScene && !previewing;
    if (launcher && !quilby::WiimoteController::UseRunOptions(line->wiimote)) return 2;
    if (!line->popup.empty()) {
        auto close = [] { quilby::PopupController::ClosePopup(); };
        quilby::PopupController::ShowPopup(line->popup, {.onYes = close, .onNo = close});
    }

    int exitCode = engine.Run();
    preview.Close();
    // A screenshot that is missing after the run, or a tree that can't be written, turns even a
    // good run into exit code 1.
    if (!line->screenshot.empty() && !std::filesystem::exists(line->screenshot)) exitCode = 1;
    if (!line->dumpTree.empty() && !engine::TreeDump::Write(engine.GetScene(), line->dumpTree)) exitCode = 1;
    return exitCode;
}
