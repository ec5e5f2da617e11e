/*
 * Checks who hears an event and in which order: touches, custom events, keys and notifications.
 * Most touch tests build a small node tree, attach logging listeners to it, inject touches and
 * compare the log with the expected sequence. The expected logs spell out the dispatch rules:
 * fixed priorities below zero come first, then scene nodes from front to back, then priorities
 * above zero. Other tests cover listeners that come and go during a dispatch or with their node.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Node.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/RefValues.h"
#include "engine/base/Touch.h"
#include "engine/testing/TouchInjector.h"

using namespace engine;

namespace {

class EventTest : public EngineFixture {
protected:
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    // The rectangle's origin becomes the position in the parent and its size the content size; the
    // default covers the whole 640 x 1136 view. Siblings with equal z are ordered by when they
    // were added, so the order of the calls matters.
    Node* addNode(Node* parent, int z, const Rect& rect = Rect(0, 0, 640, 1136)) {
        Node* n = Node::create();
        n->setPosition(rect.origin);
        n->setContentSize(rect.size);
        parent->addChild(n, z);
        return n;
    }

    // One-by-one listener that logs its phases; claims when `claims` (or, with `inside`, when the
    // touch is inside the node's content).
    EventListenerTouchOneByOne* probe(Node* node, const std::string& name, bool claims, bool swallows,
                                      bool inside = false) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        // Captures by value, because the callbacks run long after the parameters of probe are
        // gone. The phase is logged before the decision, so a declined touch shows up as well.
        l->onTouchBegan = [=](Touch* t, Event*) {
            log.push_back(name + ":began");
            // With inside set, claims is ignored and node must not be null, since it is used for
            // the conversion.
            if (!inside) return claims;
            const Vec2 p = node->convertTouchToNodeSpace(t);
            return Rect(0, 0, node->getContentSize().width, node->getContentSize().height).containsPoint(p);
        };
        l->onTouchMoved = [=](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [=](Touch*, Event*) { log.push_back(name + ":ended"); };
        l->onTouchCancelled = [=](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        // Without a node the listener is returned unregistered, and the caller must add it with a
        // fixed priority.
        if (node) dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    // Shared by the listeners of a test, so it records the order between them; tests clear it
    // between gestures.
    std::vector<std::string> log;
    TouchInjector touches;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(EventTest, SceneGraphOrderIsFrontMostFirstBetweenFixedPriorities) {
    Node* parent = addNode(scene, 0);
    Node* c = addNode(parent, -1);
    Node* a = addNode(parent, 0);
    Node* b = addNode(parent, 0);  // same z as a, added later: in front of a
    Node* d = addNode(parent, 2);
    Node* e = addNode(parent, -5);
    e->setGlobalZOrder(1);  // in front of everything despite its local z
    probe(parent, "P", false, false);
    // No probe claims the touch, so it travels through the whole list and each listener logs its
    // began.
    probe(a, "A", false, false);
    probe(b, "B", false, false);
    probe(c, "C", false, false);
    probe(d, "D", false, false);
    probe(e, "E", false, false);
    auto* pos = probe(nullptr, "fixed+1", false, false);
    dispatcher()->addEventListenerWithFixedPriority(pos, 1);
    auto* neg = probe(nullptr, "fixed-1", false, false);
    dispatcher()->addEventListenerWithFixedPriority(neg, -1);
    auto* neg5 = probe(nullptr, "fixed-5", false, false);
    dispatcher()->addEventListenerWithFixedPriority(neg5, -5);

    touches.tap(Vec2(320, 568));
    // Priorities -5 and -1 come first in ascending order. Among the nodes, E leads by its global
    // z, then D with z 2, then B and A. C has z -1 and so lies behind its parent P. Priority 1
    // closes the list.
    EXPECT_EQ(log, (Log{"fixed-5:began", "fixed-1:began", "E:began", "D:began", "B:began", "A:began",
                        "P:began", "C:began", "fixed+1:began"}));
}

TEST_F(EventTest, ZeroSizeShieldAddedLastSwallowsBeforeItsSiblings) {
    Node* layer = addNode(scene, 0);
    Node* button = addNode(layer, 0, Rect(100, 100, 200, 200));
    probe(layer, "layer", true, false);
    // The false has no effect here, as inside makes the position decide.
    probe(button, "button", false, true, /*inside=*/true);
    Node* shield = Node::create();  // zero size, covers nothing by geometry
    // Same z as the button but added later, so the shield is in front of it. The last argument is
    // the tag used to remove it below.
    layer->addChild(shield, 0, 8989);
    probe(shield, "shield", true, true);

    touches.tap(Vec2(150, 150));
    // The shield claims and swallows, so neither the button nor the layer hears the touch, though
    // it lies within both.
    EXPECT_EQ(log, (Log{"shield:began", "shield:ended"}));

    log.clear();
    // Taking the node out also silences its listener, so the same tap now reaches the button.
    layer->removeChildByTag(8989);
    touches.tap(Vec2(150, 150));
    EXPECT_EQ(log, (Log{"button:began", "button:ended"}));

    log.clear();
    // The button covers 100 to 300 on both axes, so this point misses it. A swallowing listener
    // that declines does not stop the touch.
    touches.tap(Vec2(500, 900));  // outside the button: it declines, the layer claims
    EXPECT_EQ(log, (Log{"button:began", "layer:began", "layer:ended"}));
}

