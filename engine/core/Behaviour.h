#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

// A component with a lifecycle: Awake when it first becomes active in a scene, OnEnable/OnDisable as it
// becomes active-and-enabled or stops being so, Start before its first Update, Update every frame, and
// OnDestroy when it is destroyed after having woken. Routines run on a behaviour and stop with it.
class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& other);
    ~Behaviour() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on a node that is active in the hierarchy of a scene.
    bool IsActiveAndEnabled() const { return running_; }

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Scene;
    friend class Node;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool running_ = false;
    std::int32_t registryIndex_ = -1;
};

}  // namespace engine
