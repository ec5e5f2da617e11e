/*
 * Turns touches on a picture view into drags and zooms on top of the engine's ScrollView. The
 * number of tracked fingers picks the gesture: one drags through beginDrag and dragTo, two zoom by
 * the ratio of their distance to _touchLength. When a lifted finger leaves one behind, a drag
 * restarts from it, and a scale at or past a limit is animated onto that limit. The global
 * _drovjigsawtest switch changes when one finger may pan and when deceleration is scheduled.
 */
#include "framework/pbMapScrollView.h"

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

bool pbMapScrollView::onTouchBegan(Touch* touch, engine::Event*) {
    if (!_enable || !isVisible() || !hasVisibleParents()) return false;
    // With two fingers tracked a third is still let in, but no branch below handles three, so it
    // starts nothing; a fourth is refused.
    if (_touches.size() > 2 || !getViewRect().containsPoint(touch->getLocation())) return false;
    if (!isTracked(touch)) _touches.push_back(touch);

    if (_touches.size() == 1) {
        beginDrag(touch);
        if (_drovjigsawtest.enabled) setAnchorPoint(Vec2(0.5f, 0.5f));
    } else if (_touches.size() == 2) {
        beginPinch();
    }
    return true;
}

void pbMapScrollView::onTouchMoved(Touch* touch, engine::Event*) {
    if (!_enable || !isVisible() || !_touchEnable) return;
    // With the switch off, _panEnable keeps its last value. It gates the pinch as well as the
    // drag, so two fingers have to set it true even at zoom 1.
    if (_drovjigsawtest.enabled) _panEnable = _touches.size() == 1 ? getZoomScale() != 1.f : true;
    if (!_panEnable || !isTracked(touch)) return;

    if (_touches.size() == 1 && _dragging) {
        dragTo(convertTouchToNodeSpace(touch), RUBBER_BAND, MOVE_INCH);
    } else if (_touches.size() == 2 && !_dragging) {
        if (_touchLength == 0.f) return;  // both fingers went down on one point
        const float length = pinchLength();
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
        // Tested before forgetTouch, since the count must still include the finger being lifted.
        if (_drovjigsawtest.enabled || (_touches.size() == 1 && _touchMoved))
            schedule(schedule_selector(pbMapScrollView::deaccelerateScrolling));
        forgetTouch(touch);
        if (_touches.size() == 1) {
            beginDrag(_touches[0]);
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
    endDragIfNoTouches();
}

void pbMapScrollView::onTouchCancelled(Touch* touch, engine::Event* event) {
    // No _enable test here, so a cancelled touch reaches the base even while the view is switched
    // off.
    ScrollView::onTouchCancelled(touch, event);
}

}  // namespace KELDA
