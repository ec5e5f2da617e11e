/*
 * Checks scene-graph behaviour by building small node trees, mostly below the fixture's scene, and
 * comparing the results with numbers worked out by hand. Anything that depends on drawing or on
 * time is driven by frames(n), and a name log or a counter filled by the test's own nodes and
 * callbacks shows what ran and in which order. Nodes from create are autoreleased, so a test that
 * looks at a node after detaching it must do so before the frame ends, or retain it first.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Node.h"
#include "engine/base/Scheduler.h"

using namespace engine;

namespace {

// The tolerance absorbs the float error that sine and cosine bring in at quarter and half turns.
// The label names the table row, which a failing line number inside a loop cannot do.
void expectNear(const Vec2& actual, const Vec2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// Records the order in which nodes draw.
class RecordingNode : public Node {
public:
    // The log is borrowed, not owned, so the vector must outlive the last frame in which this node
    // draws. Autoreleasing lets a caller pass the result straight to addChild without keeping a
    // pointer.
    static RecordingNode* create(const std::string& name, std::vector<std::string>* log) {
        auto* n = new RecordingNode();
        n->setName(name);
        n->_log = log;
        n->autorelease();
        return n;
    }
    // The base draw is not called, so a node adds exactly one entry for each time it is drawn.
    void draw(Renderer*, const Mat4&, uint32_t) override { _log->push_back(getName()); }

private:
    std::vector<std::string>* _log = nullptr;
};

}  // namespace

using NodeTest = EngineFixture;

TEST_F(NodeTest, TransformsAndConversions) {
    struct Case {
        const char* name;
        // Building is deferred to the loop, so a row's nodes come into being only when that row
        // runs and under a fresh root.
        std::function<Node*(Node* root)> build;  // returns the node under test, added below root
        Vec2 nodePoint;
        Vec2 worldPoint;
    };
    const std::vector<Case> cases = {
        {"anchored",
         [](Node* root) {
             Node* n = Node::create();
             n->setContentSize(Size(100, 50));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             // The position places the anchor, not the corner. The anchor is (50, 25) in points,
             // so the node's origin lands at (200 - 50, 300 - 25) = (150, 275).
             n->setPosition(200, 300);
             root->addChild(n);
             return n;
         },
         Vec2(0, 0), Vec2(150, 275)},
        {"rotated 90 clockwise: +y of the node points to +x of the world",
         [](Node* root) {
             Node* n = Node::create();
             n->setContentSize(Size(100, 50));
             n->setPosition(10, 20);
             // A clockwise quarter turn maps (x, y) to (y, -x), so (3, 1) becomes (1, -3), and
             // adding the position (10, 20) gives (11, 17).
             n->setRotation(90);
             root->addChild(n);
             return n;
         },
         Vec2(3, 1), Vec2(11, 17)},
        {"scaled about the anchor",
         [](Node* root) {
             Node* n = Node::create();
             n->setContentSize(Size(10, 10));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             // Unequal factors reveal swapped axes. The point (10, 10) is (5, 5) away from the
             // anchor, which scales to (10, 15), and the anchor itself sits at the parent's
             // origin.
             n->setScaleX(2);
             n->setScaleY(3);
             root->addChild(n);
             return n;
         },
         Vec2(10, 10), Vec2(10, 15)},
        {"nested under a rotated, scaled parent",
         [](Node* root) {
             Node* parent = Node::create();
             parent->setPosition(100, 100);
             parent->setRotation(90);
             parent->setScale(2);
             root->addChild(parent);
             Node* child = Node::create();
             // The parent doubles (10, 0) to (20, 0), turns it clockwise to (0, -20) and adds its
             // own position, which gives (100, 80).
             child->setPosition(10, 0);
             parent->addChild(child);
             return child;
         },
         Vec2(0, 0), Vec2(100, 80)},
        {"anchor ignored for position",
         [](Node* root) {
             Node* n = Node::create();
             n->setContentSize(Size(100, 100));
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             // With this flag the position places the bottom-left corner although the anchor stays
             // at the middle, so the origin is (50, 50) and not (0, 0).
             n->ignoreAnchorPointForPosition(true);
             n->setPosition(50, 50);
             root->addChild(n);
             return n;
         },
         Vec2(0, 0), Vec2(50, 50)},
        {"layer under a moved scene-level parent with anchor",
         [](Node* root) {
             Node* parent = Node::create();
             parent->setContentSize(Size(200, 200));
             parent->setAnchorPoint(Vec2(1, 1));
             parent->setPosition(300, 300);
             root->addChild(parent);
             Node* child = Node::create();
             child->setContentSize(Size(20, 20));
             child->setAnchorPoint(Vec2(0.5f, 0.5f));
             child->setPosition(50, 60);
             // The parent's anchor is its top-right corner, so its origin is at (100, 100) and the
             // child's anchor at (150, 160) in the world. The child's corner is (-10, -10) from
             // that anchor, and the half turn flips it to (10, 10), giving (160, 170).
             child->setRotation(180);
             parent->addChild(child);
             return child;
         },
         Vec2(0, 0), Vec2(160, 170)},
    };
    for (const auto& c : cases) {
        Node* root = Node::create();
        scene->addChild(root);
        Node* n = c.build(root);
        expectNear(n->convertToWorldSpace(c.nodePoint), c.worldPoint, c.name);
        expectNear(n->convertToNodeSpace(c.worldPoint), c.nodePoint, c.name);
        // The AR conversions measure from the anchor instead of the bottom-left corner. In the
        // first row that turns (0, 0) into (-50, -25), while the world point stays the same.
        const Vec2 ar = c.nodePoint - n->getAnchorPointInPoints();
        expectNear(n->convertToWorldSpaceAR(ar), c.worldPoint, c.name);
        expectNear(n->convertToNodeSpaceAR(c.worldPoint), ar, c.name);
        // The affine matrix is a separate way to the same answer and must agree with
        // convertToWorldSpace.
        expectNear(PointApplyAffineTransform(c.nodePoint, n->getNodeToWorldAffineTransform()), c.worldPoint,
                   c.name);
        root->removeFromParent();
    }
}

TEST_F(NodeTest, BoundingBoxIsInParentSpace) {
    Node* parent = Node::create();
    parent->setPosition(1000, 1000);  // must not show in the child's box
    scene->addChild(parent);
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(10, 20);
    parent->addChild(n);
    // The anchor offset (50, 25) is taken from the position (10, 20), which gives the corner (-40,
    // -5).
    const Rect plain = n->getBoundingBox();
    EXPECT_EQ(plain, Rect(-40, -5, 100, 50));

    n->setRotation(90);
    n->setScale(2);
    // Scaling makes the box 200 x 100 and the quarter turn swaps the sides to 100 x 200. It stays
    // centred on the anchor at (10, 20), so the corner is (10 - 50, 20 - 100) = (-40, -80).
    const Rect turned = n->getBoundingBox();
    EXPECT_NEAR(turned.origin.x, -40, 1e-3);
    EXPECT_NEAR(turned.origin.y, -80, 1e-3);
    EXPECT_NEAR(turned.size.width, 100, 1e-3);
    EXPECT_NEAR(turned.size.height, 200, 1e-3);
}

TEST_F(NodeTest, WorldRotationSumsAncestorsInRadians) {
    Node* parent = Node::create();
    parent->setRotation(60);
    scene->addChild(parent);
    Node* child = Node::create();
    child->setRotation(30);
    parent->addChild(child);
    // Rotations are set in degrees but the sum comes back in radians: 60 + 30 = 90 degrees is half
    // of pi.
    EXPECT_NEAR(child->getWordRoation(), 3.14159265f / 2, 1e-6f);
    child->setRotation(-60);
    EXPECT_NEAR(child->getWordRoation(), 0.f, 1e-6f);
}

TEST_F(NodeTest, ChildrenDrawByLocalZThenInsertionOrder) {
    std::vector<std::string> drawn;
    Node* root = RecordingNode::create("root", &drawn);
    scene->addChild(root);
    // The z-orders are added out of sequence on purpose, so the result can come neither from
    // insertion order alone nor from z-order alone.
    root->addChild(RecordingNode::create("a1", &drawn), 1);
    Node* b0 = RecordingNode::create("b0", &drawn);
    root->addChild(b0, 0);
    root->addChild(RecordingNode::create("c1", &drawn), 1);
    root->addChild(RecordingNode::create("d0", &drawn), 0);
    root->addChild(RecordingNode::create("neg", &drawn), -1);
    frames(1);
    // Children with a negative z-order draw before their parent's own draw, the others after it.
    // Equal z-orders keep the order in which they were added: b0 before d0, a1 before c1.
    EXPECT_EQ(drawn, (std::vector<std::string>{"neg", "root", "b0", "d0", "a1", "c1"}));

    // Reordering to an existing z-order puts the child after the ones already there.
    drawn.clear();
    root->reorderChild(b0, 1);
    frames(1);
    EXPECT_EQ(drawn, (std::vector<std::string>{"neg", "root", "d0", "a1", "c1", "b0"}));
    EXPECT_EQ(root->getChildByName("c1")->getLocalZOrder(), 1);
}

TEST_F(NodeTest, AddAndRemoveVariants) {
    Node* root = Node::create();
    scene->addChild(root);
    Node* byTag = Node::create();
    Node* byName = Node::create();
    Node* keep = Node::create();
    root->addChild(byTag, 0, 7);
    root->addChild(byName, 0, std::string("named"));
    root->addChild(keep);
    EXPECT_EQ(root->getChildByTag(7), byTag);
    EXPECT_EQ(root->getChildByName("named"), byName);
    EXPECT_EQ(byTag->getParent(), root);
    EXPECT_TRUE(byTag->isRunning());

    // A node with a parent is not added a second time.
    Node* other = Node::create();
    scene->addChild(other);
    // The call must leave the tree untouched: keep stays under root and is not moved to other.
    other->addChild(keep);
    EXPECT_EQ(keep->getParent(), root);

    root->removeChildByTag(7);
    root->removeChildByName("named");
    EXPECT_EQ(root->getChildrenCount(), 1);
    EXPECT_EQ(byTag->getParent(), nullptr);  // still alive: autoreleased until the frame ends
    keep->removeFromParent();
    EXPECT_EQ(root->getChildrenCount(), 0);
    EXPECT_FALSE(keep->isRunning());
}

TEST_F(NodeTest, OpacityAndColourCascade) {
    Node* parent = Node::create();
    scene->addChild(parent);
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);  // no cascade by default

    // Switching the cascade on takes effect at once on children already present, without setting
    // the parent's opacity again.
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    EXPECT_EQ(child->getOpacity(), 128);
    // The displayed value is the product of both opacities over 255: 128 * 128 / 255 = 64.25, cut
    // to 64. The child's own opacity stays 128.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    Node* late = Node::create();
    parent->addChild(late);
    // A child added later picks up the parent's displayed opacity when it is added.
    EXPECT_EQ(late->getDisplayedOpacity(), 128);

    parent->setColor(Color3B(255, 0, 128));
    child->setColor(Color3B(128, 255, 255));
    // Colour multiplies channel by channel in the same way: 255 * 128 / 255 = 128, 0 * 255 / 255 =
    // 0 and 128 * 255 / 255 = 128.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 0, 128));

    // Without the cascade the children fall back to their own opacity, 128 and 255, so the earlier
    // products must not have overwritten it.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(late->getDisplayedOpacity(), 255);
}

TEST_F(NodeTest, TimersAndUpdatesRunOnlyWhileRunningAndDieWithCleanup) {
    struct Ticker : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    auto* node = new Ticker();
    node->autorelease();
    node->retain();  // survives removal for inspection
    int fired = 0;
    // The callback captures fired by reference, so the timer must be gone before this test
    // returns. The key "tick" is what isScheduled looks up later.
    node->schedule([&](float) { ++fired; }, "tick");
    node->scheduleUpdate();
    frames(3);
    EXPECT_EQ(fired, 0) << "not in the running scene";
    EXPECT_EQ(node->updates, 0);

    scene->addChild(node);
    frames(3);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(node->updates, 3);

    // Without cleanup the timer survives the removal but does not fire, so adding the node back
    // resumes it with no new schedule call.
    node->removeFromParentAndCleanup(false);  // paused, kept
    frames(2);
    EXPECT_EQ(fired, 3);
    scene->addChild(node);
    frames(1);
    EXPECT_EQ(fired, 4);

    node->removeFromParent();  // cleanup cancels
    EXPECT_FALSE(node->isScheduled("tick"));
    scene->addChild(node);
    frames(2);
    EXPECT_EQ(fired, 4);
    EXPECT_EQ(node->updates, 4);
    node->removeFromParent();
    // Balances the retain above; the autorelease covers the reference from new.
    node->release();
}

TEST_F(NodeTest, DestroyedNodeLeavesNoTimerBehind) {
    int fired = 0;
    {
        Node* node = Node::create();
        scene->addChild(node);
        node->schedule([&](float) { ++fired; }, 0.f, "k");
        // Detached without cleanup and dropped: the timer must go with the node.
        node->removeFromParentAndCleanup(false);
    }
    frames(3);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(Director::getInstance()->getScheduler()->getTimerCount(), 0u);
}

TEST_F(NodeTest, SceneAndLayerFillTheWindow) {
    EXPECT_EQ(scene->getContentSize(), Size(640, 1136));
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(640, 1136));
    LayerColor* colored = LayerColor::create(Color4B(255, 0, 0, 128), 10, 20);
    EXPECT_EQ(colored->getContentSize(), Size(10, 20));
    // Vertex 3 is the corner opposite the origin, so it equals the layer's size.
    EXPECT_EQ(colored->getSquareVertices()[3], Vec2(10, 20));
    EXPECT_EQ(colored->getDisplayedOpacity(), 128);
    colored->setOpacity(255);
    // The square's colours are floats from 0 to 1, so changing the byte opacity to 255 has to
    // rewrite them as well.
    EXPECT_FLOAT_EQ(colored->getSquareColors()[0].a, 1.f);
    EXPECT_FLOAT_EQ(colored->getSquareColors()[0].r, 1.f);
}