TEST_F(EventTest, OnlyClaimersHearTheRestAndSwallowingHidesTouchesFromAllAtOnce) {
    Node* front = addNode(scene, 1);
    Node* back = addNode(scene, 0);
    // Claims without swallowing at first, so the listeners behind it still get the touch.
    auto* claimer = probe(front, "claimer", true, false);
    probe(back, "decliner", false, false);
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) {
        log.push_back("all:began" + std::to_string(t.size()));
    };
    all->onTouchesMoved = [&](const std::vector<Touch*>&, Event*) { log.push_back("all:moved"); };
    all->onTouchesEnded = [&](const std::vector<Touch*>&, Event*) { log.push_back("all:ended"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(all, back);

    touches.drag(Vec2(10, 10), Vec2(30, 10), 1);
    // In each phase the one-by-one listeners are served before the all-at-once one. The decliner
    // hears began and nothing more, while the all-at-once listener has no claim to make and hears
    // every phase.
    EXPECT_EQ(log, (Log{"claimer:began", "decliner:began", "all:began1", "claimer:moved", "all:moved",
                        "claimer:ended", "all:ended"}));

    log.clear();
    claimer->setSwallowTouches(true);
    touches.drag(Vec2(10, 10), Vec2(30, 10), 1);
    // Once swallowed, the touch reaches neither the decliner behind nor the all-at-once listener.
    EXPECT_EQ(log, (Log{"claimer:began", "claimer:moved", "claimer:ended"}));
}

TEST_F(EventTest, TouchLocationsAndConversion) {
    Node* node = addNode(scene, 0, Rect(100, 200, 50, 50));
    node->setScale(2);
    node->setAnchorPoint(Vec2(0, 0));
    // Each callback overwrites the list, so it holds the values of the latest phase.
    std::vector<Vec2> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        seen = {t->getLocation(), node->convertTouchToNodeSpace(t), t->getLocationInView()};
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) {
        seen = {t->getDelta(), t->getStartLocation(), t->getPreviousLocation()};
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);

    touches.begin(Vec2(120, 240));
    // An ASSERT, since the indexing below would be out of range if the listener had not been
    // called.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], Vec2(120, 240));
    // The node starts at (100, 200) with scale 2 and its anchor in the corner: (120 - 100) / 2 is
    // 10 and (240 - 200) / 2 is 20.
    EXPECT_EQ(seen[1], Vec2(10, 20));
    EXPECT_EQ(seen[2], Vec2(120, 1136 - 240));  // screen pixels, y down
    touches.move(Vec2(125, 250));
    // The delta is (125 - 120, 250 - 240). As this is the first move, the previous location equals
    // the start.
    EXPECT_EQ(seen[0], Vec2(5, 10));
    EXPECT_EQ(seen[1], Vec2(120, 240));
    EXPECT_EQ(seen[2], Vec2(120, 240));
    touches.end(Vec2(125, 250));
}

