/*
 * Scrolls and zooms one container node inside a clipped window. The container's position is the
 * content offset and its scale the zoom, and children added to the view go into it. The touch
 * methods share _touches, _dragging, _touchMoved, _touchPoint and _touchLength: one finger drags
 * and two pinch. A released drag coasts through deaccelerateScrolling, after which the content is
 * pulled back into range or snapped to a grid. For drawing, visit queues render commands on both
 * sides of the children that set and restore the scissor.
 */
#include "framework/pbScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/Touch.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Renderer.h"
#include "engine/ui/ScrollView.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Touch;
using engine::Vec2;
namespace scrolling = engine::extension::scrolling;

namespace KELDA {

pbScrollView* pbScrollView::create() {
    auto* view = new pbScrollView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    view->release();
    return nullptr;
}

pbScrollView* pbScrollView::create(const Size& size, Node* container) {
    auto* view = new pbScrollView();
    if (view->initWithViewSize(size, container)) {
        view->autorelease();
        return view;
    }
    view->release();
    return nullptr;
}

pbScrollView::~pbScrollView() {
    engine::safeRelease(_container);
}

bool pbScrollView::init() {
    return initWithViewSize(Size(200, 200), nullptr);
}

// A null container is replaced by a fresh layer anchored at its bottom left corner; a supplied one
// keeps its own anchor, unlike in setContainer. The size goes to the window, not to the content.
// Both zoom limits start at 1, so zooming has no effect until they are widened.
bool pbScrollView::initWithViewSize(const Size& size, Node* container) {
    if (!Layer::init()) return false;
    Node* content = container;
    if (!content) {
        content = Layer::create();
        content->ignoreAnchorPointForPosition(false);
        content->setAnchorPoint(Vec2::ZERO);
    }
    // Retained before the old one is released, so passing the current container again does not
    // free it. This reference is the view's own, apart from its place as a child, and the
    // destructor gives it back.
    content->retain();
    engine::safeRelease(_container);
    _container = content;

    setViewSize(size);
    setTouchEnabled(true);
    _touches.reserve(15);
    _delegate = nullptr;
    _bounceable = true;
    _clippingToBounds = true;
    _direction = BOTH;
    _container->setPosition(Vec2::ZERO);
    _touchLength = 0.f;
    addChild(_container);
    _minScale = _maxScale = 1.f;
    return true;
}

void pbScrollView::setViewSize(const Size& size) {
    _viewSize = size;
    // Named explicitly because this class's own setContentSize resizes the container.
    Node::setContentSize(size);
}

void pbScrollView::setContainer(Node* container) {
    if (!container) return;
    container->retain();  // it may be a child of the current container
    removeAllChildrenWithCleanup(true);
    if (container->getParent()) container->removeFromParentAndCleanup(false);
    engine::safeRelease(_container);
    // Set before addChild, which sends every node but the current container into the container.
    _container = container;
    _container->ignoreAnchorPointForPosition(false);
    _container->setAnchorPoint(Vec2::ZERO);
    addChild(_container);
    setViewSize(_viewSize);
}

void pbScrollView::setDirection(Direction direction) {
    _direction = direction;
}

// --- offset --------------------------------------------------------------------------------------
Vec2 pbScrollView::getContentOffset() const {
    return _container->getPosition();
}

Vec2 pbScrollView::maxContainerOffset() const {
    return scrolling::maxContainerOffset(*_container);
}

Vec2 pbScrollView::minContainerOffset() const {
    return scrolling::minContainerOffset(*_container, _viewSize);
}

void pbScrollView::updateInset() {
    if (!_container) return;
    const Vec2 margin(_viewSize.width * INSET_RATIO, _viewSize.height * INSET_RATIO);
    _maxInset = maxContainerOffset() + margin;
    _minInset = minContainerOffset() - margin;
}

void pbScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, BOUNCE_DURATION);
        return;
    }
    Vec2 target = offset;
    // Without bouncing the offset is held in range: with limits -300 and 0, 20 becomes 0 and -350
    // becomes -300. Should the low limit exceed the high one, the low one wins. An animated call
    // has already left above and is not clamped.
    if (!_bounceable) {
        const Vec2 lo = minContainerOffset();
        const Vec2 hi = maxContainerOffset();
        target.x = std::max(lo.x, std::min(hi.x, target.x));
        target.y = std::max(lo.y, std::min(hi.y, target.y));
    }
    _container->setPosition(target);
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

void pbScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    // Ends an earlier glide, and every other action on the container, so that two moves do not
    // compete. MoveTo changes the position without setContentOffset, so performedAnimatedScroll is
    // scheduled to keep the delegate informed until the closing callback stops it.
    _container->stopAllActions();
    auto* scroll = engine::Sequence::create(
        engine::MoveTo::create(duration, offset),
        engine::CallFuncN::create([this](Node* node) { stoppedAnimatedScroll(node); }), nullptr);
    scroll->setTag(ANIMATED_SCROLL_TAG);
    _container->runAction(scroll);
    schedule(schedule_selector(pbScrollView::performedAnimatedScroll));
}

void pbScrollView::stopAnimatedContentOffset() {
    _container->stopActionByTag(ANIMATED_SCROLL_TAG);
    // Stopping the sequence also drops its closing callback, so that step is called by hand.
    stoppedAnimatedScroll(_container);
}

void pbScrollView::performedAnimatedScroll(float) {
    if (_dragging) {
        unschedule(schedule_selector(pbScrollView::performedAnimatedScroll));
        return;
    }
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

void pbScrollView::stoppedAnimatedScroll(Node*) {
    unschedule(schedule_selector(pbScrollView::performedAnimatedScroll));
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

void pbScrollView::relocateContainer(bool animated) {
    const Vec2 old = _container->getPosition();
    const Vec2 target = scrolling::relocatedOffset(old, minContainerOffset(), maxContainerOffset(),
                                                   _direction == HORIZONTAL || _direction == BOTH,
                                                   _direction == VERTICAL || _direction == BOTH);
    if (target != old) setContentOffset(target, animated);
}

// --- zoom ----------------------------------------------------------------------------------------
float pbScrollView::getZoomScale() const {
    return _container->getScale();
}

void pbScrollView::setZoomScale(float scale) {
    if (_container->getScale() == scale) return;
    // The point to hold still: the pinch midpoint, or the window's centre when no pinch length is
    // set.
    const Vec2 center = _touchLength == 0.f
                            ? convertToWorldSpace(Vec2(_viewSize.width * 0.5f, _viewSize.height * 0.5f))
                            : convertToWorldSpace(_touchPoint);
    // The point is noted in container space before scaling and looked up again afterwards; the
    // difference shifts the container back. In a 200 x 200 view at the world origin, with a
    // corner-anchored container at 0, going from scale 1 to 2 moves the centre from 100 to 200, so
    // the offset becomes -100 on both axes.
    const Vec2 inContainer = _container->convertToNodeSpace(center);
    _container->setScale(std::max(_minScale, std::min(_maxScale, scale)));
    const Vec2 moved = _container->convertToWorldSpace(inContainer);
    // The delegate hears of the zoom before the position is corrected; the scroll notice follows
    // from setContentOffset.
    if (_delegate) _delegate->scrollViewDidZoom(this);
    setContentOffset(_container->getPosition() + (center - moved));
}

void pbScrollView::setZoomScale(float scale, bool animated) {
    if (animated)
        setZoomScaleInDuration(scale, BOUNCE_DURATION);
    else
        setZoomScale(scale);
}

void pbScrollView::setZoomScaleInDuration(float scale, float duration) {
    if (duration <= 0.f) {
        setZoomScale(scale);
        return;
    }
    if (_container->getScale() == scale) return;
    // Runs on the view, not on the container, so the stopAllActions of a glide does not end it.
    // The tween feeds its values to updateTweenAction, which ignores the key.
    runAction(engine::ActionTween::create(duration, "zoomScale", _container->getScale(), scale));
}

void pbScrollView::updateTweenAction(float value, const std::string&) {
    setZoomScale(value);
}

// --- queries -------------------------------------------------------------------------------------
bool pbScrollView::isNodeVisible(Node* node) const {
    return scrolling::isNodeVisible(getContentOffset(), getZoomScale(), _viewSize, *node);
}

bool pbScrollView::hasVisibleParents() const {
    return scrolling::hasVisibleParents(*this);
}

Rect pbScrollView::getViewRect() const {
    return scrolling::viewRect(*this, _viewSize);
}

// --- children ------------------------------------------------------------------------------------
void pbScrollView::pause(engine::Ref*) {
    _container->pause();
    for (Node* child : _container->getChildren()) child->pause();
}

void pbScrollView::resume(engine::Ref*) {
    for (Node* child : _container->getChildren()) child->resume();
    _container->resume();
}

void pbScrollView::setContentSize(const Size& size) {
    // On first set-up Layer::init runs before the container is assigned, so a size given that
    // early is dropped.
    if (!_container) return;
    _container->setContentSize(size);
    updateInset();
}

const Size& pbScrollView::getContentSize() const {
    return _container ? _container->getContentSize() : Node::getContentSize();
}

void pbScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (_container && child != _container)
        _container->addChild(child, localZOrder, tag);
    else
        Layer::addChild(child, localZOrder, tag);
}

void pbScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (_container && child != _container)
        _container->addChild(child, localZOrder, name);
    else
        Layer::addChild(child, localZOrder, name);
}

