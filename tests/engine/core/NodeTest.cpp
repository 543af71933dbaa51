/*
 * Checks the node tree and the lifecycle of the behaviours on it. Recorder adds a line to a shared
 * list in each callback, and the tests compare that list with the exact order expected while
 * CoreFrames steps a scene frame by frame. The other tests cover deferred destruction, lookups by
 * path and by component, sibling order, copying a tree, and moving nodes into and out of the
 * scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Node.h"
#include "support/CoreFrames.h"

using engine::Node;

namespace {

// Shared by every Recorder, so the order of calls across several of them would show too. It is
// emptied before each test.
std::vector<std::string> g_calls;

class Recorder : public engine::ComponentOf<Recorder, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "Recorder";
    std::string tag = "r";
    engine::Ref<Node> partner;

    void RemapReferences(const engine::CloneMap& map) override { partner = map.Remap(partner); }

protected:
    void Awake() override { g_calls.push_back(tag + ".Awake"); }
    void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
    void Start() override { g_calls.push_back(tag + ".Start"); }
    void Update() override { g_calls.push_back(tag + ".Update"); }
    void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
};

// The tag is set after AddComponent, so on a node already active in the scene Awake and OnEnable
// have been recorded as "r". Tests that expect another tag in those lines add the recorder to an
// inactive or detached node.
Recorder* AddRecorder(Node* node, std::string tag) {
    auto* recorder = node->AddComponent<Recorder>();
    recorder->tag = std::move(tag);
    return recorder;
}

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    testsupport::CoreFrames frames;
};

TEST_F(NodeTest, LifecycleRunsInOrderAcrossActivationAndDestroy) {
    Node* node = Node::Create("a", frames.Root());
    node->AddComponent<Recorder>();
    // Added while active: Awake and OnEnable at once, Start before the first Update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    frames.Step();
    frames.Step();
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.Update"}));

    g_calls.clear();
    node->SetActive(false);
    frames.Step();
    node->SetActive(true);
    frames.Step();
    // Waking and starting happen once in a component's life, so reactivation brings only OnEnable
    // and Update. The frame stepped while inactive leaves no trace.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable", "r.OnEnable", "r.Update"}));

    g_calls.clear();
    engine::Destroy(node);
    EXPECT_EQ(frames.Root()->ChildCount(), 1) << "destroy waits for the end of the frame";
    frames.Step();
    // The node is still alive during the frame after Destroy is called, so it gets one more Update
    // before it is disabled and destroyed.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Update", "r.OnDisable", "r.OnDestroy"}));
    EXPECT_EQ(frames.Root()->ChildCount(), 0);
}

TEST_F(NodeTest, InactiveParentDelaysAwakeUntilActivated) {
    Node* parent = Node::Create("parent", frames.Root());
    parent->SetActive(false);
    Node* child = Node::Create("child", parent);
    AddRecorder(child, "c");
    EXPECT_TRUE(g_calls.empty());
    // The child's own flag is unaffected by its parent; only the state in the hierarchy is.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

TEST_F(NodeTest, DisabledBehaviourWakesButDoesNotRun) {
    Node* node = Node::Create("a", frames.Root());
    auto* recorder = node->AddComponent<Recorder>();
    // Adding the component to an active node has already woken and enabled it, so disabling it now
    // adds OnDisable. Start is held back until the first frame in which it is enabled.
    recorder->SetEnabled(false);
    frames.Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable"}));
    g_calls.clear();
    recorder->SetEnabled(true);
    frames.Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update"}));
}

TEST_F(NodeTest, DestroyedNodeReadsNullThroughRefsAndComponentDestroyIsDeferred) {
    Node* node = Node::Create("a", frames.Root());
    auto* recorder = AddRecorder(node, "r");
    engine::Ref<Node> nodeRef(node);
    engine::Ref<Recorder> recorderRef(recorder);
    engine::Destroy(recorder);
    // Destroy only marks the component, so the reference stays valid until the frame has been
    // stepped.
    EXPECT_TRUE(recorderRef);
    frames.Step();
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(node->GetComponent<Recorder>(), nullptr);
    engine::Destroy(node);
    frames.Step();
    EXPECT_FALSE(nodeRef);
}

TEST_F(NodeTest, FindWalksPathsAndComponentLookUpsSearchTheTree) {
    Node* content = Node::Create("Content", frames.Root());
    Node* viewport = Node::Create("Viewport", Node::Create("Scroll View", content));
    Node* item = Node::Create("Item", viewport);
    AddRecorder(item, "i");
    EXPECT_EQ(frames.Root()->Find("Content/Scroll View/Viewport/Item"), item);
    EXPECT_EQ(content->Find("Scroll View/Missing"), nullptr);
    // An empty path means the node itself.
    EXPECT_EQ(content->Find(""), content);
    EXPECT_EQ(frames.Root()->FindDeep("Viewport"), viewport);
    // The scene's root is left out, so the result can be passed to Find on that root.
    EXPECT_EQ(item->Path(), "Content/Scroll View/Viewport/Item");
    EXPECT_NE(content->GetComponentInChildren<Recorder>(), nullptr);
    // The search upwards begins at the node itself. It never looks down, so the next line finds
    // nothing from Viewport, whose child holds the recorder.
    EXPECT_EQ(item->GetComponentInParent<Recorder>(), item->GetComponent<Recorder>());
    EXPECT_EQ(viewport->GetComponentInParent<Recorder>(), nullptr);
    viewport->SetActive(false);
    EXPECT_EQ(content->GetComponentInChildren<Recorder>(), nullptr);
    // Passing true includes inactive nodes; without it, Item is skipped because its parent
    // Viewport is inactive.
    EXPECT_NE(content->GetComponentInChildren<Recorder>(true), nullptr);
}

TEST_F(NodeTest, SiblingIndexMovesDrawOrder) {
    Node* parent = Node::Create("p", frames.Root());
    Node* a = Node::Create("a", parent);
    Node* b = Node::Create("b", parent);
    Node* c = Node::Create("c", parent);
    c->SetAsFirstSibling();
    EXPECT_EQ(parent->Child(0), c);
    a->SetAsLastSibling();
    EXPECT_EQ(a->SiblingIndex(), 2);
    // An index past the end is clamped to the last place. The order goes from a, b, c to c, a, b,
    // then c, b, a, and ends as c, a, b.
    b->SetSiblingIndex(99);
    EXPECT_EQ(parent->Child(2), b);
    EXPECT_EQ(parent->Child(0), c);
}

TEST_F(NodeTest, InstantiateCopiesTheTreeAndRemapsInnerReferences) {
    auto templateRoot = Node::CreateDetached("Tile");
    Node* mask = templateRoot->Adopt(Node::CreateDetached("Mask"));
    Node* hidden = templateRoot->Adopt(Node::CreateDetached("Hidden"));
    hidden->SetActive(false);
    // The recorder is on a detached node, so the tag is in place before anything wakes, and the
    // copy records its calls as "t".
    auto* recorder = AddRecorder(templateRoot.get(), "t");
    recorder->partner = mask;
    EXPECT_TRUE(g_calls.empty()) << "templates outside the scene do not wake";

    Node* copy = engine::Instantiate(*templateRoot, frames.Root());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ChildCount(), 2);
    EXPECT_FALSE(copy->Find("Hidden")->ActiveSelf());
    auto* copied = copy->GetComponent<Recorder>();
    ASSERT_NE(copied, recorder);
    EXPECT_EQ(copied->tag, "t");
    EXPECT_EQ(copied->partner.Get(), copy->Find("Mask")) << "the reference follows the copy";
    EXPECT_EQ(recorder->partner.Get(), mask);
    // A single pair of calls shows that only the copy woke and the template stayed asleep.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
}

TEST_F(NodeTest, ReparentingIntoAndOutOfTheSceneRunsTheLifecycle) {
    auto detached = Node::CreateDetached("loose");
    AddRecorder(detached.get(), "l");
    Node* placed = frames.Root()->Adopt(std::move(detached));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"l.Awake", "l.OnEnable"}));
    Node* other = Node::Create("other", frames.Root());
    placed->SetParent(other);
    EXPECT_EQ(placed->Parent(), other);
    auto released = placed->Release();
    // Release hands ownership back to the caller, so leaving the scene disables the component but
    // does not destroy it: OnDisable is the last call, with no OnDestroy after it.
    EXPECT_EQ(g_calls.back(), "l.OnDisable");
    EXPECT_EQ(released->GetScene(), nullptr);
}

}  // namespace
