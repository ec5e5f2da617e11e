/*
 * Free functions that work on engine nodes: finding sprites, converting positions and boxes
 * between spaces, re-parenting, and attaching input listeners. They keep no state of their own;
 * what must be found again, such as the debug drawing or the touch blocker, is a child with a
 * fixed tag. Touch helpers build on each other: addSingleTouchListener does the registration, and
 * the swallowing and disabling helpers pass it callbacks that test the touch with isTouchedInNode.
 */
#include "foundation/NodeHelpers.h"

#include <cmath>

#include "engine/2d/DrawNode.h"
#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/Touch.h"
#include "engine/renderer/TextureCache.h"

using namespace engine;

// The frame cache is asked first, so a sheet frame wins over an image file of the same name. A
// plain image is wrapped in a frame that covers its whole texture; null means that neither was
// found.
SpriteFrame* getSpriteFrameU(const std::string& name) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) return frame;
    Texture2D* texture = TextureCache::getInstance()->addImage(name);
    if (!texture) return nullptr;
    const Size& size = texture->getContentSize();
    return SpriteFrame::createWithTexture(texture, Rect(0, 0, size.width, size.height));
}

Sprite* getSpriteU(const std::string& name) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        return Sprite::createWithSpriteFrame(frame);
    }
    return Sprite::create(name);
}

bool setSpriteU(Sprite* sprite, const std::string& name) {
    if (!sprite) return false;
    SpriteFrame* frame = getSpriteFrameU(name);
    if (!frame) return false;
    sprite->setSpriteFrame(frame);
    return true;
}

Rect boundingBox(Node* node, bool world) {
    Rect box = node->getBoundingBox();
    if (world) box.origin = node->convertToWorldSpace(Vec2::ZERO);
    return box;
}

// `relative` is a fraction of the box: for a box at (10, 20) sized 100 by 40, (0.5, 0.5) gives
// (60, 40). Values outside 0 to 1 give points outside the box.
Vec2 posAtNode(Node* node, const Vec2& relative, bool world) {
    Rect r = boundingBox(node, world);
    return Vec2(r.origin.x + relative.x * r.size.width, r.origin.y + relative.y * r.size.height);
}

std::vector<Vec2> vertsFromRect(const Rect& rect) {
    const float x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    return {Vec2(x, y), Vec2(x + w, y), Vec2(x + w, y + h), Vec2(x, y + h)};
}

std::vector<Vec2> contentVerts(Node* node) {
    const Size& size = node->getContentSize();
    std::vector<Vec2> verts = vertsFromRect(Rect(0, 0, size.width, size.height));
    // Each corner is converted on its own, so the result follows the node's rotation and scale and
    // need not be an upright rectangle.
    for (Vec2& v : verts) v = node->convertToWorldSpace(v);
    return verts;
}

// Inverse of placing by anchor: local point (50, 50) in a 200 by 100 node gives (0.25, 0.5). The
// content size must not be zero in either direction, as it is the divisor.
Vec2 worldPos2NodeAnchor(Node* node, const Vec2& worldPos) {
    Vec2 local = node->convertToNodeSpace(worldPos);
    const Size& size = node->getContentSize();
    return Vec2(local.x / size.width, local.y / size.height);
}

// Changes the anchor without moving the picture, for a node that is not rotated, skewed or
// flipped. The box size includes the node's scale: going from anchor x 0 to 0.5 on a box 100 wide
// moves the position by 50. The old anchor is copied before it is overwritten.
void adjustNodeAnchor(Node* node, const Vec2& anchor) {
    const Vec2 old = node->getAnchorPoint();
    const Size size = node->getBoundingBox().size;
    node->setAnchorPoint(anchor);
    node->setPosition(node->getPosition() +
                      Vec2((anchor.x - old.x) * size.width, (anchor.y - old.y) * size.height));
}

void addNode2Center(Node* parent, Node* child, int z) {
    const Size& size = parent->getContentSize();
    child->setPosition(size.width / 2, size.height / 2);
    parent->addChild(child, z);
}

void adjustNode2Center(Node* node) {
    Node* parent = node->getParent();
    if (!parent) return;
    const Size& size = parent->getContentSize();
    node->setPosition(size.width / 2, size.height / 2);
}

