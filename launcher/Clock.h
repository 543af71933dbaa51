#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
class Sequence;
class Text;
}  // namespace engine

namespace quilby {

// The time under the home grid in picture digits: the hour and the minutes as sprites of the digit
// sheet (sprite d is the digit d, 11 the AM mark, 12 the PM mark), a separator that blinks between them
// and, in the 12-hour format, the period mark. The time is the launcher's local time (Date::LocalTime),
// so tests that set it move the clock and the date together.
class Clock : public engine::ComponentOf<Clock, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "Clock";
    static inline Clock* _instance = nullptr;

    static constexpr const char* kFormatPreference = "Is12Format";
    static constexpr const char* kMessagesButton = "MessagesButton";
    static constexpr int kAmSprite = 11;
    static constexpr int kPmSprite = 12;
    // The separator's blink: out, held out, back in, held in.
    static constexpr float kBlinkOutSeconds = 0.15f;
    static constexpr float kBlinkHiddenSeconds = 0.6f;
    static constexpr float kBlinkInSeconds = 0.25f;
    static constexpr float kBlinkShownSeconds = 0.9f;

    // Reads the format preference; the clock redraws in the new format on its next frame.
    static void CheckPeriodText();
    static bool ShouldUpdatePeriod() { return shouldUpdatePeriod; }
    // Shows text on mesh as one sprite per character: "07" gives sprites 0 and 7.
    static void SetNumbers(engine::Text* mesh, std::string_view text);
    // The hour as the clock shows it: 0 to 23, or 12, 1 to 12 and 1 to 11 in the 12-hour format.
    static int ShownHour(int hour, bool twelveHour);

    Clock() = default;
    // A copy keeps the clock's parts, never its blink or what it has drawn.
    Clock(const Clock& other);

    int CurrentMinute() const { return currentMinute_; }
    engine::Sequence* Blink() const { return blink_.get(); }

    void ReadProperties(const engine::PropertyReader& reader) override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline bool shouldUpdatePeriod = false;

    bool HasAllParts() const;
    void BindMessagesButton();
    void StartBlink();
    void StopBlink();
    void ShowPeriod(bool shown);
    void Redraw(const std::tm& now);

    engine::Ref<engine::Text> hourText_;
    engine::Ref<engine::Text> minuteText_;
    engine::Ref<engine::Text> separatorText_;
    engine::Ref<engine::Text> periodText_;
    engine::Ref<engine::RectTransform> minuteHolder_;

    int currentMinute_ = -1;
    bool firstLoad_ = true;
    bool updatedPeriod_ = false;
    std::shared_ptr<engine::Sequence> blink_;
};

}  // namespace quilby
