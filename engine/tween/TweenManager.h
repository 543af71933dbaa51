#pragma once

#include <memory>
#include <vector>

#include "engine/tween/Tween.h"
// Callers reach the whole library through this header: the factories come with the manager.
#include "engine/tween/Tweens.h"

namespace engine {

// Steps every running tween once a frame, on the main thread. It holds the tweens it steps, so a tween
// lives until it is killed even when nobody else keeps its handle.
class TweenManager {
public:
    static TweenManager& Instance();

    // The factories register every tween they make; a tween added during Update steps from the next one.
    void Add(std::shared_ptr<Tween> tween);
    void Update(float dt);
    // Kills every tween, running their OnKill.
    void KillAll();
    // Tweens alive and not inside a sequence, paused and waiting ones included.
    int ActiveCount() const;
    // Drops every tween without running any callback, for tests and an engine restart.
    void Reset();

private:
    TweenManager() = default;
    void AdmitIncoming();

    std::vector<std::shared_ptr<Tween>> running_;
    std::vector<std::shared_ptr<Tween>> incoming_;
    bool updating_ = false;
};

}  // namespace engine
