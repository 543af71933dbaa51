#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace {

bool SteppedByManager(const Tween& tween) {
    return tween.IsActive() && !tween.IsNested();
}

}  // namespace

TweenManager& TweenManager::Instance() {
    static TweenManager instance;
    return instance;
}

void TweenManager::Add(std::shared_ptr<Tween> tween) {
    if (!tween) {
        Log::Error("TweenManager::Add was given no tween");
        return;
    }
    incoming_.push_back(std::move(tween));
}

void TweenManager::Update(float dt) {
    if (updating_) {
        Log::Error("TweenManager::Update called from inside a tween's callback is ignored");
        return;
    }
    AdmitIncoming();
    updating_ = true;
    // Step and compact in one pass: tweens that ended or joined a sequence are dropped as they are met.
    size_t kept = 0;
    for (size_t i = 0; i < running_.size(); ++i) {
        Tween& tween = *running_[i];
        tween.Step(dt);
        if (!SteppedByManager(tween)) continue;
        if (kept != i) running_[kept] = std::move(running_[i]);
        ++kept;
    }
    running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(kept), running_.end());
    updating_ = false;
}

void TweenManager::KillAll() {
    // Callbacks may add tweens while this runs; those survive, as they were made after the call.
    std::vector<std::shared_ptr<Tween>> victims = running_;
    victims.insert(victims.end(), incoming_.begin(), incoming_.end());
    for (const std::shared_ptr<Tween>& tween : victims)
        if (SteppedByManager(*tween)) tween->Kill();
}

int TweenManager::ActiveCount() const {
    auto counted = [](const std::shared_ptr<Tween>& tween) { return SteppedByManager(*tween); };
    return static_cast<int>(std::count_if(running_.begin(), running_.end(), counted) +
                            std::count_if(incoming_.begin(), incoming_.end(), counted));
}

void TweenManager::Reset() {
    for (const std::shared_ptr<Tween>& tween : running_) tween->MarkKilled(false);
    for (const std::shared_ptr<Tween>& tween : incoming_) tween->MarkKilled(false);
    incoming_.clear();
    // While Update runs it drops the killed tweens itself.
    if (!updating_) running_.clear();
}

void TweenManager::AdmitIncoming() {
    for (std::shared_ptr<Tween>& tween : incoming_)
        if (SteppedByManager(*tween)) running_.push_back(std::move(tween));
    incoming_.clear();
}

}  // namespace engine
