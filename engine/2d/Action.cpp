/*
 * Gives the base action a do-nothing step and update, and the interval action its clock. Starting
 * rewinds the clock, and each step turns elapsed time into a progress value that it passes to the
 * subclass's update.
 */
#include "engine/2d/Action.h"

#include <algorithm>
#include <cstdio>

#include "engine/2d/Node.h"

namespace engine {

std::string Action::description() const {
    char buf[48];
    std::snprintf(buf, sizeof buf, "<Action | Tag = %d>", _tag);
    return buf;
}

bool Action::isDone() const {
    return true;
}

void Action::startWithTarget(Node* target) {
    _originalTarget = _target = target;
}

void Action::stop() {
    _target = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

bool ActionInterval::initWithDuration(float d) {
    _duration = d > 0.f ? d : 0.f;
    _elapsed = 0.f;
    _firstTick = true;
    _done = false;
    return true;
}

bool ActionInterval::isDone() const {
    return _done;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.f;
    _firstTick = true;
    _done = false;
}

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.f;
    } else {
        _elapsed += dt;
    }
    // With a duration of 0.5 and steps of 0.25, progress runs 0, 0.5, 1, and the third step sets
    // _done.
    const float t = _duration > 0.f ? std::max(0.f, std::min(1.f, _elapsed / _duration)) : 1.f;
    update(t);
    _done = _elapsed >= _duration;
}

}  // namespace engine
