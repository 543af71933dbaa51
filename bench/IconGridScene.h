#pragma once

#include <memory>
#include <vector>

#include "support/TempDir.h"

namespace engine {
class Engine;
}
namespace quilby {
class ChannelAnimation;
class Channel;
}  // namespace quilby

// The launcher's real scene, headless at 1080 x 2400 (five rows, ten cells a page), with 20 full pages:
// 200 channels, each showing its own icon document of three layers, as shipped icons are made: a GIF of
// four frames and two pictures, each with a move, a scale and a scroll over the 5 s loop, and built
// afresh when the loop starts again. Its data folder is a fresh temporary one.
class IconGridScene {
public:
    static constexpr int kPages = 20;
    static constexpr int kLayers = 3;
    static constexpr double kLoopSeconds = 5;

    // drawn: every frame is drawn, as in a window; otherwise only frames that are saved, as in a
    // headless run from the command line.
    explicit IconGridScene(bool drawn);
    ~IconGridScene();
    IconGridScene(const IconGridScene&) = delete;
    IconGridScene& operator=(const IconGridScene&) = delete;

    engine::Engine& Engine() { return *engine_; }
    int Tiles() const { return static_cast<int>(icons_.size()); }
    // Where the icons' loop is, in seconds.
    float IconTime() const;
    // Fills the grid: the channels, their icons and tiles, as loading the channels does.
    void PlaceChannels();

private:
    void WriteGif() const;
    std::unique_ptr<quilby::ChannelAnimation> MakeIcon() const;

    testsupport::TempDir folder_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::unique_ptr<quilby::ChannelAnimation>> icons_;
};
