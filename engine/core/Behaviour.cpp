/*
 * Passes a behaviour's enabled flag and its routines on to the scene its node is in. Without a
 * node or a scene the flag is still kept, while stop requests do nothing.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace engine {

// Takes over only the enabled flag: the copy has not woken, started or been registered, whatever
// the original has done.
Behaviour::Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Node::TreeChanged();
    Node* node = GetNode();
    if (node && node->GetScene()) node->GetScene()->RefreshBehaviour(this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    // A running behaviour has a node in a scene, which is why the call below uses both unchecked.
    if (!running_) {
        Log::Warning("A routine cannot start on an inactive behaviour: " + TypeName() +
                     (GetNode() ? " on " + GetNode()->Name() : std::string()));
        return {};
    }
    return GetNode()->GetScene()->Routines().Start(this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    if (GetNode() && GetNode()->GetScene()) GetNode()->GetScene()->Routines().Stop(handle);
}

void Behaviour::StopAllRoutines() {
    if (GetNode() && GetNode()->GetScene()) GetNode()->GetScene()->Routines().StopAll(this);
}

}  // namespace engine
