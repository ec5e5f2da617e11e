#include "framework/pbMapScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Touch.h"
#include "foundation/Modules.h"

using engine::Size;
using engine::Touch;
using engine::Vec2;

namespace KELDA {

pbMapScrollView* pbMapScrollView::create() {
    auto* view = new pbMapScrollView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    view->release();
    return nullptr;
}

pbMapScrollView* pbMapScrollView::create(const Size& size, engine::Node* container) {
    auto* view = new pbMapScrollView();
    if (view->initWithViewSize(size, container)) {
        view->autorelease();
        return view;
    }
    view->release();
    return nullptr;
}

void pbMapScrollView::backToDefault() {
    setZoomScale(1.f);
}

bool pbMapScrollView::isTracked(Touch* touch) const {
    return std::find(_touches.begin(), _touches.end(), touch) != _touches.end();
}

void pbMapScrollView::forgetTouch(Touch* touch) {
    auto it = std::find(_touches.begin(), _touches.end(), touch);
    if (it != _touches.end()) _touches.erase(it);
}

bool pbMapScrollView::onTouchBegan(Touch* touch, engine::Event*) {
    if (!_enable || !isVisible() || !hasVisibleParents()) return false;
    if (_touches.size() > 2 || !getViewRect().containsPoint(touch->getLocation())) return false;
    if (!isTracked(touch)) _touches.push_back(touch);

    if (_touches.size() == 1) {
        _touchPoint = convertTouchToNodeSpace(touch);
        _touchMoved = false;
        _dragging = true;
        _scrollDistance = Vec2::ZERO;
        _touchLength = 0.f;
        if (_drovjigsawtest.enabled) setAnchorPoint(Vec2(0.5f, 0.5f));
    } else if (_touches.size() == 2) {
        _touchPoint = convertTouchToNodeSpace(_touches[0]).getMidpoint(convertTouchToNodeSpace(_touches[1]));
        _touchLength = _container->convertTouchToNodeSpace(_touches[0])
                           .distance(_container->convertTouchToNodeSpace(_touches[1]));
        _dragging = false;
    }
    return true;
}

void pbMapScrollView::onTouchMoved(Touch* touch, engine::Event*) {
    if (!_enable || !isVisible() || !_touchEnable) return;
    if (_drovjigsawtest.enabled) _panEnable = _touches.size() == 1 ? getZoomScale() != 1.f : true;
    if (!_panEnable || !isTracked(touch)) return;

    if (_touches.size() == 1 && _dragging) {
        const Vec2 newPoint = convertTouchToNodeSpace(touch);
        Vec2 move = newPoint - _touchPoint;
        const float distance = _direction == Direction::HORIZONTAL ? move.x
                               : _direction == Direction::VERTICAL ? move.y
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
        if (!_touchMoved) {
            if (std::fabs(pointsToInches(distance)) < MOVE_INCH) return;
            move = Vec2::ZERO;  // passing the threshold does not scroll
        }
        _touchMoved = true;
        _touchPoint = newPoint;
        if (_direction == Direction::HORIZONTAL) move.y = 0.f;
        if (_direction == Direction::VERTICAL) move.x = 0.f;
        _scrollDistance = move;
        setContentOffset(_container->getPosition() + move);
    } else if (_touches.size() == 2 && !_dragging) {
        if (_touchLength == 0.f) return;  // both fingers went down on one point
        const float length = _container->convertTouchToNodeSpace(_touches[0])
                                 .distance(_container->convertTouchToNodeSpace(_touches[1]));
        const float requested = getZoomScale() * length / _touchLength;
        setZoomScale(requested);
        engine::log("pbMapScrollView - getScale 1 : (%f) set (%f) len (%f) _touchLength (%f)", getZoomScale(),
                    requested, length, _touchLength);
    }
}

void pbMapScrollView::onTouchEnded(Touch* touch, engine::Event*) {
    if (!_enable || !isVisible()) {
        // The touch object goes away after this event: never keep a pointer to it.
        forgetTouch(touch);
    } else if (isTracked(touch)) {
        if (_drovjigsawtest.enabled || (_touches.size() == 1 && _touchMoved))
            schedule(schedule_selector(pbMapScrollView::deaccelerateScrolling));
        forgetTouch(touch);
        if (_touches.size() == 1) {
            _touchPoint = convertTouchToNodeSpace(_touches[0]);
            _touchMoved = false;
            _dragging = true;
            _scrollDistance = Vec2::ZERO;
            _touchLength = 0.f;
            const float scale = _container->getScale();
            if (scale <= _minScale) {
                setZoomScale(_minScale, true);
                engine::log("pbMapScrollView - getScale 2 : (%f) _minScale (%f)", getZoomScale(), _minScale);
            }
            if (scale >= _maxScale) {
                setZoomScale(_maxScale, true);
                engine::log("pbMapScrollView - getScale 3 : (%f) _maxScale (%f)", getZoomScale(), _maxScale);
            }
        }
    }
    if (_touches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

void pbMapScrollView::onTouchCancelled(Touch* touch, engine::Event*) {
    forgetTouch(touch);
    if (_touches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

}  // namespace KELDA
