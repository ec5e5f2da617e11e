/*
 * Implements the scene tree: nodes own a list of children, inherit transforms, colour and opacity
 * from their parents, and enter or leave the running state together. Setters mostly just mark
 * cached values dirty; the matrices are rebuilt when asked for or during visit, which passes
 * change flags down the tree and draws in z-order. Actions, timers and event listeners are
 * delegated to three shared services that the node retains and addresses with itself as the
 * target. What is started on a node that is not running is registered as paused, and onEnter
 * resumes it. Removing a child runs its exit handlers first, then the optional cleanup, and only
 * then breaks the parent link.
 */
#include "engine/2d/Node.h"

#include <algorithm>
#include <cstdio>

#include "engine/2d/Action.h"
#include "engine/2d/ActionManager.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Touch.h"

namespace engine {

// Shared by the whole program and advanced on each add or reorder, so among siblings of equal
// z-order the larger number means the later arrival.
unsigned int Node::s_globalOrderOfArrival = 1;

Node::Node() {
    Director* director = Director::getInstance();
    _scheduler = director->getScheduler();
    _actionManager = director->getActionManager();
    _eventDispatcher = director->getEventDispatcher();
    // The node keeps its own references, so the destructor can still unregister from these
    // services whatever has happened to the director's.
    safeRetain(_scheduler);
    safeRetain(_actionManager);
    safeRetain(_eventDispatcher);
}

Node::~Node() {
    safeRelease(_userObject);
    // A child retained elsewhere can outlive this node, so its back pointer is cleared to keep it
    // from pointing at freed memory.
    for (Node* child : _children) child->_parent = nullptr;
    // The services know this node by its address and must forget it before the memory goes away
    // and before the references to them are released below.
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
    if (_scheduler) _scheduler->unscheduleAllForTarget(this);
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    releaseGLProgramState();
    safeRelease(_eventDispatcher);
    safeRelease(_actionManager);
    safeRelease(_scheduler);
}

Node* Node::create() {
    Node* node = new Node();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool Node::init() {
    return true;
}

std::string Node::getDescription() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<Node | Tag = %d>", _tag);
    return buf;
}

// --- z-order -----------------------------------------------------------------------------------
void Node::setLocalZOrder(int localZOrder) {
    // An unchanged value returns early, which also preserves the arrival number. A real change
    // goes through the parent, so the node lands behind siblings already at that z: if A and B sit
    // at 1 and C moves from 0 to 1, the order becomes A, B, C.
    if (_localZOrder == localZOrder) return;
    if (_parent)
        _parent->reorderChild(this, localZOrder);
    else
        _localZOrder = localZOrder;
}

void Node::setGlobalZOrder(float globalZOrder) {
    _globalZOrder = globalZOrder;
}

// --- geometry ----------------------------------------------------------------------------------
void Node::markTransformDirty() {
    _transformUpdated = _transformDirty = _inverseDirty = true;
}

void Node::setScaleX(float scaleX) {
    if (_scaleX == scaleX) return;
    _scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    if (_scaleY == scaleY) return;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setPosition(const Vec2& position) {
    setPosition(position.x, position.y);
}

void Node::setPosition(float x, float y) {
    // The normalized check matters when the coordinates happen to match: without it, such a call
    // would leave the node following its parent's size.
    if (_position.x == x && _position.y == y && !_usingNormalizedPosition) return;
    _position.set(x, y);
    _usingNormalizedPosition = false;
    markTransformDirty();
}

void Node::getPosition(float* x, float* y) const {
    // Either pointer may be null when the caller wants just one coordinate.
    if (x) *x = _position.x;
    if (y) *y = _position.y;
}

// Goes through setPosition, so setting a single coordinate also ends normalized positioning.
void Node::setPositionX(float x) {
    setPosition(x, _position.y);
}

void Node::setPositionY(float y) {
    setPosition(_position.x, y);
}

// The position is a fraction of the parent's content size: (0.5, 0.5) in a 400 by 300 parent means
// (200, 150). The _position field is not updated here but on the next visit, so getPosition
// returns the old value until then.
void Node::setNormalizedPosition(const Vec2& position) {
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    _normalizedPositionDirty = true;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    if (_skewX == degrees) return;
    _skewX = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    if (_skewY == degrees) return;
    _skewY = degrees;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& point) {
    if (point == _anchorPoint) return;
    _anchorPoint = point;
    // The anchor is kept both as a fraction and in points, and setContentSize refreshes the points
    // as well. A (0.5, 0.5) anchor on a 100 by 50 node gives (50, 25).
    _anchorPointInPoints.set(_contentSize.width * point.x, _contentSize.height * point.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size == _contentSize) return;
    _contentSize = size;
    _anchorPointInPoints.set(size.width * _anchorPoint.x, size.height * _anchorPoint.y);
    markTransformDirty();
    // The next visit turns this into a flag for the subtree, which makes children with a
    // normalized position recompute it.
    _contentSizeDirty = true;
}

void Node::setVisible(bool visible) {
    if (visible == _visible) return;
    _visible = visible;
    // A hidden node skips visit and so misses flags from ancestors that moved meanwhile. Marking
    // it dirty when shown forces its model-view matrix, and through the flags those of its
    // children, to be rebuilt.
    if (visible) markTransformDirty();
}

void Node::setRotation(float degrees) {
    // Equal values on both axes give a plain rotation, so both must match before the call can be
    // skipped; different values shear the node.
    if (_rotationZ_X == degrees && _rotationZ_Y == degrees) return;
    _rotationZ_X = _rotationZ_Y = degrees;
    markTransformDirty();
}

void Node::setRotationSkewX(float degrees) {
    if (_rotationZ_X == degrees) return;
    _rotationZ_X = degrees;
    markTransformDirty();
}

void Node::setRotationSkewY(float degrees) {
    if (_rotationZ_Y == degrees) return;
    _rotationZ_Y = degrees;
    markTransformDirty();
}

// Adds up getRotation in degrees from this node to the root and returns radians: 30 degrees under
// a parent at 60 gives about 1.5708. Skew and scale play no part.
float Node::getWordRoation() {
    double degrees = 0.0;
    for (const Node* n = this; n; n = n->_parent) degrees += n->getRotation();
    return static_cast<float>(degrees / 180.0 * 3.14159265358979323846);
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorPointForPosition) return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

// --- children ----------------------------------------------------------------------------------
void Node::addChild(Node* child) {
    // A null child is passed on with harmless defaults so that addChildHelper can log it, instead
    // of being dereferenced here.
    addChild(child, child ? child->_localZOrder : 0, child ? child->_name : "");
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->_name : "");
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    addChildHelper(child, localZOrder, tag, "", true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    // With setTag false the tag argument is not used, so adding by name leaves the child's
    // existing tag alone, just as adding by tag leaves its name alone.
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
    if (!child) {
        log("Node::addChild: child is null");
        return;
    }
    // A node has at most one parent, so it must be removed from the old one before it can be added
    // here; the call logs and changes nothing otherwise.
    if (child->_parent) {
        log("Node::addChild: child already has a parent");
        return;
    }
    if (child == this) {
        log("Node::addChild: a node cannot be its own child");
        return;
    }
    insertChild(child, localZOrder);
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);
    child->setParent(this);
    child->_orderOfArrival = s_globalOrderOfArrival++;

    // A child joining a live tree has to catch up with the events its siblings already received.
    // The second event is sent only if this node's own transition has finished; otherwise it
    // arrives later along with the siblings.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) child->onEnterTransitionDidFinish();
    }
    // Recomputes this node's displayed value and pushes it down again, so the new child takes on
    // the inherited tint and opacity at once.
    if (_cascadeColorEnabled) updateCascadeColor();
    if (_cascadeOpacityEnabled) updateCascadeOpacity();
}

