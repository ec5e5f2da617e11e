/*
 * Keeps a touch's points in view coordinates and converts them through the Director each time a
 * location is asked for.
 */
#include "engine/base/Touch.h"

#include "engine/base/Director.h"

namespace engine {

Vec2 Touch::getLocation() const {
    return Director::getInstance()->convertToGL(_point);
}

Vec2 Touch::getPreviousLocation() const {
    return Director::getInstance()->convertToGL(_prevPoint);
}

Vec2 Touch::getStartLocation() const {
    return Director::getInstance()->convertToGL(_startPoint);
}

Vec2 Touch::getDelta() const {
    return getLocation() - getPreviousLocation();
}

void Touch::setTouchInfo(int id, float x, float y) {
    _id = id;
    _prevPoint = _point;
    _point.set(x, y);
    if (!_startPointCaptured) {
        _startPoint = _point;
        // Replaces the pre-touch point copied above, so a first call at (50, 80) gives a zero
        // delta, not a jump.
        _prevPoint = _point;
        _startPointCaptured = true;
    }
}

}  // namespace engine
