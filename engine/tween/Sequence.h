#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

// A timeline of tweens and callbacks played as one tween. The sequence owns the tweens put in it and
// drives them itself; its loops and ease (Linear unless set) apply to the whole timeline. It takes new
// content only until it starts playing or is put in another sequence. Incremental loops play as Restart:
// a timeline has no single value to carry on. Create them with Tweens::NewSequence.
class Sequence : public Tween {
public:
    Sequence();

    // At the end of the timeline.
    Sequence& Append(std::shared_ptr<Tween> tween);
    // With the tween appended, joined or inserted last.
    Sequence& Join(std::shared_ptr<Tween> tween);
    Sequence& Insert(float atTime, std::shared_ptr<Tween> tween);
    Sequence& AppendInterval(float seconds);
    // Moves everything already in the sequence later.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(Callback callback);
    Sequence& InsertCallback(float atTime, Callback callback);

protected:
    void Startup() override {}
    void Apply(float easedFraction, int cycle) override;
    void Rewind() override;
    void OnKilled(bool runCallbacks) override;

private:
    struct Item {
        float start;
        float length;
        std::shared_ptr<Tween> tween;
        Callback callback;
        // The tween's local time last shown; below zero while it is not reached.
        float shownLocal = -1;
    };

    bool AcceptsChanges(std::string_view action) const;
    bool AcceptsTween(const std::shared_ptr<Tween>& tween) const;
    bool AcceptsTime(float seconds, std::string_view action) const;
    void AddTween(float atTime, std::shared_ptr<Tween> tween);
    void AddCallback(float atTime, Callback callback);
    void MoveTo(float time);
    void ShowItemAt(Item& item, float time);
    void RewindItems();

    std::vector<Item> items_;
    float lastInsertTime_ = 0;
    // The timeline time last shown; below zero before the first.
    float shownTime_ = -1;
    int shownCycle_ = 0;
};

}  // namespace engine