void Node::insertChild(Node* child, int z) {
    // The child is simply appended; sorting waits for the next visit, so adding many children
    // costs one sort.
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_localZOrder = z;
}

// Searches direct children only and returns the first match in list order, so duplicate tags hide
// later ones.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children)
        if (child && child->_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    // An empty name finds nothing, rather than matching the first unnamed child.
    if (name.empty()) return nullptr;
    for (Node* child : _children)
        if (child->_name == name) return child;
    return nullptr;
}

// Changes just the back pointer. Callers in this class keep _children in step themselves.
void Node::setParent(Node* parent) {
    _parent = parent;
    markTransformDirty();
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || _children.empty()) return;
    const ssize_t index = _children.getIndex(child);
    // A node that is not in this list is ignored, so passing another parent's child has no effect.
    if (index >= 0) detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (child) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    Node* child = getChildByName(name);
    if (child) removeChild(child, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Hold the children while they leave: their exit handlers may touch the tree.
    Vector<Node*> children;
    // After the swap _children is empty, so an exit handler that asks to remove its node finds
    // nothing to do, and a child added by a handler goes into the new list and survives this call.
    children.swap(_children);
    for (Node* child : children) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    }
}

void Node::detachChild(Node* child, bool doCleanup) {
    child->retain();  // the exit handlers may remove it from its parent themselves
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    // The index is looked up only now because the handlers may have removed or shifted entries,
    // which would make an earlier index wrong.
    const ssize_t now = _children.getIndex(child);
    if (now >= 0) {
        child->setParent(nullptr);
        _children.erase(static_cast<size_t>(now));
    }
    // Balances the retain at the top and may destroy the child if nobody else holds it, so child
    // must not be used after this.
    child->release();
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child) return;
    _reorderChildDirty = true;
    // A fresh arrival number puts the child after siblings of the same z-order, even when zOrder
    // equals its current value.
    child->_orderOfArrival = s_globalOrderOfArrival++;
    child->_localZOrder = zOrder;
}

