/*
 * Checks how a child rectangle's anchors, pivot, position and size turn into world corners inside
 * a parent of 400 x 200. A small detached two-node tree supplies the parent and child, so no
 * engine or scene runs. The tests set layout values on the child, then compare corner 0 (bottom
 * left) with corner 2 or 3 (top right, bottom right).
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

using engine::Node;
using engine::RectTransform;

namespace {

struct Tree {
    std::unique_ptr<Node> root = Node::CreateDetached("root");
    RectTransform* parent = root->AddComponent<RectTransform>();
    Node* childNode = root->Adopt(Node::CreateDetached("child"));
    RectTransform* child = childNode->AddComponent<RectTransform>();
    Tree() {
        parent->SetSizeDelta({400, 200});
        parent->SetPivot({0.5f, 0.5f});
    }
};

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, 1e-3f)))
        << actual.x << "," << actual.y << " vs " << expected.x << "," << expected.y;
}

TEST(RectTransformTest, StretchedCornerAndCentredRectangles) {
    Tree tree;
    struct Case {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        glm::vec3 bottomLeft, topRight;
    };
    const Case cases[] = {
        {"stretched with insets",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {5, 0},
         {-20, -40},
         {-185, -80, 0},
         {195, 80, 0}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 30}, {140, 60, 0}, {190, 90, 0}},
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 60}, {-50, -30, 0}, {50, 30, 0}},
        {"bottom stripe", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 40}, {-200, -90, 0}, {200, -50, 0}},
    };
    // Size is the anchor span plus the size delta, so the first case is 400 - 20 by 200 - 40,
    // centred on x = 5: -185 to 195.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree.child->SetAnchors(c.anchorMin, c.anchorMax);
        tree.child->SetPivot(c.pivot);
        tree.child->SetAnchoredPosition(c.position);
        tree.child->SetSizeDelta(c.sizeDelta);
        auto corners = tree.child->WorldCorners();
        ExpectNear(corners[0], c.bottomLeft);
        ExpectNear(corners[2], c.topRight);
    }
}

TEST(RectTransformTest, StretchInsetsAndSizeSettersKeepAnchors) {
    Tree tree;
    tree.child->SetPivot({0, 1});
    // Insets run left, bottom, right, top: -200 + 10, -100 + 20, 200 - 30 and 100 - 40.
    tree.child->Stretch({10, 20, 30, 40});
    auto corners = tree.child->WorldCorners();
    ExpectNear(corners[0], {-190, -80, 0});
    ExpectNear(corners[2], {170, 60, 0});
    // The anchors still span the parent, so a size of 100 x 50 needs a size delta of -300 x -150.
    tree.child->SetSize({100, 50});
    EXPECT_EQ(tree.child->Size(), glm::vec2(100, 50));
    EXPECT_EQ(tree.child->AnchorMax(), glm::vec2(1, 1));
}

TEST(RectTransformTest, RotationAndScaleTurnAroundThePivot) {
    Tree tree;
    tree.child->Place({0.5f, 0.5f}, {100, 50}, {20, 0}, {0, 0});
    tree.child->SetLocalEulerAngles({0, 0, 90});
    tree.child->SetLocalScale({2, 2, 1});
    auto corners = tree.child->WorldCorners();
    ExpectNear(corners[0], {20, 0, 0});    // the pivot stays put
    ExpectNear(corners[3], {20, 200, 0});  // the bottom edge now points up, twice as long
    ExpectNear(tree.child->LocalPosition(), {20, 0, 0});
    // Both positions agree because the anchor sits at the parent's centre, which is also its
    // pivot.
    tree.child->SetLocalPosition({-30, 5, 0});
    EXPECT_EQ(tree.child->AnchoredPosition(), glm::vec2(-30, 5));
}

}  // namespace
