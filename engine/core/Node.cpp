/*
 * Keeps a tree in which each parent owns its children, and tells the scene when a change may alter
 * which behaviours are active. A move is a Release, which takes the node out of its parent,
 * followed by an Adopt, which inserts it and passes the scene down its subtree. Instantiate copies
 * the tree in one pass, remaps references in a second, and only then adopts the copy. Shape
 * changes raise one global counter, by which results worked out from a tree can be checked for
 * staleness.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Behaviour.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

// Nodes may be made on any thread (templates on a worker); the trees in a scene change on the main one.
std::atomic<std::uint64_t> g_treeVersion{1};

}  // namespace

std::uint64_t Node::TreeVersion() {
    // Only the counter itself is atomic; relaxed order makes no other data visible to the reading
    // thread.
    return g_treeVersion.load(std::memory_order_relaxed);
}

void Node::TreeChanged() {
    g_treeVersion.fetch_add(1, std::memory_order_relaxed);
}

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
    // Cleared by hand to fix the order: left to the members' own destruction, lifetime_ and the
    // components would go before the children.
    children_.clear();
    components_.clear();
    TreeChanged();
}

Node* Node::Create(std::string name, Node* parent) {
    // A null parent means the root of the current scene; the call fails only when there is no such
    // scene either.
    if (!parent && Scene::Current()) parent = Scene::Current()->Root();
    if (!parent) {
        Log::Error("Node::Create without a parent or a scene: " + name);
        return nullptr;
    }
    return parent->Adopt(std::make_unique<Node>(std::move(name)));
}

std::unique_ptr<Node> Node::CreateDetached(std::string name) {
    return std::make_unique<Node>(std::move(name));
}

bool Node::ActiveInHierarchy() const {
    for (const Node* node = this; node; node = node->parent_) {
        if (!node->activeSelf_) return false;
    }
    return true;
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    TreeChanged();
    if (scene_) scene_->RefreshSubtree(this);
}

void Node::SetParent(Node* parent, int index) {
    if (parent == parent_) {
        // Under the same parent a negative index keeps the node's place.
        if (index >= 0) SetSiblingIndex(index);
        return;
    }
    // Adopting an ancestor would close a loop of nodes owning each other, cut off from the rest of
    // the tree.
    if (parent && (parent == this || parent->IsDescendantOf(this))) {
        Log::Error("A node cannot become a child of itself: " + name_);
        return;
    }
    // Without a parent the owning pointer is held elsewhere, so there is nothing here to move.
    if (!parent_) {
        Log::Error("A detached node is handed over with Adopt: " + name_);
        return;
    }
    std::unique_ptr<Node> self = Release();
    // With a null parent, self still owns the subtree and destroys it on return.
    if (parent) parent->Adopt(std::move(self), index);
}

Node* Node::Adopt(std::unique_ptr<Node> child, int index) {
    Node* raw = child.get();
    int count = ChildCount();
    // A negative index or one past the end appends: with 3 children, -1 and 5 both become 3.
    size_t at = index < 0 || index > count ? children_.size() : static_cast<size_t>(index);
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(at), std::move(child));
    raw->parent_ = this;
    TreeChanged();
    // The whole subtree gets its scene before the refresh looks at it.
    raw->AttachToScene(scene_);
    if (scene_) scene_->RefreshSubtree(raw);
    return raw;
}

std::unique_ptr<Node> Node::Release() {
    if (!parent_) return nullptr;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const auto& owned) { return owned.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    TreeChanged();
    // Remembered because AttachToScene clears scene_; the old scene is refreshed after the subtree
    // has left, so that it finds these behaviours no longer in it.
    Scene* oldScene = scene_;
    parent_ = nullptr;
    AttachToScene(nullptr);
    if (oldScene) oldScene->RefreshSubtree(this);
    return self;
}

void Node::AttachToScene(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_) child->AttachToScene(scene);
}

int Node::SiblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return static_cast<int>(i);
    }
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    int from = SiblingIndex();
    int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == to) return;
    auto self = std::move(siblings[static_cast<size_t>(from)]);
    siblings.erase(siblings.begin() + from);
    // The index applies after the removal: in A B C D, moving A to 2 leaves B C D and inserts
    // before D, giving B C A D.
    siblings.insert(siblings.begin() + to, std::move(self));
    TreeChanged();
}

void Node::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(parent_->ChildCount() - 1);
}

bool Node::IsDescendantOf(const Node* ancestor) const {
    for (const Node* node = parent_; node; node = node->parent_) {
        if (node == ancestor) return true;
    }
    return false;
}

// Takes the first child that matches each name and never backtracks: with two children "A", a "B"
// under the second is not found by "A/B". A trailing slash changes nothing, since the rest of the
// path is then empty.
Node* Node::Find(std::string_view path) const {
    const Node* node = this;
    while (!path.empty() && node) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Node* next = nullptr;
        for (const auto& child : node->children_) {
            if (child->name_ == name) {
                next = child.get();
                break;
            }
        }
        node = next;
    }
    return const_cast<Node*>(node);
}

Node* Node::FindDeep(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) return child.get();
        // A child's whole subtree is searched before its next sibling, so a deep match can win
        // over a later direct child.
        if (Node* found = child->FindDeep(name)) return found;
    }
    return nullptr;
}

std::string Node::Path() const {
    // A scene's root is left out, so an Item under Menu under the root gives "Menu/Item". In a
    // detached tree the top node's name is included.
    if (!parent_ || (!parent_->parent_ && parent_->scene_)) return name_;
    return parent_->Path() + "/" + name_;
}

Component* Node::AddComponentObject(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->node_ = this;
    components_.push_back(std::move(component));
    TreeChanged();
    // The component is already owned and knows its node, so OnAttached can use GetNode; the scene
    // refresh comes after it.
    raw->OnAttached();
    if (scene_) {
        if (auto* behaviour = dynamic_cast<Behaviour*>(raw)) scene_->RefreshBehaviour(behaviour);
    }
    return raw;
}

namespace {

std::unique_ptr<Node> CopyTree(const Node& original, CloneMap& map, std::vector<Component*>& copies) {
    auto copy = std::make_unique<Node>(original.Name());
    copy->SetActive(original.ActiveSelf());
    map.Add(&original, copy.get());
    for (const auto& component : original.Components()) {
        // Components and children already marked for destruction are not copied, though they may
        // still be in the tree.
        if (component->IsDestroyed()) continue;
        std::unique_ptr<Component> cloned = component->Clone();
        // The raw pointers are recorded before the move below leaves cloned empty.
        map.Add(component.get(), cloned.get());
        copies.push_back(cloned.get());
        copy->AddComponentObject(std::move(cloned));
    }
    for (const auto& child : original.Children()) {
        if (!child->IsDestroyed()) copy->Adopt(CopyTree(*child, map, copies));
    }
    return copy;
}

}  // namespace

std::unique_ptr<Node> InstantiateDetached(const Node& original) {
    CloneMap map;
    std::vector<Component*> copies;
    auto copy = CopyTree(original, map, copies);
    // Waits for the complete map: a component on the first child may point at something in the
    // last.
    for (Component* component : copies) component->RemapReferences(map);
    return copy;
}

Node* Instantiate(const Node& original, Node* parent) {
    if (!parent && Scene::Current()) parent = Scene::Current()->Root();
    if (!parent) return nullptr;
    // Adopted last, so a scene first sees the copy with its references already remapped.
    return parent->Adopt(InstantiateDetached(original));
}

void Destroy(Node* node) {
    if (!node || node->destroyPending_) return;
    node->destroyPending_ = true;
    Node::TreeChanged();
    if (Scene* scene = node->GetScene()) {
        // Only queued: the node stays in the tree, marked, and a second Destroy returns early.
        scene->pendingNodeDestroys_.emplace_back(node);
    } else if (node->Parent()) {
        // The returned owner is dropped at once, which deletes the subtree. A parentless node
        // outside a scene is only marked, as its owner holds it.
        node->Release();
    }
}

void Destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    component->destroyPending_ = true;
    Node::TreeChanged();
    Node* node = component->GetNode();
    if (Scene* scene = node ? node->GetScene() : nullptr) {
        scene->pendingComponentDestroys_.emplace_back(component);
    } else if (node) {
        std::erase_if(node->components_, [&](const auto& owned) { return owned.get() == component; });
    }
}

}  // namespace engine