void pbScrollView::removeChild(Node* child, bool cleanup) {
    if (_container && child != _container)
        _container->removeChild(child, cleanup);
    else
        Layer::removeChild(child, cleanup);
}

void pbScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    // The container is emptied and then detached itself; the view's own reference keeps it alive.
    if (_container) _container->removeAllChildrenWithCleanup(cleanup);
    Layer::removeAllChildrenWithCleanup(cleanup);
}

// --- touches -------------------------------------------------------------------------------------
void pbScrollView::setTouchEnabled(bool enabled) {
    if (_touchListener) {
        if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
        engine::safeRelease(_touchListener);
    }
    if (enabled) {
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, engine::Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, engine::Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
        listener->retain();
        _touchListener = listener;
        if (_eventDispatcher) _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    } else {
        // Without a listener the ended events will not arrive, so the gesture state is cleared
        // here.
        _dragging = false;
        _touchMoved = false;
        _touches.clear();
    }
}

float pbScrollView::pointsToInches(float distance) {
    return scrolling::pointsToInches(distance);
}

bool pbScrollView::isTracked(Touch* touch) const {
    return std::find(_touches.begin(), _touches.end(), touch) != _touches.end();
}

void pbScrollView::forgetTouch(Touch* touch) {
    auto it = std::find(_touches.begin(), _touches.end(), touch);
    if (it != _touches.end()) _touches.erase(it);
}

bool pbScrollView::onTouchBegan(Touch* touch, engine::Event*) {
    if (!isVisible() || !hasVisibleParents()) return false;
    // Once a drag has scrolled, _touchMoved turns new fingers away, so a pinch has to begin before
    // that. A third finger is tracked yet starts nothing; a fourth is refused.
    if (_touches.size() > 2 || _touchMoved || !getViewRect().containsPoint(touch->getLocation()))
        return false;
    if (!isTracked(touch)) _touches.push_back(touch);

    if (_touches.size() == 1) {
        _touchPoint = convertTouchToNodeSpace(touch);
        _touchMoved = false;
        _dragging = true;
        _scrollDistance = Vec2::ZERO;
        _touchLength = 0.f;
    } else if (_touches.size() == 2) {
        // The midpoint is kept in view space, from which setZoomScale converts it, but the length
        // in container space, where it shrinks as the container grows.
        _touchPoint = convertTouchToNodeSpace(_touches[0]).getMidpoint(convertTouchToNodeSpace(_touches[1]));
        _touchLength = _container->convertTouchToNodeSpace(_touches[0])
                           .distance(_container->convertTouchToNodeSpace(_touches[1]));
        _dragging = false;
    }
    return true;
}

void pbScrollView::onTouchMoved(Touch* touch, engine::Event*) {
    if (!isVisible() || !isTracked(touch)) return;

    if (_touches.size() == 1 && _dragging) {
        const Vec2 newPoint = convertTouchToNodeSpace(_touches[0]);
        Vec2 move = newPoint - _touchPoint;
        // Raw finger travel, taken before the rubber band damps the move, so the threshold is the
        // same outside the range as inside it.
        const float distance = _direction == HORIZONTAL ? move.x
                               : _direction == VERTICAL ? move.y
                                                        : move.length();
        const Vec2 lo = minContainerOffset();
        const Vec2 hi = maxContainerOffset();
        const Vec2 position = _container->getPosition();
        if ((_direction == VERTICAL || _direction == BOTH) && (position.y < lo.y || position.y > hi.y))
            move.y *= RUBBER_BAND;
        if ((_direction == HORIZONTAL || _direction == BOTH) && (position.x < lo.x || position.x > hi.x))
            move.x *= RUBBER_BAND;

        if (!_touchMoved) {
            // _touchPoint is left alone here, so small moves add up from where the finger went
            // down until they pass the threshold.
            if (std::fabs(pointsToInches(distance)) < MOVE_INCH) return;
            move = Vec2::ZERO;  // passing the threshold does not scroll
        }
        _touchPoint = newPoint;
        _touchMoved = true;
        if (_direction == HORIZONTAL) move.y = 0.f;
        if (_direction == VERTICAL) move.x = 0.f;
        _scrollDistance = move;
        setContentOffset(_container->getPosition() + move);
    } else if (_touches.size() == 2 && !_dragging) {
        if (_touchLength == 0.f) return;  // both fingers went down on one point
        const float length = _container->convertTouchToNodeSpace(_touches[0])
                                 .distance(_container->convertTouchToNodeSpace(_touches[1]));
        // At scale 1 with a starting length of 100, fingers now 150 apart ask for 1.5. Once that
        // scale is applied the same fingers measure 100 again, so the ratio returns to 1 and the
        // starting length stays valid for the whole pinch.
        setZoomScale(getZoomScale() * length / _touchLength);
    }
}

