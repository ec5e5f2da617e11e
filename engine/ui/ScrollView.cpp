/*
 * Scrolls, glides and zooms a container node behind a fixed view rectangle and clips what is drawn
 * to that rectangle. The container's position and scale are the real scroll and zoom state; bounds
 * are worked out from them on demand, while the cached insets need updateInset() after a change of
 * size or scale. Touches build up a drag or a pinch, a drag's last step feeds the per-frame glide,
 * and the glide hands over to an animated move back into bounds. Nearly all of these paths end in
 * setContentOffset(), which applies the bounce rule and tells the delegate. The free functions in
 * the scrolling namespace hold the geometry and scissor steps and keep no state of their own.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/base/Device.h"
#include "engine/base/Director.h"
#include "engine/base/Touch.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Renderer.h"

namespace engine::extension {

namespace scrolling {

// The offset at which the content's right and top edges meet those of the view. With a 200 wide
// view, 500 wide content at scale 1 and anchor 0 this gives 200 - 500 = -300; at anchor 0.5 it
// gives 200 - 250 = -50. An ignored anchor counts as (0, 0).
Vec2 minContainerOffset(const Node& container, const Size& viewSize) {
    const Vec2 anchor = container.isIgnoreAnchorPointForPosition() ? Vec2::ZERO : container.getAnchorPoint();
    const Size& size = container.getContentSize();
    const float w = size.width * container.getScaleX();
    const float h = size.height * container.getScaleY();
    return Vec2(viewSize.width - (1.f - anchor.x) * w, viewSize.height - (1.f - anchor.y) * h);
}

// The offset at which the content's left and bottom edges meet those of the view: 0 for anchor 0,
// and 250 for 500 wide content with anchor 0.5.
Vec2 maxContainerOffset(const Node& container) {
    const Vec2 anchor = container.isIgnoreAnchorPointForPosition() ? Vec2::ZERO : container.getAnchorPoint();
    const Size& size = container.getContentSize();
    return Vec2(anchor.x * size.width * container.getScaleX(),
                anchor.y * size.height * container.getScaleY());
}

// The order of min and max differs per axis on purpose: it decides which bound wins when the
// content is smaller than the view and lo lies above hi. For 100 x 100 content in a 200 x 200
// view, lo is (100, 100) and hi is (0, 0); x ends with min and gives 0 (left), y ends with max and
// gives 100 (top).
Vec2 relocatedOffset(const Vec2& offset, const Vec2& lo, const Vec2& hi, bool horizontal, bool vertical) {
    Vec2 target = offset;
    if (horizontal) target.x = std::min(std::max(target.x, lo.x), hi.x);
    if (vertical) target.y = std::max(std::min(target.y, hi.y), lo.y);
    return target;
}

// Both axes must be slow to stop by speed, but passing a limit on one enabled axis is enough. When
// upper lies below lower, as it can for small content, the position test holds at any position and
// the glide ends on its first step.
bool decelerationEnded(const Vec2& speed, const Vec2& position, const Vec2& upper, const Vec2& lower,
                       bool horizontal, bool vertical, float stopDistance) {
    const bool slow = std::fabs(speed.x) <= stopDistance && std::fabs(speed.y) <= stopDistance;
    const bool pastY = vertical && (position.y >= upper.y || position.y <= lower.y);
    const bool pastX = horizontal && (position.x >= upper.x || position.x <= lower.x);
    return slow || pastY || pastX;
}

bool isNodeVisible(const Vec2& offset, float scale, const Size& viewSize, const Node& node) {
    // The view rectangle is carried into the container's space, where the node's bounding box
    // lives. Offset (-100, 0) at scale 2 with a 200 x 200 view gives the rectangle (50, 0, 100,
    // 100).
    const Rect visible(-offset.x / scale, -offset.y / scale, viewSize.width / scale, viewSize.height / scale);
    return visible.intersectsRect(node.getBoundingBox());
}

bool hasVisibleParents(const Node& view) {
    for (const Node* p = view.getParent(); p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

// The size comes from multiplying the scales of the view and its ancestors, the origin from the
// full world transform.
Rect viewRect(const Node& view, const Size& viewSize) {
    Vec2 origin = view.convertToWorldSpace(Vec2::ZERO);
    float scaleX = view.getScaleX();
    float scaleY = view.getScaleY();
    for (const Node* p = view.getParent(); p; p = p->getParent()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    // A negative scale puts the origin on the right edge, so it is moved to the left one and the
    // width made positive: origin 300, width 200 and scale -1 become origin 100 and width 200.
    if (scaleX < 0.f) {
        origin.x += viewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.f) {
        origin.y += viewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return Rect(origin.x, origin.y, viewSize.width * scaleX, viewSize.height * scaleY);
}

float pointsToInches(float distance) {
    const GLView* view = Director::getInstance()->getOpenGLView();
    const float factor = view ? (view->getScaleX() + view->getScaleY()) * 0.5f : 1.f;
    return distance * factor / static_cast<float>(Device::getDPI());
}

// When the scissor was off, parentScissorRect is left untouched and false is returned, so undoing
// means switching the scissor off again. Otherwise the two rectangles are intersected: a frame
// spanning 0 to 200 inside a parent spanning 50 to 150 gives x = 50 and width 100.
bool clipScissorToRect(GLView& view, const Rect& frame, bool emptyOutsideParent, Rect& parentScissorRect) {
    if (!view.isScissorEnabled()) {
        view.setScissorEnabled(true);
        view.setScissorInPoints(frame.getMinX(), frame.getMinY(), frame.size.width, frame.size.height);
        return false;
    }
    parentScissorRect = view.getScissorRect();
    if (frame.intersectsRect(parentScissorRect)) {
        const float x = std::max(frame.getMinX(), parentScissorRect.getMinX());
        const float y = std::max(frame.getMinY(), parentScissorRect.getMinY());
        const float right = std::min(frame.getMaxX(), parentScissorRect.getMaxX());
        const float top = std::min(frame.getMaxY(), parentScissorRect.getMaxY());
        view.setScissorInPoints(x, y, right - x, top - y);
    } else if (emptyOutsideParent) {
        view.setScissorInPoints(frame.getMinX(), frame.getMinY(), 0.f, 0.f);
    }
    return true;
}

// The arguments must be those of the matching clipScissorToRect() call: `restored` is its return
// value, and the rectangle is read only when that was true.
void restoreScissor(bool clipping, bool restored, const Rect& parentScissorRect) {
    if (!clipping) return;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    if (restored)
        view->setScissorInPoints(parentScissorRect.origin.x, parentScissorRect.origin.y,
                                 parentScissorRect.size.width, parentScissorRect.size.height);
    else
        view->setScissorEnabled(false);
}

}  // namespace scrolling

// A failed init gives the reference back and yields nullptr, so a half-built view is not handed
// out.
ScrollView* ScrollView::create() {
    auto* view = new ScrollView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    view->release();
    return nullptr;
}

ScrollView* ScrollView::create(const Size& size, Node* container) {
    auto* view = new ScrollView();
    if (view->initWithViewSize(size, container)) {
        view->autorelease();
        return view;
    }
    view->release();
    return nullptr;
}

// The container may outlive the view if someone else retains it. The running action's callback
// captures `this`, so it has to be stopped here or it would call into a destroyed view.
ScrollView::~ScrollView() {
    if (_animatedScroll) {
        if (_container) _container->stopAction(_animatedScroll);
        safeRelease(_animatedScroll);
    }
    safeRelease(_container);
}

bool ScrollView::init() {
    return initWithViewSize(Size(200, 200), nullptr);
}

bool ScrollView::initWithViewSize(const Size& size, Node* container) {
    if (!Layer::init()) return false;
    Node* content = container;
    if (!content) {
        content = Layer::create();
        content->ignoreAnchorPointForPosition(false);
        content->setAnchorPoint(Vec2::ZERO);
    }
    // Retained before the old container is released, because both may be the same node.
    content->retain();
    safeRelease(_container);
    _container = content;

    // Needs _container to be set already, since updateInset() does nothing without one.
    setViewSize(size);
    setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    _touches.reserve(15);
    _delegate = nullptr;
    _bounceable = true;
    _clippingToBounds = true;
    _direction = Direction::BOTH;
    _container->setPosition(Vec2::ZERO);
    _touchLength = 0.f;
    // _container is already assigned, so the addChild() overrides recognise it and attach it to
    // the view itself, not to the container.
    addChild(_container);
    _minScale = _maxScale = 1.f;
    updateInset();
    return true;
}

// --- offset --------------------------------------------------------------------------------------
Vec2 ScrollView::getContentOffset() const {
    return _container->getPosition();
}

Vec2 ScrollView::minContainerOffset() const {
    return scrolling::minContainerOffset(*_container, _viewSize);
}

Vec2 ScrollView::maxContainerOffset() const {
    return scrolling::maxContainerOffset(*_container);
}

// Limits both axes whatever the scroll direction is, unlike relocateContainer().
Vec2 ScrollView::clampedOffset(const Vec2& offset) const {
    return scrolling::relocatedOffset(offset, minContainerOffset(), maxContainerOffset(), true, true);
}

// With bounce on, the offset is taken as given, even out of bounds; that is what lets a drag or
// glide overshoot. An animated change leaves the delegate calls to performedAnimatedScroll().
void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    const Vec2 target = _bounceable ? offset : clampedOffset(offset);
    if (animated) {
        setContentOffsetInDuration(target, BOUNCE_DURATION);
        return;
    }
    _container->setPosition(target);
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

// Takes the offset unclamped; setContentOffset() has already applied the bounce rule when it calls
// this. A previous move is stopped first, otherwise two actions would fight over the container's
// position. The move action shifts the container by itself, and the scheduled method only reports
// it to the delegate.
void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    if (_animatedScroll) {
        _container->stopAction(_animatedScroll);
        safeRelease(_animatedScroll);
    }
    Action* scroll =
        Sequence::create(MoveTo::create(duration, offset),
                         CallFuncN::create([this](Node* node) { stoppedAnimatedScroll(node); }), nullptr);
    scroll->retain();
    _animatedScroll = scroll;
    _container->runAction(scroll);
    schedule(schedule_selector(ScrollView::performedAnimatedScroll));
}

void ScrollView::stopAnimatedContentOffset() {
    if (!_animatedScroll) return;
    _container->stopAction(_animatedScroll);
    // A stopped sequence does not reach its closing callback, so the clean-up is run by hand.
    stoppedAnimatedScroll(_container);
}

void ScrollView::performedAnimatedScroll(float) {
    // During a drag the reports come from dragTo() through setContentOffset().
    if (_dragging) {
        unschedule(schedule_selector(ScrollView::performedAnimatedScroll));
        return;
    }
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

void ScrollView::stoppedAnimatedScroll(Node*) {
    unschedule(schedule_selector(ScrollView::performedAnimatedScroll));
    safeRelease(_animatedScroll);
    // One last report, so the delegate also sees the position where the move ended.
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

void ScrollView::relocateContainer(bool animated) {
    const Vec2 old = _container->getPosition();
    const Vec2 target =
        scrolling::relocatedOffset(old, minContainerOffset(), maxContainerOffset(),
                                   _direction == Direction::HORIZONTAL || _direction == Direction::BOTH,
                                   _direction == Direction::VERTICAL || _direction == Direction::BOTH);
    // Content already in bounds starts no animation and causes no delegate call.
    if (target != old) setContentOffset(target, animated);
}

// --- zoom ----------------------------------------------------------------------------------------
float ScrollView::getZoomScale() const {
    return _container->getScale();
}

void ScrollView::setZoomScale(float scale) {
    // Should the minimum exceed the maximum, the minimum wins.
    const float clamped = std::max(_minScale, std::min(_maxScale, scale));
    if (_container->getScale() == clamped) return;
    // A non-zero _touchLength selects the pinch midpoint as the fixed point, zero the middle of
    // the view.
    const Vec2 center = _touchLength == 0.f
                            ? convertToWorldSpace(Vec2(_viewSize.width * 0.5f, _viewSize.height * 0.5f))
                            : convertToWorldSpace(_touchPoint);
    // Must be taken before the scale changes: it notes which point of the content lies under the
    // centre, and the container is then shifted by however far scaling moved it. For an unscaled
    // 200 x 200 view at the world origin and a container at (0, 0), going from scale 1 to 2 moves
    // content point (100, 100) to (200, 200), so the offset becomes (-100, -100).
    const Vec2 inContainer = _container->convertToNodeSpace(center);
    _container->setScale(clamped);
    const Vec2 moved = _container->convertToWorldSpace(inContainer);
    // The bounds depend on the scale, so the insets have to follow it.
    updateInset();
    if (_delegate) _delegate->scrollViewDidZoom(this);
    setContentOffset(_container->getPosition() + (center - moved));
}

void ScrollView::setZoomScale(float scale, bool animated) {
    if (animated)
        setZoomScaleInDuration(scale, BOUNCE_DURATION);
    else
        setZoomScale(scale);
}

void ScrollView::setZoomScaleInDuration(float scale, float duration) {
    if (duration <= 0.f) {
        setZoomScale(scale);
        return;
    }
    if (_container->getScale() == scale) return;
    // The tag lets a new zoom replace a running one, so that a single tween drives the scale.
    stopActionByTag(ZOOM_ACTION_TAG);
    Action* tween = ActionTween::create(duration, "zoomScale", _container->getScale(), scale);
    tween->setTag(ZOOM_ACTION_TAG);
    runAction(tween);
}

// The key is ignored because "zoomScale" is the one value tweened here. Each step goes through
// setZoomScale(), which clamps it and keeps the zoom centre in place.
void ScrollView::updateTweenAction(float value, const std::string&) {
    setZoomScale(value);
}

// --- setup ---------------------------------------------------------------------------------------
void ScrollView::setViewSize(const Size& size) {
    _viewSize = size;
    // Calls the Node version by name, because the override in this class resizes the container
    // instead.
    Node::setContentSize(size);
    updateInset();
}

void ScrollView::setContainer(Node* container) {
    if (!container) return;
    container->retain();  // it may be a child of the current container
    // Empties the old container and detaches it from the view. Passing the current container again
    // therefore keeps the node but drops its children.
    removeAllChildrenWithCleanup(true);
    safeRelease(_container);
    _container = container;
    _container->ignoreAnchorPointForPosition(false);
    _container->setAnchorPoint(Vec2::ZERO);
    // Detached without cleanup, so a container taken from another parent keeps its running
    // actions.
    if (_container->getParent()) _container->removeFromParentAndCleanup(false);
    addChild(_container);
    setViewSize(_viewSize);
}

// Call it after any change to the container's size, scale or anchor. For a 200 wide view and 500
// wide content the bounds are -300 to 0 and the margin is 40, which gives insets of -340 and 40.
void ScrollView::updateInset() {
    if (!_container) return;
    const Vec2 margin(_viewSize.width * INSET_RATIO, _viewSize.height * INSET_RATIO);
    _maxInset = maxContainerOffset() + margin;
    _minInset = minContainerOffset() - margin;
}

// Resizes the scrolled content, not the view; setViewSize() does the latter. Without a container
// the call is dropped.
void ScrollView::setContentSize(const Size& size) {
    if (!_container) return;
    _container->setContentSize(size);
    updateInset();
}

const Size& ScrollView::getContentSize() const {
    return _container ? _container->getContentSize() : Node::getContentSize();
}

// --- children ------------------------------------------------------------------------------------
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (_container && child != _container)
        _container->addChild(child, localZOrder, tag);
    else
        Layer::addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (_container && child != _container)
        _container->addChild(child, localZOrder, name);
    else
        Layer::addChild(child, localZOrder, name);
}

// Removing the container detaches it from the view, but _container still points to it and keeps
// its reference.
void ScrollView::removeChild(Node* child, bool cleanup) {
    if (_container && child != _container)
        _container->removeChild(child, cleanup);
    else
        Layer::removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (_container) _container->removeAllChildrenWithCleanup(cleanup);
    Layer::removeAllChildrenWithCleanup(cleanup);
}

// --- queries -------------------------------------------------------------------------------------
bool ScrollView::isNodeVisible(Node* node) const {
    return scrolling::isNodeVisible(getContentOffset(), getZoomScale(), _viewSize, *node);
}

bool ScrollView::hasVisibleParents() const {
    return scrolling::hasVisibleParents(*this);
}

Rect ScrollView::getViewRect() const {
    return scrolling::viewRect(*this, _viewSize);
}

// --- touches -------------------------------------------------------------------------------------
void ScrollView::setTouchEnabled(bool enabled) {
    Layer::setTouchEnabled(enabled);
    // _touches holds plain pointers without a reference, so none may linger while touches are off.
    if (!enabled) {
        _dragging = false;
        _touchMoved = false;
        _touches.clear();
    }
}

float ScrollView::pointsToInches(float distance) {
    return scrolling::pointsToInches(distance);
}

bool ScrollView::isTracked(Touch* touch) const {
    return std::find(_touches.begin(), _touches.end(), touch) != _touches.end();
}

void ScrollView::forgetTouch(Touch* touch) {
    auto it = std::find(_touches.begin(), _touches.end(), touch);
    if (it != _touches.end()) _touches.erase(it);
}

void ScrollView::endDragIfNoTouches() {
    if (_touches.empty()) {
        // Clearing _touchMoved matters for the next gesture, as onTouchBegan() turns touches away
        // while it is set.
        _dragging = false;
        _touchMoved = false;
    }
}

// Setting _dragging also ends a glide still running from an earlier release:
// deaccelerateScrolling() unschedules itself on its next call.
void ScrollView::beginDrag(Touch* touch) {
    _touchPoint = convertTouchToNodeSpace(touch);
    _touchMoved = false;
    _dragging = true;
    _scrollDistance = Vec2::ZERO;
    _touchLength = 0.f;
}

// With _dragging off, onTouchMoved() zooms instead of scrolling. It stays off when one of the two
// fingers lifts, so the remaining finger does not scroll.
void ScrollView::beginPinch() {
    _touchPoint = convertTouchToNodeSpace(_touches[0]).getMidpoint(convertTouchToNodeSpace(_touches[1]));
    _touchLength = pinchLength();
    _dragging = false;
}

// Needs two tracked touches. Measured in the container's space, the result shrinks as the
// container grows, which the zoom formula in onTouchMoved() relies on.
float ScrollView::pinchLength() const {
    return _container->convertTouchToNodeSpace(_touches[0])
        .distance(_container->convertTouchToNodeSpace(_touches[1]));
}

// Signed for a single axis, hence the fabs() in dragTo(); otherwise the length of the move.
float ScrollView::dragDistance(const Vec2& move) const {
    return _direction == Direction::VERTICAL     ? move.y
           : _direction == Direction::HORIZONTAL ? move.x
                                                 : move.length();
}

void ScrollView::dragTo(const Vec2& newPoint, float rubberBand, float moveInch) {
    Vec2 move = newPoint - _touchPoint;
    // Measured before the rubber band damps the move, so the threshold is the same in and out of
    // bounds.
    const float distance = dragDistance(move);
    const Vec2 lo = minContainerOffset();
    const Vec2 hi = maxContainerOffset();
    const Vec2 position = _container->getPosition();
    // Judged by where the container is now, not where the step would take it. With the content out
    // of bounds, a 10 point finger move scrolls 3.5 points at a rubber band of 0.35.
    if ((_direction == Direction::VERTICAL || _direction == Direction::BOTH) &&
        (position.y < lo.y || position.y > hi.y))
        move.y *= rubberBand;
    if ((_direction == Direction::HORIZONTAL || _direction == Direction::BOTH) &&
        (position.x < lo.x || position.x > hi.x))
        move.x *= rubberBand;

    // _touchPoint stays at the touch-down position until the threshold is passed, so slow small
    // moves add up.
    if (!_touchMoved && std::fabs(pointsToInches(distance)) < moveInch) return;
    if (!_touchMoved) move = Vec2::ZERO;  // the threshold itself does not scroll
    _touchPoint = newPoint;
    _touchMoved = true;
    if (_direction == Direction::HORIZONTAL) move.y = 0.f;
    if (_direction == Direction::VERTICAL) move.x = 0.f;
    // Kept as the starting speed of the glide, after damping and the direction filter.
    _scrollDistance = move;
    setContentOffset(_container->getPosition() + move);
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!isVisible() || !hasVisibleParents()) return false;
    // Once a drag is under way, further fingers are refused, so it cannot turn into a pinch. Up to
    // three touches are tracked, but with three onTouchMoved() neither scrolls nor zooms.
    if (_touches.size() > 2 || _touchMoved || !getViewRect().containsPoint(touch->getLocation()))
        return false;
    if (!isTracked(touch)) _touches.push_back(touch);

    if (_touches.size() == 1)
        beginDrag(touch);
    else if (_touches.size() == 2)
        beginPinch();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (!isVisible() || !isTracked(touch)) return;

    // _touchLength can stay fixed for the whole pinch because pinchLength() already has the
    // current scale divided out. Starting at scale 1 with fingers 100 apart, spreading them to 150
    // gives 1 * 150 / 100 = 1.5; the next measurement at that scale is 100, and 1.5 * 100 / 100
    // stays 1.5.
    if (_touches.size() == 1 && _dragging)
        dragTo(convertTouchToNodeSpace(_touches[0]), RUBBER_BAND, MOVE_INCH);
    else if (_touches.size() == 2 && !_dragging && _touchLength > 0.f)
        setZoomScale(getZoomScale() * pinchLength() / _touchLength);
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (isTracked(touch)) {
        // A hidden view forgets the touch without gliding.
        if (isVisible() && _touches.size() == 1 && _touchMoved)
            schedule(schedule_selector(ScrollView::deaccelerateScrolling));
        forgetTouch(touch);
    }
    endDragIfNoTouches();
}

// Unlike onTouchEnded(), this starts no glide.
void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    forgetTouch(touch);
    endDragIfNoTouches();
}

// One glide step per call. A speed of 10 falls to 9.5, then 9.025, and drops below 1 after 45
// steps if no limit is met first.
void ScrollView::deaccelerateScrolling(float) {
    if (_dragging) {
        unschedule(schedule_selector(ScrollView::deaccelerateScrolling));
        return;
    }
    _container->setPosition(_container->getPosition() + _scrollDistance);
    const Vec2 upper = _bounceable ? _maxInset : maxContainerOffset();
    const Vec2 lower = _bounceable ? _minInset : minContainerOffset();
    // Read before setContentOffset() may clamp it, so the end test below sees the overshoot even
    // with bounce off.
    const Vec2 position = _container->getPosition();
    _scrollDistance *= DECELERATION_RATE;
    setContentOffset(position);

    if (scrolling::decelerationEnded(_scrollDistance, position, upper, lower,
                                     _direction == Direction::HORIZONTAL || _direction == Direction::BOTH,
                                     _direction == Direction::VERTICAL || _direction == Direction::BOTH,
                                     DECELERATION_STOP_DISTANCE)) {
        unschedule(schedule_selector(ScrollView::deaccelerateScrolling));
        // Brings content that glided out of bounds back in; it does nothing if the content is
        // within them.
        relocateContainer(true);
    }
}

// --- drawing -------------------------------------------------------------------------------------
void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The two custom commands enclose everything queued between them. Their functions run when the
    // renderer executes them, not during this visit, so the scissor changes at drawing time.
    _beforeDrawCommand.init(_globalZOrder);
    _beforeDrawCommand.func = [this]() { onBeforeDraw(); };
    renderer->addCommand(&_beforeDrawCommand);

    // The loop below stops at the first child with a z-order of 0 or more, so the children must be
    // sorted by then.
    sortAllChildren();
    const auto& children = _children.data();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        children[i]->visit(renderer, _modelViewTransform, flags);
    draw(renderer, _modelViewTransform, flags);
    for (; i < children.size(); ++i) children[i]->visit(renderer, _modelViewTransform, flags);

    _afterDrawCommand.init(_globalZOrder);
    _afterDrawCommand.func = [this]() { onAfterDraw(); };
    renderer->addCommand(&_afterDrawCommand);
}

// Stores the enclosing scissor and whether there was one for onAfterDraw(), which lets scroll
// views be nested.
void ScrollView::onBeforeDraw() {
    if (!_clippingToBounds) return;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    // Outside the enclosing clip nothing shows.
    _scissorRestored = scrolling::clipScissorToRect(*view, getViewRect(), true, _parentScissorRect);
}

void ScrollView::onAfterDraw() {
    scrolling::restoreScissor(_clippingToBounds, _scissorRestored, _parentScissorRect);
}

}  // namespace engine::extension
