#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "launcher/NavigationArrows.h"

namespace quilby {

class ArrowController;

// Turns a quick horizontal swipe into a press of an arrow: a swipe to the left presses the forward arrow,
// to the right the other one; the open channel's arrows while a channel is open, else the grid's.
class SwipeController : public engine::ComponentOf<SwipeController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "SwipeController";
    static inline SwipeController* _instance = nullptr;

    // What a swipe asks of the grid, which fills it in when it is made: an empty question about the home
    // screen answers that it is up, one about a lifted channel that there is none.
    struct Gate {
        std::function<bool()> isInMainMenu;
        std::function<bool()> isLiftingChannel;
    };
    static inline Gate gate;

    // Reads "AllowSwipe" again.
    static void RefreshSetting();

    void SetPageArrows(ArrowController* left, ArrowController* right);
    void SetChannelArrows(ArrowController* left, ArrowController* right);
    bool ShouldCheckSwipe() const { return shouldCheckSwipe_; }
    float SwipeThreshold() const { return swipeThreshold_; }
    float TimeThreshold() const { return timeThreshold_; }

    void RemapReferences(const engine::CloneMap& map) override;
    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void TrackFingerCount();
    void ReadPressesAndReleases();
    void Press(glm::vec2 position);
    void Release(glm::vec2 position);
    void CheckSwipe();
    bool SwipesAllowedNow() const;

    bool shouldCheckSwipe_ = true;
    float swipeThreshold_ = 50;
    float timeThreshold_ = 0.3f;
    glm::vec2 startPosition_{0};
    glm::vec2 endPosition_{0};
    double startTime_ = 0;
    double endTime_ = 0;
    bool pressed_ = false;
    bool cancelMultipleTouches_ = false;
    NavigationArrows arrows_;
};

}  // namespace quilby