TEST_F(EventTest, ListenersAddedOrRemovedDuringDispatch) {
    Node* front = addNode(scene, 1);
    Node* back = addNode(scene, 0);
    Node* behind = addNode(scene, -1);
    Node* frontMost = addNode(scene, 5);
    probe(front, "front", false, false);
    EventListener* victim = probe(behind, "victim", false, false);
    bool added = false;
    auto* adder = EventListenerTouchOneByOne::create();
    adder->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("adder:began");
        // Limits the change to the first tap; without the flag, the second tap would add another
        // late listener.
        if (!added) {
            added = true;
            probe(frontMost, "late", false, false);
            dispatcher()->removeEventListener(victim);
        }
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(adder, back);

    touches.tap(Vec2(5, 5));
    // An added listener waits for the next touch, but a removal counts at once: victim is behind
    // adder and had not been reached yet.
    EXPECT_EQ(log, (Log{"front:began", "adder:began"}));  // late waits, victim is gone
    log.clear();
    touches.tap(Vec2(5, 5));
    // Now late takes part, and leads because its node has z 5.
    EXPECT_EQ(log, (Log{"late:began", "front:began", "adder:began"}));

    // A listener removing itself while claiming does not break the gesture of the others.
    log.clear();
    auto* selfRemover = EventListenerTouchOneByOne::create();
    // Removes itself and still returns true, so the dispatcher has to cope with a claimer that is
    // already gone.
    selfRemover->onTouchBegan = [&, selfRemover](Touch*, Event*) {
        log.push_back("self:began");
        dispatcher()->removeEventListener(selfRemover);
        return true;
    };
    // A negative priority puts it ahead of the scene's listeners, which must still be served after
    // it has removed itself.
    dispatcher()->addEventListenerWithFixedPriority(selfRemover, -1);
    touches.tap(Vec2(5, 5));
    touches.tap(Vec2(5, 5));
    // Two taps are logged: self appears in the first one only, and its claim brings no ended
    // phase.
    EXPECT_EQ(log, (Log{"self:began", "late:began", "front:began", "adder:began", "late:began", "front:began",
                        "adder:began"}));
}

TEST_F(EventTest, NodeListenersPauseWhileNotRunningAndGoWithCleanup) {
    Node* node = addNode(scene, 0);
    // Keeps the node alive while it is out of the scene; released at the end.
    node->retain();
    probe(node, "node", false, false);
    // Compared relatively below, so listeners registered elsewhere do not matter.
    const size_t before = dispatcher()->getListenerCount();

    // Without cleanup the listener stays registered but is silent until the node is back in the
    // scene.
    node->removeFromParentAndCleanup(false);
    touches.tap(Vec2(5, 5));
    EXPECT_TRUE(log.empty());
    scene->addChild(node);
    touches.tap(Vec2(5, 5));
    EXPECT_EQ(log, (Log{"node:began"}));

    // With cleanup the listener is removed for good, so adding the node again does not bring it
    // back.
    node->removeFromParent();
    EXPECT_EQ(dispatcher()->getListenerCount(), before - 1);
    scene->addChild(node);
    log.clear();
    touches.tap(Vec2(5, 5));
    EXPECT_TRUE(log.empty());
    node->release();
}

