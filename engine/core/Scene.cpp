/*
 * Drives the life cycle of the behaviours in one node tree. RefreshBehaviour compares what a
 * behaviour should be doing with its flags and calls Awake, OnEnable or StopBehaviour to match;
 * Update runs pending Starts and then Updates; FlushDestroyed carries out queued destroys.
 * Callbacks may change the tree at any point, so loops go by index or by Ref and check state
 * again. running_ gets null holes instead of shifting during an update, and Compact closes them
 * later.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {
namespace {
Scene* g_current = nullptr;
}

Scene::Scene() : root_(std::make_unique<Node>("Root")) {
    root_->AttachToScene(this);
    g_current = this;
}

Scene::~Scene() {
    // Runs OnDisable and OnDestroy while the nodes still exist.
    StopSubtree(root_.get());
    root_.reset();
    // A scene created later has taken over as current and must stay so.
    if (g_current == this) g_current = nullptr;
}

Scene* Scene::Current() {
    return g_current;
}

void Scene::Update() {
    ++updating_;
    // Taken out first, so behaviours enabled by a Start queue for the next Update.
    auto starting = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& ref : starting) {
        Behaviour* behaviour = ref.Get();
        // A behaviour disabled and enabled again before its Start is queued twice; started_ makes
        // the second entry do nothing.
        if (behaviour && behaviour->running_ && !behaviour->started_) {
            behaviour->started_ = true;
            behaviour->Start();
        }
    }
    // Behaviours registered during the loop wait for the next frame.
    size_t count = running_.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* behaviour = running_[i];
        if (behaviour && behaviour->running_ && behaviour->started_) behaviour->Update();
    }
    --updating_;
    Compact();
}

void Scene::FlushDestroyed() {
    // A destroy asked for by OnDestroy waits for the next pass of this loop, not the next frame.
    while (!pendingNodeDestroys_.empty() || !pendingComponentDestroys_.empty()) {
        auto components = std::move(pendingComponentDestroys_);
        pendingComponentDestroys_.clear();
        for (auto& ref : components) {
            Component* component = ref.Get();
            // Null when the component was queued twice or went with its node in an earlier pass.
            if (!component) continue;
            if (auto* behaviour = dynamic_cast<Behaviour*>(component)) StopBehaviour(behaviour, true);
            Node* node = component->GetNode();
            std::erase_if(node->components_, [&](const auto& owned) { return owned.get() == component; });
            Node::TreeChanged();
        }
        auto nodes = std::move(pendingNodeDestroys_);
        pendingNodeDestroys_.clear();
        for (auto& ref : nodes) {
            Node* node = ref.Get();
            if (!node) continue;
            StopSubtree(node);
            // A node without a parent, such as the root, is stopped but not released.
            if (node->Parent()) node->Release();
        }
    }
    Compact();
}

int Scene::RunningBehaviourCount() const {
    return static_cast<int>(
        std::count_if(running_.begin(), running_.end(), [](auto* b) { return b != nullptr; }));
}

void Scene::RefreshSubtree(Node* node) {
    for (size_t i = 0; i < node->components_.size(); ++i) {
        if (auto* behaviour = dynamic_cast<Behaviour*>(node->components_[i].get()))
            RefreshBehaviour(behaviour);
    }
    for (size_t i = 0; i < node->children_.size(); ++i) RefreshSubtree(node->children_[i].get());
}

void Scene::RefreshBehaviour(Behaviour* behaviour) {
    Node* node = behaviour->GetNode();
    // Evaluated again after Awake, which may deactivate the node or destroy the behaviour.
    auto live = [&] {
        return node->GetScene() == this && node->ActiveInHierarchy() && !behaviour->IsDestroyed();
    };
    // enabled_ is not tested here, so a disabled behaviour on an active node still gets Awake.
    if (live() && !behaviour->awoken_) {
        behaviour->awoken_ = true;
        behaviour->Awake();
    }
    bool shouldRun = live() && behaviour->enabled_;
    if (shouldRun && !behaviour->running_) {
        // Set before OnEnable, so a refresh triggered from inside it does not enable the behaviour
        // twice.
        behaviour->running_ = true;
        Register(behaviour);
        if (!behaviour->started_) pendingStart_.emplace_back(behaviour);
        behaviour->OnEnable();
    } else if (!shouldRun && behaviour->running_) {
        // Keeps awoken_ and started_, so enabling it again calls OnEnable but not Awake or Start.
        StopBehaviour(behaviour, false);
    }
}

void Scene::StopSubtree(Node* node) {
    for (auto& child : node->children_) StopSubtree(child.get());
    for (size_t i = 0; i < node->components_.size(); ++i) {
        if (auto* behaviour = dynamic_cast<Behaviour*>(node->components_[i].get()))
            StopBehaviour(behaviour, true);
    }
    // Ended after the callbacks, so this node's behaviours can still reach it through a Ref in
    // OnDestroy; its children are already gone by then.
    node->lifetime_.End();
    for (auto& component : node->components_) component->lifetime_.End();
}

void Scene::StopBehaviour(Behaviour* behaviour, bool destroying) {
    if (behaviour->running_) {
        behaviour->running_ = false;
        Unregister(behaviour);
        routines_.StopAll(behaviour);
        behaviour->OnDisable();
    }
    // A behaviour that never awoke gets no OnDestroy.
    if (destroying && behaviour->awoken_) {
        behaviour->awoken_ = false;
        // Catches routines started since the first StopAll, for instance by OnDisable, or while
        // the behaviour was not running.
        routines_.StopAll(behaviour);
        behaviour->OnDestroy();
    }
    if (destroying) behaviour->lifetime_.End();
}

void Scene::Register(Behaviour* behaviour) {
    behaviour->registryIndex_ = static_cast<std::int32_t>(running_.size());
    running_.push_back(behaviour);
}

void Scene::Unregister(Behaviour* behaviour) {
    if (behaviour->registryIndex_ < 0) return;
    // Leaves a hole, because erasing would shift the slots Update is walking and the indices of
    // later behaviours.
    running_[static_cast<size_t>(behaviour->registryIndex_)] = nullptr;
    behaviour->registryIndex_ = -1;
    ++holes_;
}

// Keeps registration order, and so Update order: [A, null, B] becomes [A, B] and B's index goes
// from 2 to 1.
void Scene::Compact() {
    if (holes_ == 0 || updating_ > 0) return;
    std::erase(running_, nullptr);
    for (size_t i = 0; i < running_.size(); ++i) running_[i]->registryIndex_ = static_cast<std::int32_t>(i);
    holes_ = 0;
}

}  // namespace engine
