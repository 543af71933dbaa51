/*
 * Plays tweens and callbacks from one clock. The building calls check their input, place an Item
 * at a start time and stretch the duration to cover it. Playback arrives from the base class
 * through Apply, which turns eased progress into a timeline time; MoveTo then fires the callbacks
 * passed, and ShowItemAt hands each tween its local time. What was last shown is remembered for
 * the timeline and for each item, so that a move can be told forwards from backwards and unchanged
 * tweens are left alone.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

Sequence::Sequence() : Tween(0) {
    // An ease here bends the clock of all the content, so the timeline runs evenly by default.
    SetEase(Ease::Linear);
}

Sequence& Sequence::Append(std::shared_ptr<Tween> tween) {
    if (!AcceptsChanges("Append") || !AcceptsTween(tween)) return *this;
    // Appending 2 s and then 3 s starts the second at 2 and makes the total 5. Joining 4 s then
    // also starts at 2 and stretches the total to 6.
    lastInsertTime_ = Duration();
    AddTween(lastInsertTime_, std::move(tween));
    return *this;
}

Sequence& Sequence::Join(std::shared_ptr<Tween> tween) {
    if (!AcceptsChanges("Join") || !AcceptsTween(tween)) return *this;
    AddTween(lastInsertTime_, std::move(tween));
    return *this;
}

Sequence& Sequence::Insert(float atTime, std::shared_ptr<Tween> tween) {
    if (!AcceptsChanges("Insert") || !AcceptsTime(atTime, "Insert") || !AcceptsTween(tween)) return *this;
    lastInsertTime_ = atTime;
    AddTween(atTime, std::move(tween));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (!AcceptsChanges("AppendInterval") || !AcceptsTime(seconds, "AppendInterval")) return *this;
    SetDuration(Duration() + seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (!AcceptsChanges("PrependInterval") || !AcceptsTime(seconds, "PrependInterval")) return *this;
    for (Item& item : items_) item.start += seconds;
    // Moved along with the items so that a following Join still lines up with the last tween.
    lastInsertTime_ += seconds;
    SetDuration(Duration() + seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(Callback callback) {
    if (AcceptsChanges("AppendCallback")) AddCallback(Duration(), std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float atTime, Callback callback) {
    if (AcceptsChanges("InsertCallback") && AcceptsTime(atTime, "InsertCallback"))
        AddCallback(atTime, std::move(callback));
    return *this;
}

void Sequence::Apply(float easedFraction, int cycle) {
    const float time = std::clamp(easedFraction, 0.f, 1.f) * Duration();
    if (cycle != shownCycle_) {
        // A yoyo turns round where it stands; the other loop types begin the timeline afresh.
        if (GetLoopType() != LoopType::Yoyo) RewindItems();
        shownCycle_ = cycle;
    }
    MoveTo(time);
}

void Sequence::Rewind() {
    RewindItems();
    shownCycle_ = 0;
}

void Sequence::OnKilled(bool runCallbacks) {
    // MarkKilled is called directly because Kill is refused on a nested tween.
    for (Item& item : items_)
        if (item.tween) item.tween->MarkKilled(runCallbacks);
}

bool Sequence::AcceptsChanges(std::string_view action) const {
    if (killed_ || started_ || elapsedDelay_ > 0 || nested_) {
        Log::Error(std::string(action) +
                   " refused: a sequence takes no new content once it has begun, "
                   "been killed or been put in another sequence");
        return false;
    }
    return true;
}

bool Sequence::AcceptsTween(const std::shared_ptr<Tween>& tween) const {
    const char* problem = nullptr;
    if (!tween)
        problem = "the tween is null";
    else if (tween.get() == this)
        problem = "a sequence cannot contain itself";
    else if (tween->nested_)
        problem = "the tween is already in a sequence";
    else if (tween->killed_)
        problem = "the tween was killed";
    else if (tween->started_ || tween->elapsedDelay_ > 0)
        problem = "the tween is already running on its own";
    else if (tween->loops_ < 0)
        problem = "endless loops have no end on a timeline";
    if (!problem) return true;
    Log::Error(std::string("A sequence refused a tween: ") + problem);
    return false;
}

bool Sequence::AcceptsTime(float seconds, std::string_view action) const {
    if (std::isfinite(seconds) && seconds >= 0) return true;
    Log::Error(std::string(action) + " refused: times are zero or more seconds, not " +
               std::to_string(seconds));
    return false;
}

void Sequence::AddTween(float atTime, std::shared_ptr<Tween> tween) {
    tween->nested_ = true;
    // Worked out once, which is why delay and loops are locked on a nested tween. A delay of 1 and
    // 3 loops of 2 s make 7.
    const float length = tween->delay_ + tween->duration_ * static_cast<float>(tween->loops_);
    SetDuration(std::max(Duration(), atTime + length));
    items_.push_back({atTime, length, std::move(tween), nullptr});
}

void Sequence::AddCallback(float atTime, Callback callback) {
    if (!callback) {
        Log::Error("A sequence refused an empty callback");
        return;
    }
    SetDuration(std::max(Duration(), atTime));
    items_.push_back({atTime, 0, nullptr, std::move(callback)});
}

void Sequence::MoveTo(float time) {
    if (time == shownTime_) return;
    const float from = shownTime_;
    shownTime_ = time;
    // Forwards in the order of insertion, backwards in reverse, so that of two tweens of one value the
    // later one wins going forwards and the earlier one going back.
    if (time > from) {
        for (Item& item : items_) {
            if (item.tween) {
                ShowItemAt(item, time);
            } else if (from < item.start && item.start <= time) {
                // The range excludes from and includes time, so a callback on a boundary fires
                // once; beginning at -1 lets one at time 0 fire.
                item.callback();
                if (killed_) return;
            }
        }
        return;
    }
    for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
        if (item->tween) {
            ShowItemAt(*item, time);
        } else if (time <= item->start && item->start < from) {
            // Going back, the range includes time and excludes from, so a callback at the very end
            // does not fire again when a yoyo turns.
            item->callback();
            if (killed_) return;
        }
    }
}

void Sequence::ShowItemAt(Item& item, float time) {
    const float local = time - item.start;
    if (local < 0) {
        // Stepping back before the start restores the tween's first value, once.
        if (item.shownLocal >= 0) item.tween->ShowStart();
        item.shownLocal = -1;
        return;
    }
    // A tween that has been passed is held at its end: start 2 and length 3 at time 6 give 4, cut
    // to 3, and the equality test keeps it from finishing again.
    const float clamped = std::min(local, item.length);
    if (clamped == item.shownLocal) return;
    item.shownLocal = clamped;
    item.tween->DriveTo(clamped);
}

void Sequence::RewindItems() {
    // The last inserted goes first, so the earliest tween of a value has the final say: after 0 to
    // 1 and then 1 to 5, the value ends at 0, not 1.
    for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
        if (item->tween && item->shownLocal >= 0) item->tween->ShowStart();
        item->shownLocal = -1;
    }
    shownTime_ = -1;
}

}  // namespace engine
