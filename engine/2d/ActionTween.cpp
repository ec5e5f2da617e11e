/*
 * Interpolates a float over an interval action and delivers it on each update: ActionTween hands
 * it with a key to the target's ActionTweenDelegate, ActionFloat to a stored callback that is
 * independent of the target. ActionTween looks its delegate up once in startWithTarget and drops
 * it in stop. Reversed copies are made by swapping the two end values.
 */
#include "engine/2d/ActionTween.h"

#include <new>

#include "engine/2d/ActionCreate.h"
#include "engine/2d/Node.h"

namespace engine {

namespace {
// Exact at both ends.
float tweenValue(float from, float to, float time) {
    // Float rounding can make from + (to - from) miss `to`: from 1e8 to 1 the difference rounds to
    // -1e8 and the sum would be 0, not 1. At time 0 the product vanishes and `from` is left.
    return time == 1.f ? to : from + (to - from) * time;
}
}  // namespace

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to) {
    auto* tween = new (std::nothrow) ActionTween();
    return autoreleasedOrNull(tween, tween && tween->initWithDuration(duration, key, from, to));
}

bool ActionTween::initWithDuration(float duration, const std::string& key, float from, float to) {
    _key = key;
    _from = from;
    _to = to;
    return ActionInterval::initWithDuration(duration);
}

ActionTween* ActionTween::clone() const {
    return create(_duration, _key, _from, _to);
}
ActionTween* ActionTween::reverse() const {
    return create(_duration, _key, _to, _from);
}

void ActionTween::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _delegate = dynamic_cast<ActionTweenDelegate*>(target);
}

void ActionTween::stop() {
    // The delegate is a borrowed pointer to the target itself. Once cleared, update does nothing
    // until the next start.
    _delegate = nullptr;
    ActionInterval::stop();
}

void ActionTween::update(float time) {
    if (_delegate) _delegate->updateTweenAction(tweenValue(_from, _to, time), _key);
}

ActionFloat* ActionFloat::create(float duration, float from, float to, ActionFloatCallback callback) {
    auto* tween = new (std::nothrow) ActionFloat();
    return autoreleasedOrNull(tween,
                              tween && tween->initWithDuration(duration, from, to, std::move(callback)));
}

bool ActionFloat::initWithDuration(float duration, float from, float to, ActionFloatCallback callback) {
    _from = from;
    _to = to;
    _callback = std::move(callback);
    return ActionInterval::initWithDuration(duration);
}

ActionFloat* ActionFloat::clone() const {
    return create(_duration, _from, _to, _callback);
}
ActionFloat* ActionFloat::reverse() const {
    return create(_duration, _to, _from, _callback);
}

void ActionFloat::update(float time) {
    if (_callback) _callback(tweenValue(_from, _to, time));
}

}  // namespace engine
