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
    content->retain();
    safeRelease(_container);
    _container = content;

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
    const Vec2 anchor =
        _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const Size& size = _container->getContentSize();
    const float w = size.width * _container->getScaleX();
    const float h = size.height * _container->getScaleY();
    return Vec2(_viewSize.width - (1.f - anchor.x) * w, _viewSize.height - (1.f - anchor.y) * h);
}

Vec2 ScrollView::maxContainerOffset() const {
    const Vec2 anchor =
        _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const Size& size = _container->getContentSize();
    return Vec2(anchor.x * size.width * _container->getScaleX(),
                anchor.y * size.height * _container->getScaleY());
}

Vec2 ScrollView::clampedOffset(const Vec2& offset) const {
    const Vec2 lo = minContainerOffset();
    const Vec2 hi = maxContainerOffset();
    return Vec2(std::min(std::max(offset.x, lo.x), hi.x), std::max(std::min(offset.y, hi.y), lo.y));
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    const Vec2 target = _bounceable ? offset : clampedOffset(offset);
    if (animated) {
        setContentOffsetInDuration(target, BOUNCE_DURATION);
        return;
    }
    _container->setPosition(target);
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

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
    stoppedAnimatedScroll(_container);
}

void ScrollView::performedAnimatedScroll(float) {
    if (_dragging) {
        unschedule(schedule_selector(ScrollView::performedAnimatedScroll));
        return;
    }
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

void ScrollView::stoppedAnimatedScroll(Node*) {
    unschedule(schedule_selector(ScrollView::performedAnimatedScroll));
    safeRelease(_animatedScroll);
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

void ScrollView::relocateContainer(bool animated) {
    const Vec2 old = _container->getPosition();
    const Vec2 lo = minContainerOffset();
    const Vec2 hi = maxContainerOffset();
    Vec2 target = old;
    if (_direction == Direction::HORIZONTAL || _direction == Direction::BOTH)
        target.x = std::min(std::max(target.x, lo.x), hi.x);
    if (_direction == Direction::VERTICAL || _direction == Direction::BOTH)
        target.y = std::max(std::min(target.y, hi.y), lo.y);
    if (target != old) setContentOffset(target, animated);
}

// --- zoom ----------------------------------------------------------------------------------------
float ScrollView::getZoomScale() const {
    return _container->getScale();
}

void ScrollView::setZoomScale(float scale) {
    const float clamped = std::max(_minScale, std::min(_maxScale, scale));
    if (_container->getScale() == clamped) return;
    const Vec2 center = _touchLength == 0.f
                            ? convertToWorldSpace(Vec2(_viewSize.width * 0.5f, _viewSize.height * 0.5f))
                            : convertToWorldSpace(_touchPoint);
    const Vec2 inContainer = _container->convertToNodeSpace(center);
    _container->setScale(clamped);
    const Vec2 moved = _container->convertToWorldSpace(inContainer);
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
    stopActionByTag(ZOOM_ACTION_TAG);
    Action* tween = ActionTween::create(duration, "zoomScale", _container->getScale(), scale);
    tween->setTag(ZOOM_ACTION_TAG);
    runAction(tween);
}

void ScrollView::updateTweenAction(float value, const std::string&) {
    setZoomScale(value);
}

// --- setup ---------------------------------------------------------------------------------------
void ScrollView::setViewSize(const Size& size) {
    _viewSize = size;
    Node::setContentSize(size);
    updateInset();
}

void ScrollView::setContainer(Node* container) {
    if (!container) return;
    container->retain();  // it may be a child of the current container
    removeAllChildrenWithCleanup(true);
    safeRelease(_container);
    _container = container;
    _container->ignoreAnchorPointForPosition(false);
    _container->setAnchorPoint(Vec2::ZERO);
    if (_container->getParent()) _container->removeFromParentAndCleanup(false);
    addChild(_container);
    setViewSize(_viewSize);
}

void ScrollView::updateInset() {
    if (!_container) return;
    const Vec2 margin(_viewSize.width * INSET_RATIO, _viewSize.height * INSET_RATIO);
    _maxInset = maxContainerOffset() + margin;
    _minInset = minContainerOffset() - margin;
}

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
    const Vec2 offset = getContentOffset();
    const float scale = getZoomScale();
    const Rect visible(-offset.x / scale, -offset.y / scale, _viewSize.width / scale,
                       _viewSize.height / scale);
    return visible.intersectsRect(node->getBoundingBox());
}

bool ScrollView::hasVisibleParents() const {
    for (const Node* p = _parent; p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

Rect ScrollView::getViewRect() const {
    Vec2 origin = convertToWorldSpace(Vec2::ZERO);
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (const Node* p = _parent; p; p = p->getParent()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    // A mirrored view extends the other way from its origin.
    if (scaleX < 0.f) {
        origin.x += _viewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.f) {
        origin.y += _viewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return Rect(origin.x, origin.y, _viewSize.width * scaleX, _viewSize.height * scaleY);
}

// --- touches -------------------------------------------------------------------------------------
void ScrollView::setTouchEnabled(bool enabled) {
    Layer::setTouchEnabled(enabled);
    if (!enabled) {
        _dragging = false;
        _touchMoved = false;
        _touches.clear();
    }
}

float ScrollView::pointsToInches(float distance) {
    const GLView* view = Director::getInstance()->getOpenGLView();
    const float factor = view ? (view->getScaleX() + view->getScaleY()) * 0.5f : 1.f;
    return distance * factor / static_cast<float>(Device::getDPI());
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!isVisible() || !hasVisibleParents()) return false;
    if (_touches.size() > 2 || _touchMoved || !getViewRect().containsPoint(touch->getLocation()))
        return false;
    if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end()) _touches.push_back(touch);

    if (_touches.size() == 1) {
        _touchPoint = convertTouchToNodeSpace(touch);
        _touchMoved = false;
        _dragging = true;
        _scrollDistance = Vec2::ZERO;
        _touchLength = 0.f;
    } else if (_touches.size() == 2) {
        _touchPoint = convertTouchToNodeSpace(_touches[0]).getMidpoint(convertTouchToNodeSpace(_touches[1]));
        _touchLength = _container->convertTouchToNodeSpace(_touches[0])
                           .distance(_container->convertTouchToNodeSpace(_touches[1]));
        _dragging = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (!isVisible()) return;
    if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end()) return;

    if (_touches.size() == 1 && _dragging) {
        const Vec2 newPoint = convertTouchToNodeSpace(_touches[0]);
        Vec2 move = newPoint - _touchPoint;
        const float distance = _direction == Direction::VERTICAL     ? move.y
                               : _direction == Direction::HORIZONTAL ? move.x
                                                                     : move.length();
        const Vec2 lo = minContainerOffset();
        const Vec2 hi = maxContainerOffset();
        const Vec2 position = _container->getPosition();
        if ((_direction == Direction::VERTICAL || _direction == Direction::BOTH) &&
            (position.y < lo.y || position.y > hi.y))
            move.y *= RUBBER_BAND;
        if ((_direction == Direction::HORIZONTAL || _direction == Direction::BOTH) &&
            (position.x < lo.x || position.x > hi.x))
            move.x *= RUBBER_BAND;

        if (!_touchMoved && std::fabs(pointsToInches(distance)) < MOVE_INCH) return;
        if (!_touchMoved) move = Vec2::ZERO;  // the threshold itself does not scroll
        _touchPoint = newPoint;
        _touchMoved = true;
        if (_direction == Direction::HORIZONTAL) move.y = 0.f;
        if (_direction == Direction::VERTICAL) move.x = 0.f;
        _scrollDistance = move;
        setContentOffset(_container->getPosition() + move);
    } else if (_touches.size() == 2 && !_dragging && _touchLength > 0.f) {
        const float length = _container->convertTouchToNodeSpace(_touches[0])
                                 .distance(_container->convertTouchToNodeSpace(_touches[1]));
        setZoomScale(getZoomScale() * length / _touchLength);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    auto it = std::find(_touches.begin(), _touches.end(), touch);
    if (it != _touches.end()) {
        // A hidden view forgets the touch without gliding.
        if (isVisible() && _touches.size() == 1 && _touchMoved)
            schedule(schedule_selector(ScrollView::deaccelerateScrolling));
        _touches.erase(it);
    }
    if (_touches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    auto it = std::find(_touches.begin(), _touches.end(), touch);
    if (it != _touches.end()) _touches.erase(it);
    if (_touches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

void ScrollView::deaccelerateScrolling(float) {
    if (_dragging) {
        unschedule(schedule_selector(ScrollView::deaccelerateScrolling));
        return;
    }
    _container->setPosition(_container->getPosition() + _scrollDistance);
    const Vec2 upper = _bounceable ? _maxInset : maxContainerOffset();
    const Vec2 lower = _bounceable ? _minInset : minContainerOffset();
    const Vec2 position = _container->getPosition();
    _scrollDistance *= DECELERATION_RATE;
    setContentOffset(position);

    const bool vertical = _direction == Direction::VERTICAL || _direction == Direction::BOTH;
    const bool horizontal = _direction == Direction::HORIZONTAL || _direction == Direction::BOTH;
    const bool slow = std::fabs(_scrollDistance.x) <= DECELERATION_STOP_DISTANCE &&
                      std::fabs(_scrollDistance.y) <= DECELERATION_STOP_DISTANCE;
    const bool pastY = vertical && (position.y >= upper.y || position.y <= lower.y);
    const bool pastX = horizontal && (position.x >= upper.x || position.x <= lower.x);
    if (slow || pastY || pastX) {
        unschedule(schedule_selector(ScrollView::deaccelerateScrolling));
        relocateContainer(true);
    }
}

// --- drawing -------------------------------------------------------------------------------------
void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    _beforeDrawCommand.init(_globalZOrder);
    _beforeDrawCommand.func = [this]() { onBeforeDraw(); };
    renderer->addCommand(&_beforeDrawCommand);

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

void ScrollView::onBeforeDraw() {
    if (!_clippingToBounds) return;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    _scissorRestored = false;
    const Rect frame = getViewRect();
    if (view->isScissorEnabled()) {
        _scissorRestored = true;
        _parentScissorRect = view->getScissorRect();
        if (frame.intersectsRect(_parentScissorRect)) {
            const float x = std::max(frame.getMinX(), _parentScissorRect.getMinX());
            const float y = std::max(frame.getMinY(), _parentScissorRect.getMinY());
            const float right = std::min(frame.getMaxX(), _parentScissorRect.getMaxX());
            const float top = std::min(frame.getMaxY(), _parentScissorRect.getMaxY());
            view->setScissorInPoints(x, y, right - x, top - y);
        } else {
            // Outside the enclosing clip nothing shows.
            view->setScissorInPoints(frame.getMinX(), frame.getMinY(), 0.f, 0.f);
        }
    } else {
        view->setScissorEnabled(true);
        view->setScissorInPoints(frame.getMinX(), frame.getMinY(), frame.size.width, frame.size.height);
    }
}

void ScrollView::onAfterDraw() {
    if (!_clippingToBounds) return;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    if (_scissorRestored)
        view->setScissorInPoints(_parentScissorRect.origin.x, _parentScissorRect.origin.y,
                                 _parentScissorRect.size.width, _parentScissorRect.size.height);
    else
        view->setScissorEnabled(false);
}

}  // namespace engine::extension