void pbScrollView::onTouchEnded(Touch* touch, engine::Event*) {
    if (!isVisible()) {
        // The touch object goes away after this event: never keep a pointer to it.
        forgetTouch(touch);
    } else if (isTracked(touch)) {
        // Checked before the finger is forgotten. The scheduled steps run after this event, when
        // _dragging has been cleared below; were it still set, the first step would unschedule
        // itself. A finger left over from a pinch does not scroll, as _dragging stays false.
        if (_touches.size() == 1 && _touchMoved)
            schedule(schedule_selector(pbScrollView::deaccelerateScrolling));
        forgetTouch(touch);
    }
    if (_touches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

void pbScrollView::onTouchCancelled(Touch* touch, engine::Event*) {
    forgetTouch(touch);
    if (_touches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

void pbScrollView::deaccelerateScrolling(float) {
    if (_dragging) {
        unschedule(schedule_selector(pbScrollView::deaccelerateScrolling));
        return;
    }
    // _scrollDistance starts as the last drag step and is multiplied by DECELERATION_RATE on each
    // call. The container is moved first; calling setContentOffset with its own position then
    // clamps it when bouncing is off and notifies the delegate.
    _container->setPosition(_container->getPosition() + _scrollDistance);
    const Vec2 upper = _bounceable ? _maxInset : maxContainerOffset();
    const Vec2 lower = _bounceable ? _minInset : minContainerOffset();
    _scrollDistance *= DECELERATION_RATE;
    setContentOffset(_container->getPosition());

    if (scrolling::decelerationEnded(_scrollDistance, _container->getPosition(), upper, lower,
                                     _direction == HORIZONTAL || _direction == BOTH,
                                     _direction == VERTICAL || _direction == BOTH,
                                     DECELERATION_STOP_DISTANCE)) {
        unschedule(schedule_selector(pbScrollView::deaccelerateScrolling));
        // Brings overshoot back into range. With adjustOn set, the snap that follows stops this
        // glide and starts its own from the current position.
        relocateContainer(true);
        unscheduleDeaccelerateScrolling();
    }
}

void pbScrollView::unscheduleDeaccelerateScrolling() {
    if (!adjustOn) return;
    Vec2 position = _container->getPosition();
    int xIndex = 0;
    int yIndex = 0;
    if (adjustSize.height > 0.f) {
        yIndex = static_cast<int>(std::round(position.y / adjustSize.height));
        position.y = yIndex * adjustSize.height;
    }
    if (adjustSize.width > 0.f) {
        xIndex = static_cast<int>(std::round(position.x / adjustSize.width));
        position.x = xIndex * adjustSize.width;
    }
    if (_delegate) _delegate->scrollViewAdjustTo(this, xIndex, yIndex);
    setContentOffsetInDuration(position, BOUNCE_DURATION);
}

// --- drawing -------------------------------------------------------------------------------------
void pbScrollView::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
                         uint32_t parentFlags) {
    if (!isVisible()) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The renderer is given pointers to the commands and runs them later, so they are members and
    // not locals.
    beforeDraw();
    renderer->addCommand(&_beforeDrawCommand);
    sortAllChildren();
    const auto& children = _children.data();
    size_t i = 0;
    // Relies on the sort above: negative Z orders come first and are visited before the view's own
    // draw, and the second loop carries on from the same index.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        children[i]->visit(renderer, _modelViewTransform, flags);
    draw(renderer, _modelViewTransform, flags);
    for (; i < children.size(); ++i) children[i]->visit(renderer, _modelViewTransform, flags);
    afterDraw();
    renderer->addCommand(&_afterDrawCommand);
}

void pbScrollView::beforeDraw() {
    _beforeDrawCommand.init(_globalZOrder);
    _beforeDrawCommand.func = [this]() { onBeforeDraw(); };
}

void pbScrollView::afterDraw() {
    _afterDrawCommand.init(_globalZOrder);
    _afterDrawCommand.func = [this]() { onAfterDraw(); };
}

void pbScrollView::onBeforeDraw() {
    if (!_clippingToBounds) return;
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    // Outside the enclosing clip the enclosing scissor stays as it is.
    _scissorRestored = scrolling::clipScissorToRect(*view, getViewRect(), false, _parentScissorRect);
}

void pbScrollView::onAfterDraw() {
    scrolling::restoreScissor(_clippingToBounds, _scissorRestored, _parentScissorRect);
}

}  // namespace KELDA
