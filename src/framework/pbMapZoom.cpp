/*
 * Moves and scales one child node from raw multi-touch events. A listener made in init feeds the
 * touch methods, which keep finger ids in the order they were recorded, along with their last
 * world positions; the first two ids form the pinch pair. One recorded finger shifts the picture,
 * while two or more go through pinchStep to scaleMap, which compares the new distance and midpoint
 * with _lastDistance and _lastMid. A _lastDistance of 0 means that nothing is measured yet, so the
 * next two-finger step measures instead of scaling.
 */
#include "framework/pbMapZoom.h"

#include <algorithm>

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/Touch.h"

using engine::Touch;
using engine::Vec2;

namespace KELDA {

pbMapZoom* pbMapZoom::create() {
    auto* layer = new pbMapZoom();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

engine::Scene* pbMapZoom::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (pbMapZoom* layer = create()) scene->addChild(layer);
    return scene;
}

bool pbMapZoom::init() {
    if (!Layer::init()) return false;
    // Stands in for the paintable picture view of level "1_1".
    engine::Node* picture = engine::Node::create();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    picture->setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    addChild(picture, 0, PICTURE_TAG);

    auto* listener = engine::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<Touch*>& t, engine::Event* e) {
        onTouchesBegan(t, e);
    };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& t, engine::Event* e) {
        onTouchesMoved(t, e);
    };
    listener->onTouchesEnded = [this](const std::vector<Touch*>& t, engine::Event* e) {
        onTouchesEnded(t, e);
    };
    // A cancelled touch must not stay recorded: the next touch would pinch against it.
    listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, engine::Event* e) {
        onTouchesCanceled(t, e);
    };
    if (_eventDispatcher) _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, picture);
    return true;
}

void pbMapZoom::record(Touch* touch) {
    const int id = touch->getID();
    if (std::find(_touchIds.begin(), _touchIds.end(), id) == _touchIds.end()) _touchIds.push_back(id);
    _touchPositions[id] = touch->getLocation();
}

void pbMapZoom::pinchStep() {
    const Vec2 p0 = _touchPositions[_touchIds[0]];
    const Vec2 p1 = _touchPositions[_touchIds[1]];
    if (_lastDistance == 0.f) {
        _lastDistance = p0.distance(p1);
        _lastMid = p0.getMidpoint(p1);
    } else {
        scaleMap(p0, p1);
    }
}

void pbMapZoom::onTouchesBegan(const std::vector<Touch*>& touches, engine::Event*) {
    if (engine::Node* picture = getPicture()) picture->stopAllActions();
    // A finger that lands alone is not recorded here; onTouchesMoved records it at its first move,
    // which therefore does not pan.
    if (touches.size() >= 2)
        for (Touch* touch : touches) record(touch);
    if (_touchIds.size() >= 2 && _lastDistance == 0.f) {
        const Vec2 p0 = _touchPositions[_touchIds[0]];
        const Vec2 p1 = _touchPositions[_touchIds[1]];
        _lastDistance = p0.distance(p1);
        _lastMid = p0.getMidpoint(p1);
    }
}

void pbMapZoom::onTouchesMoved(const std::vector<Touch*>& touches, engine::Event*) {
    if (touches.size() >= 2) {
        for (Touch* touch : touches) record(touch);
        pinchStep();
        return;
    }
    if (touches.size() != 1) return;
    Touch* touch = touches[0];
    const int id = touch->getID();
    if (std::find(_touchIds.begin(), _touchIds.end(), id) == _touchIds.end()) {
        record(touch);
        return;
    }
    if (_touchIds.size() == 1) {
        engine::Node* picture = getPicture();
        if (picture && picture->getParent()) {
            const Vec2 location = picture->getParent()->convertToNodeSpace(touch->getLocation());
            picture->setPosition(picture->getPosition() + (location - _touchPositions[id]));
        }
        record(touch);
        // A pan ends the pinch, so the next two-finger step starts from a fresh measurement.
        _lastDistance = 0.f;
        return;
    }
    record(touch);
    pinchStep();
}

void pbMapZoom::onTouchesEnded(const std::vector<Touch*>& touches, engine::Event*) {
    for (Touch* touch : touches) {
        const int id = touch->getID();
        _touchPositions.erase(id);
        _touchIds.erase(std::remove(_touchIds.begin(), _touchIds.end(), id), _touchIds.end());
    }
    if (_touchIds.empty())
        _lastDistance = 0.f;
    else if (_touchIds.size() >= 2)
        _lastDistance = _touchPositions[_touchIds[0]].distance(_touchPositions[_touchIds[1]]);
}

void pbMapZoom::onTouchesCanceled(const std::vector<Touch*>&, engine::Event*) {
    // Drops all fingers, not just the cancelled ones; one that stays down is recorded again at its
    // next move.
    _lastDistance = 0.f;
    _touchPositions.clear();
    _touchIds.clear();
}

void pbMapZoom::scaleMap(const Vec2& p0, const Vec2& p1) {
    engine::Node* picture = getPicture();
    const float d = p0.distance(p1);
    const Vec2 mid = p0.getMidpoint(p1);
    // Without a measured distance there is no ratio yet: this step only measures.
    if (!picture || !picture->getParent() || _lastDistance == 0.f) {
        _lastDistance = d;
        _lastMid = mid;
        return;
    }
    // Fingers going from 100 to 150 apart multiply the target by 1.5. The target builds up apart
    // from the picture's own scale, which trails behind it.
    _targetScale *= d / _lastDistance;

    engine::Node* parent = picture->getParent();
    const Vec2 a = parent->convertToNodeSpace(mid);
    const Vec2 b = parent->convertToNodeSpace(_lastMid);
    // Equals a + (a - b): a midpoint going from x 100 to 110 puts the picture at 120, one step
    // ahead of the fingers.
    const Vec2 position = a * 2.f - b;

    const engine::Size size = picture->getContentSize();
    Vec2 anchor = picture->getAnchorPoint();
    if (size.width > 0.f && size.height > 0.f) {
        // Taken before scale and position change, so the anchor becomes the picture point now
        // under the midpoint. An empty picture keeps its anchor, as there is no size to divide by.
        const Vec2 inPicture = picture->convertToNodeSpace(mid);
        anchor = Vec2(inPicture.x / size.width, inPicture.y / size.height);
    }

    _targetScale = std::min(_maxScale, std::max(_minScale, _targetScale));
    const double current = picture->getScale();
    // From scale 1 towards target 2, one step gives 1.25. A target of 1.03 gives a step of 0.0075,
    // below MIN_SCALE_STEP, so the scale waits until the gap exceeds 0.04.
    const double next = current + (static_cast<double>(_targetScale) - current) * SCALE_EASING;
    if (std::abs(next - current) > MIN_SCALE_STEP) picture->setScale(static_cast<float>(next));
    picture->setPosition(position);
    picture->setAnchorPoint(anchor);

    _lastDistance = d;
    _lastMid = mid;
}

}  // namespace KELDA
