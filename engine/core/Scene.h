#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

class Node;
class Component;
class Behaviour;

// The live tree: its root node, the behaviours that run, the routines, and the destroys that wait for
// the end of the frame.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene being run; new nodes without a parent go under its root.
    static Scene* Current();

    Node* Root() const { return root_.get(); }
    RoutineScheduler& Routines() { return routines_; }

    // Start for behaviours that have not started, then Update for every running behaviour.
    void Update();
    // Carries out the destroys asked for during the frame.
    void FlushDestroyed();
    int RunningBehaviourCount() const;

private:
    friend class Node;
    friend class Behaviour;
    friend void Destroy(Node*);
    friend void Destroy(Component*);

    // Brings every behaviour under node in line with whether it should run now.
    void RefreshSubtree(Node* node);
    void RefreshBehaviour(Behaviour* behaviour);
    void StopSubtree(Node* node);
    void StopBehaviour(Behaviour* behaviour, bool destroying);
    void Register(Behaviour* behaviour);
    void Unregister(Behaviour* behaviour);
    void Compact();

    std::unique_ptr<Node> root_;
    RoutineScheduler routines_;
    std::vector<Behaviour*> running_;
    std::vector<Ref<Behaviour>> pendingStart_;
    std::vector<Ref<Node>> pendingNodeDestroys_;
    std::vector<Ref<Component>> pendingComponentDestroys_;
    int holes_ = 0;
    int updating_ = 0;
};

}  // namespace engine
