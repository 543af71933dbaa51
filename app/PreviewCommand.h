#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>

namespace quilby {

class ChannelAnimation;
class TemporaryFolder;

// "quilby --preview PACKAGE.zip": one animation package on the preview stage, as a banner or an icon by
// its document's type, for an author who has not made a channel for it. The run keeps everything in a
// temporary folder of its own, removed at exit: the unpacked package and the preferences the engine
// keeps. It reads and writes nothing of the launcher's data folder.
class PreviewCommand {
public:
    static constexpr const char* kFlag = "--preview";
    // Exit codes, as inspect's: the run went to its end, the package cannot be read, its document is
    // broken.
    static constexpr int kRan = 0;
    static constexpr int kUnreadable = 1;
    static constexpr int kBroken = 2;

    PreviewCommand();
    ~PreviewCommand();
    PreviewCommand(const PreviewCommand&) = delete;
    PreviewCommand& operator=(const PreviewCommand&) = delete;

    // Makes the run's folder before the engine starts; false, said on err, when it cannot be made.
    bool MakeFolder(std::ostream& err);
    // Where the engine keeps its preferences for this run.
    std::filesystem::path DataFolder() const;
    // With the stage's scene built: unpacks the package and slides its document onto the stage. kRan
    // when it is on, else why not, said on err. Layers whose media cannot be read are named on err and
    // shown as playback shows them.
    int Open(const std::filesystem::path& package, std::ostream& err);
    // Takes the document off the stage; before the engine stops.
    void Close();

private:
    std::unique_ptr<TemporaryFolder> folder_;
    std::unique_ptr<ChannelAnimation> animation_;
};

}  // namespace quilby