// The extra reference keeps the node alive between the two parents, and skipping cleanup keeps its
// actions and schedules. Its position is not converted, so it may show up elsewhere under the new
// parent.
void changeParentNode(Node* node, Node* newParent) {
    node->retain();
    node->removeFromParentAndCleanup(false);
    newParent->addChild(node);
    node->release();
}

// A position is expressed in the parent's space, so the parent does the conversion, not the node.
Vec2 nodePos2WorldPos(Node* node) {
    Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// Looks at ancestors only; the node's own visibility does not count.
bool hasHiddenParents(Node* node) {
    for (Node* p = node->getParent(); p; p = p->getParent()) {
        if (!p->isVisible()) return true;
    }
    return false;
}

// Row by row index for whole cell coordinates: (3, 2) with width 5 gives 2 * 5 + 3 = 13.
int indexFromLoc(const Vec2& location, int width) {
    return static_cast<int>(location.y * width + location.x);
}

// Corner-to-corner width of a regular hexagon from its height between flat sides: 86.6 gives about
// 100.
float hexH2W(float height) {
    return 2.f * height / std::sqrt(3.f);
}

void debugDrawLayer(Node* node, const Color4F& colour) {
    // Lets the drawing follow the node's opacity. The setting stays on afterwards, so the node's
    // other children follow it too.
    node->setCascadeOpacityEnabled(true);
    node->removeChildByTag(kDebugDrawTag);
    DrawNode* draw = DrawNode::create(2);
    const Size& size = node->getContentSize();
    const Vec2& anchor = node->getAnchorPoint();
    draw->drawRect(Vec2::ZERO, Vec2(size.width, size.height), colour);
    draw->drawDot(Vec2(anchor.x * size.width, anchor.y * size.height), 2, colour);
    draw->setTag(kDebugDrawTag);
    node->addChild(draw);
}

bool isTouchedInNode(Node* node, Touch* touch) {
    // Converting to node space already undoes scale and rotation, so the plain content size is the
    // right box to test against.
    Vec2 local = node->convertToNodeSpace(touch->getLocation());
    const Size& size = node->getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(local);
}

EventListenerTouchOneByOne* addSingleTouchListener(Node* node, const TouchBeganFunc& began,
                                                   const TouchFunc& moved, const TouchFunc& ended,
                                                   const TouchFunc& cancelled, bool swallow) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallow);
    if (began) listener->onTouchBegan = began;
    if (moved) listener->onTouchMoved = moved;
    if (ended) listener->onTouchEnded = ended;
    if (cancelled) listener->onTouchCancelled = cancelled;
    // Scene graph priority ties the listener to the node: it follows the drawing order and goes
    // away with the node.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    return listener;
}

EventListenerTouchOneByOne* addSwallowTouchToNode(Node* node, const TouchBeganFunc& began,
                                                  const TouchFunc& ended, bool insideOnly,
                                                  const TouchFunc& cancelled) {
    // Only `take` decides whether the touch is claimed; the result of `began` is ignored, and
    // `began` also runs for touches outside the node. Callbacks are captured by value because the
    // listener outlives this call.
    auto onBegan = [node, began, insideOnly](Touch* touch, Event* event) {
        bool take = !insideOnly || isTouchedInNode(node, touch);
        if (began) began(touch, event);
        return take;
    };
    auto onEnded = [ended](Touch* touch, Event* event) {
        if (ended) ended(touch, event);
    };
    auto onCancelled = [cancelled](Touch* touch, Event* event) {
        if (cancelled) cancelled(touch, event);
    };
    return addSingleTouchListener(node, onBegan, nullptr, onEnded, onCancelled, true);
}

void setNodeUserEnable(Node* node, bool enabled) {
    if (enabled) {
        node->removeChildByTag(kUserDisableTag);
        return;
    }
    // Disabling twice must not stack blockers, since enabling removes just one child by tag.
    if (node->getChildByTag(kUserDisableTag)) return;
    Node* eater = Node::create();
    eater->setTag(kUserDisableTag);
    addSingleTouchListener(
        eater, [node](Touch* touch, Event*) { return isTouchedInNode(node, touch); }, nullptr, nullptr,
        nullptr, true);
    node->addChild(eater);
}

EventListenerKeyboard* addKeyboardListener(Node* node, const KeyFunc& pressed, const KeyFunc& released) {
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = pressed;
    listener->onKeyReleased = released;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    return listener;
}