// Orders by local z first and arrival second, so z values 2, 0, 0 with arrivals 5, 7, 6 end up as
// arrivals 6, 7, 5. Without a pending change it returns at once, so it is cheap to call on each
// visit.
void Node::sortAllChildren() {
    if (!_reorderChildDirty) return;
    auto& data = _children.mutableData();
    std::stable_sort(data.begin(), data.end(), [](const Node* a, const Node* b) {
        return a->_localZOrder < b->_localZOrder ||
               (a->_localZOrder == b->_localZOrder && a->_orderOfArrival < b->_orderOfArrival);
    });
    _reorderChildDirty = false;
}

void Node::setUserObject(Ref* userObject) {
    // Retaining the new object before releasing the old one keeps it alive when both are the same
    // object.
    safeRetain(userObject);
    safeRelease(_userObject);
    _userObject = userObject;
}

// --- opacity and colour ------------------------------------------------------------------------
void Node::setOpacity(uint8_t opacity) {
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is cut down to a whole number: a real opacity of 128 under a parent at 128 gives
    // 64.25, stored as 64. It starts from _realOpacity, so repeated updates do not accumulate.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0f);
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled) return;
    _cascadeOpacityEnabled = enabled;
    if (enabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::updateCascadeOpacity() {
    // 255 is the neutral factor, used when there is no parent or the parent does not cascade.
    uint8_t parentOpacity = 255;
    if (_parent && _parent->isCascadeOpacityEnabled()) parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    // Passing 255 removes this node's factor from its children, which then show their own real
    // opacity.
    for (Node* child : _children) child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

// Each channel is multiplied separately and truncated: 200 under a parent channel of 100 gives 78.
// Colour follows the same scheme as opacity, with white as the neutral parent.
void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0f);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0f);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0f);
    if (_cascadeColorEnabled) {
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled) return;
    _cascadeColorEnabled = enabled;
    if (enabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::updateCascadeColor() {
    Color3B parentColor(255, 255, 255);
    if (_parent && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    _displayedColor = _realColor;
    for (Node* child : _children) child->updateDisplayedColor(Color3B(255, 255, 255));
}

// --- life cycle --------------------------------------------------------------------------------
void Node::onEnter() {
    _isTransitionFinished = false;
    // Handlers may add or remove children, so the loop walks a copy, and the parent check skips
    // those that have left in the meantime. The other life-cycle events below use the same
    // pattern.
    Vector<Node*> children(_children);
    for (Node* child : children)
        if (child->_parent == this) child->onEnter();
    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish() {
    // Set before the children are told, because addChildHelper reads it to decide whether a new
    // child gets this event too.
    _isTransitionFinished = true;
    Vector<Node*> children(_children);
    for (Node* child : children)
        if (child->_parent == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    Vector<Node*> children(_children);
    for (Node* child : children)
        if (child->_parent == this) child->onExitTransitionDidStart();
}

// Pauses this node before its children leave, the reverse of onEnter. Timers and actions are only
// paused, so a node removed without cleanup can continue when it is added again.
void Node::onExit() {
    pause();
    _running = false;
    Vector<Node*> children(_children);
    for (Node* child : children)
        if (child->_parent == this) child->onExit();
}

// Drops the actions, timers and listeners of the whole subtree for good, unlike onExit. Anything
// needed after the node is added again must be set up anew.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    Vector<Node*> children(_children);
    for (Node* child : children) child->cleanup();
}

// Climbs to the root and returns it if it is a Scene, so a detached subtree gives null. A node
// without a parent also gets null here, without its own type being checked.
Scene* Node::getScene() const {
    if (!_parent) return nullptr;
    const Node* root = _parent;
    while (root->_parent) root = root->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// --- drawing -----------------------------------------------------------------------------------
uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    // Runs before the flags are built, so that a position recomputed from the parent's size counts
    // as a transform change in this same pass.
    if (_usingNormalizedPosition && _parent &&
        (_normalizedPositionDirty || (parentFlags & FLAGS_CONTENT_SIZE_DIRTY))) {
        const Size& s = _parent->getContentSize();
        _position.set(_normalizedPosition.x * s.width, _normalizedPosition.y * s.height);
        _transformUpdated = _transformDirty = _inverseDirty = true;
        _normalizedPositionDirty = false;
    }
    uint32_t flags = parentFlags;
    if (_transformUpdated) flags |= FLAGS_TRANSFORM_DIRTY;
    if (_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;
    // The matrix is reused when neither this node nor an ancestor has changed. The returned flags
    // include the parent's, which is how a change high in the tree reaches its descendants.
    if (flags & FLAGS_DIRTY_MASK) _modelViewTransform = parentTransform * getNodeToParentTransform();
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

// Draws children with negative z first, then the node itself, then the rest, so z values of -1, 0
// and 2 put the first behind the node and the others in front. A hidden node hides its whole
// subtree.
void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (_children.empty()) {
        draw(renderer, _modelViewTransform, flags);
        return;
    }
    sortAllChildren();
    const auto& children = _children.data();
    size_t i = 0;
    for (; i < children.size(); ++i) {
        Node* child = children[i];
        // Stopping at the first non-negative z works only because sortAllChildren has just run;
        // the second loop continues from this index.
        if (child->_localZOrder >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    draw(renderer, _modelViewTransform, flags);
    for (; i < children.size(); ++i) children[i]->visit(renderer, _modelViewTransform, flags);
}

// Starts drawing at this node without a parent pass, so the parent's world matrix is worked out
// here, and the dirty flag forces the subtree to rebuild its matrices from it.
void Node::visit() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    const Mat4 parent = _parent ? _parent->getNodeToWorldTransform() : Mat4::IDENTITY;
    visit(renderer, parent, FLAGS_TRANSFORM_DIRTY);
}

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

// The result is an upright rectangle in the parent's space, so rotation changes its size: a 100 by
// 50 node turned by 90 degrees yields one 50 wide and 100 high.
Rect Node::getBoundingBox() const {
    const Rect rect(0, 0, _contentSize.width, _contentSize.height);
    return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

Rect Node::getBoundingBoxInWorld() const {
    const Rect rect(0, 0, _contentSize.width, _contentSize.height);
    return RectApplyAffineTransform(rect, getNodeToWorldAffineTransform());
}

// --- services ----------------------------------------------------------------------------------
void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == _eventDispatcher) return;
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    safeRetain(dispatcher);
    safeRelease(_eventDispatcher);
    _eventDispatcher = dispatcher;
}

void Node::setActionManager(ActionManager* actionManager) {
    if (actionManager == _actionManager) return;
    stopAllActions();
    safeRetain(actionManager);
    safeRelease(_actionManager);
    _actionManager = actionManager;
}

Action* Node::runAction(Action* action) {
    if (!action || !_actionManager) return action;
    // An action given to a node that is not running starts out paused and waits for the resume in
    // onEnter.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() {
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (_actionManager) _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (_actionManager) _actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (_actionManager) _actionManager->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) {
    return _actionManager ? _actionManager->getActionByTag(tag, this) : nullptr;
}

ssize_t Node::getNumberOfRunningActions() const {
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == _scheduler) return;
    unscheduleAllCallbacks();
    safeRetain(scheduler);
    safeRelease(_scheduler);
    _scheduler = scheduler;
}

bool Node::isScheduled(const std::string& key) const {
    return _scheduler && _scheduler->isScheduled(key, this);
}

bool Node::isScheduled(SEL_SCHEDULE selector) const {
    return _scheduler && _scheduler->isScheduled(selector, this);
}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    schedule(callback, 0.f, kRepeatForever, 0.f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, kRepeatForever, 0.f, key);
}

// The other callback overloads end up here. The key identifies the callback for isScheduled and
// unschedule, so it must be kept to cancel this timer on its own.
void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat,
                    float delay, const std::string& key) {
    if (_scheduler) _scheduler->schedule(callback, this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    // A repeat count of 0 asks for a single run once the delay has passed.
    schedule(callback, 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (_scheduler) _scheduler->unschedule(key, this);
}

void Node::schedule(SEL_SCHEDULE selector) {
    schedule(selector, 0.f, kRepeatForever, 0.f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval) {
    schedule(selector, interval, kRepeatForever, 0.f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    if (_scheduler && selector) _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
    schedule(selector, 0.f, 0, delay);
}

void Node::unschedule(SEL_SCHEDULE selector) {
    if (_scheduler && selector) _scheduler->unschedule(selector, this);
}

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The lambda holds a raw this pointer; the destructor's unscheduleAllForTarget call ends its
    // use before the node is gone.
    if (_scheduler) _scheduler->scheduleUpdate(this, priority, !_running, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    if (_scheduler) _scheduler->unscheduleUpdate(this);
}

void Node::unscheduleAllCallbacks() {
    if (_scheduler) _scheduler->unscheduleAllForTarget(this);
}

// Wakes the three services together for this node alone; children are resumed by their own
// onEnter.
void Node::resume() {
    if (_scheduler) _scheduler->resumeTarget(this);
    if (_actionManager) _actionManager->resumeTarget(this);
    if (_eventDispatcher) _eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::pause() {
    if (_scheduler) _scheduler->pauseTarget(this);
    if (_actionManager) _actionManager->pauseTarget(this);
    if (_eventDispatcher) _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::update(float) {}

// --- transforms --------------------------------------------------------------------------------
const Mat4& Node::getNodeToParentTransform() const {
    // The method is const but fills a cache, so the matrix is rebuilt at most once between
    // changes.
    if (_transformDirty) {
        float x = _position.x, y = _position.y;
        // Resolves the normalized position directly, so a caller asking before the next visit
        // still gets the right place.
        if (_usingNormalizedPosition && _parent) {
            const Size& s = _parent->getContentSize();
            x = _normalizedPosition.x * s.width;
            y = _normalizedPosition.y * s.height;
        }
        // Adding the anchor offset here cancels the subtraction further down. For a 100 by 50 node
        // with a centre anchor at (200, 100), the origin is then (200, 100) instead of (150, 75);
        // under scale or rotation the anchor point stays the pivot.
        if (_ignoreAnchorPointForPosition) {
            x += _anchorPointInPoints.x;
            y += _anchorPointInPoints.y;
        }
        // Clockwise rotation: the x axis follows the y rotation skew, the y axis the x one.
        const double rx = -static_cast<double>(_rotationZ_X) * 3.14159265358979323846 / 180.0;
        const double ry = -static_cast<double>(_rotationZ_Y) * 3.14159265358979323846 / 180.0;
        // The pairs (a, b) and (c, d) are the images of the x and y axes. At a rotation of 90
        // degrees and scale 1 they are (0, -1) and (1, 0), a clockwise quarter turn with y
        // pointing up.
        float a = static_cast<float>(std::cos(ry)) * _scaleX;
        float b = static_cast<float>(std::sin(ry)) * _scaleX;
        float c = -static_cast<float>(std::sin(rx)) * _scaleY;
        float d = static_cast<float>(std::cos(rx)) * _scaleY;
        if (_skewX != 0.f || _skewY != 0.f) {
            const float tanX = std::tan(degreesToRadians(_skewX));
            const float tanY = std::tan(degreesToRadians(_skewY));
            // [a c; b d] * [1 tanX; tanY 1]
            const float na = a + c * tanY, nb = b + d * tanY;
            // The skew is applied before rotation and scale. With an identity matrix and _skewX at
            // 45 the tangent is 1, so c becomes 1 and the point (0, 1) moves to (1, 1).
            const float nc = a * tanX + c, nd = b * tanX + d;
            a = na, b = nb, c = nc, d = nd;
        }
        const float ax = _anchorPointInPoints.x, ay = _anchorPointInPoints.y;
        // Chooses the translation so that the transformed anchor point lands exactly on (x, y),
        // which makes it the pivot for rotation, scale and skew.
        const float tx = x - (a * ax + c * ay);
        const float ty = y - (b * ax + d * ay);
        _transform = Mat4(AffineTransformMake(a, b, c, d, tx, ty));
        _transformDirty = false;
    }
    return _transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    return getNodeToParentTransform().toAffine();
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    // Each ancestor multiplies from the left, so the node's own transform is applied to a point
    // first and the root's last.
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getNodeToWorldAffineTransform() const {
    AffineTransform t = getNodeToParentAffineTransform();
    for (const Node* p = _parent; p; p = p->_parent)
        t = AffineTransformConcat(t, p->getNodeToParentAffineTransform());
    return t;
}

const Mat4& Node::getParentToNodeTransform() const {
    if (_inverseDirty || _transformDirty) {
        // The call clears _transformDirty but leaves _inverseDirty set, so reading the forward
        // matrix elsewhere does not hide that this inverse is out of date.
        _inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    return getParentToNodeTransform().toAffine();
}

// Computed afresh on each call, since an ancestor can move without marking this node. Callers
// converting many points should fetch the matrix once.
Mat4 Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return AffineTransformInvert(getNodeToWorldAffineTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

// Measures from the anchor point instead of the bottom-left corner: on a 100 by 50 node with a
// centre anchor, the local point (50, 25) becomes (0, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    // The offset is added before the transform because it is expressed in this node's own space.
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const {
    // A null touch yields the zero vector, which a caller cannot tell apart from a touch at the
    // node's origin.
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2::ZERO;
}

}  // namespace engine