TEST_F(EventTest, CustomEventsAreSynchronousAndCarryUserData) {
    // A local variable can be the payload because the dispatch returns only after the listeners
    // have run.
    int payload = 42;
    std::vector<std::string> heard;
    auto* first = dispatcher()->addCustomEventListener("appEnterBackground", [&](EventCustom* e) {
        heard.push_back("first:" + std::to_string(*static_cast<int*>(e->getUserData())));
    });
    dispatcher()->addCustomEventListener("appEnterBackground", [&](EventCustom* e) {
        heard.push_back("second:" + e->getEventName());
        // The first listener has already run in this dispatch, so its removal shows from the next
        // one on. The listener added here has to wait for the next one too.
        dispatcher()->removeEventListener(first);
        dispatcher()->addCustomEventListener("appEnterBackground",
                                             [&](EventCustom*) { heard.push_back("late"); });
    });
    dispatcher()->addCustomEventListener("other", [&](EventCustom*) { heard.push_back("other"); });

    dispatcher()->dispatchCustomEvent("appEnterBackground", &payload);
    EXPECT_EQ(heard, (Log{"first:42", "second:appEnterBackground"}));

    heard.clear();
    // Sends no user data, which the first listener would dereference, so this relies on its
    // removal above. The second listener adds another late one on this pass, yet late is heard
    // once, from the earlier dispatch.
    dispatcher()->dispatchCustomEvent("appEnterBackground");
    EXPECT_EQ(heard, (Log{"second:appEnterBackground", "late"}));

    // A node's custom listener hears only while the node runs; stopping propagation ends the event.
    Node* node = Node::create();
    auto* stopper = EventListenerCustom::create("appEnterForeground", [&](EventCustom* e) {
        heard.push_back("node");
        e->stopPropagation();
    });
    // The node is not in the scene yet, so the first dispatch passes the stopper by and only the
    // plain listener hears it. Once the node runs, the stopper comes first and ends the event.
    dispatcher()->addEventListenerWithSceneGraphPriority(stopper, node);
    dispatcher()->addCustomEventListener("appEnterForeground",
                                         [&](EventCustom*) { heard.push_back("after"); });
    heard.clear();
    dispatcher()->dispatchCustomEvent("appEnterForeground");
    EXPECT_EQ(heard, (Log{"after"}));
    scene->addChild(node);
    heard.clear();
    dispatcher()->dispatchCustomEvent("appEnterForeground");
    EXPECT_EQ(heard, (Log{"node"}));
}

TEST_F(EventTest, BackAndMenuKeysCanBeStopped) {
    Node* screen = addNode(scene, 0);
    auto* keys = EventListenerKeyboard::create();
    // Only the release is handled, so a press of the same key passes this listener by.
    keys->onKeyReleased = [&](EventKeyboard::KeyCode code, Event* e) {
        if (code == EventKeyboard::KeyCode::KEY_BACK || code == EventKeyboard::KeyCode::KEY_MENU) {
            log.push_back("screen:stopped");
            e->stopPropagation();
        }
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, screen);
    auto* fallback = EventListenerKeyboard::create();
    fallback->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) { log.push_back("fallback"); };
    fallback->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { log.push_back("pressed"); };
    // A positive priority places it after the screen's listener, so it hears just what the screen
    // lets through.
    dispatcher()->addEventListenerWithFixedPriority(fallback, 1);

    const struct {
        EventKeyboard::KeyCode code;
        bool pressed;
        Log expected;
    } cases[] = {
        {EventKeyboard::KeyCode::KEY_BACK, false, {"screen:stopped"}},
        {EventKeyboard::KeyCode::KEY_MENU, false, {"screen:stopped"}},
        {EventKeyboard::KeyCode::KEY_A, false, {"fallback"}},
        {EventKeyboard::KeyCode::KEY_BACK, true, {"pressed"}},
    };
    // Back and menu releases stop at the screen, the A release falls through, and a back press
    // reaches the fallback as pressed.
    for (const auto& c : cases) {
        log.clear();
        EventKeyboard event(c.code, c.pressed);
        dispatcher()->dispatchEvent(&event);
        EXPECT_EQ(log, c.expected) << static_cast<int>(c.code);
    }
}

TEST_F(EventTest, NotificationCarriesItsIntegerObject) {
    NotificationCenter* center = NotificationCenter::getInstance();
    // The center is a shared instance, so observers from elsewhere are dropped first.
    center->reset();
    // Neither posted value is -1, so a missed delivery would show.
    int heard = -1;
    Node* observer = Node::create();
    center->addObserver(
        observer, [&](Ref* object) { heard = static_cast<Integer*>(object)->getValue(); }, "CCB_PLAY_SOUND",
        nullptr);
    center->postNotification("CCB_PLAY_SOUND", Integer::create(17));
    EXPECT_EQ(heard, 17);
    // The observer writes to a local variable, so it must be gone before the test returns. The
    // second post carries 3, and a value still at 17 proves that nobody was called.
    center->removeAllObservers(observer);
    center->postNotification("CCB_PLAY_SOUND", Integer::create(3));
    EXPECT_EQ(heard, 17);
}
