/*
 * Shows the frames of an animation on a sprite as the interval clock advances. Initialisation
 * turns the frames' delay units into start times within one loop, and update() walks a cursor
 * through them, rewinding it whenever a new loop begins. Starting the action may keep the sprite's
 * current frame, which stop() then puts back. The action holds its own references to the animation
 * and to that saved frame.
 */
#include "engine/2d/ActionAnimate.h"

#include <cmath>
#include <new>

#include "engine/2d/Animation.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
    auto* action = new (std::nothrow) Animate();
    if (action && action->initWithAnimation(animation)) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

Animate::~Animate() {
    safeRelease(_animation);
    safeRelease(_origFrame);
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) return false;
    const double oneLoop = animation->getDuration();
    if (!initWithDuration(static_cast<float>(oneLoop * animation->getLoops()))) return false;
    setAnimation(animation);
    _nextFrame = 0;
    _origFrame = nullptr;
    _executedLoops = 0;
    _splitTimes.clear();
    const auto& frames = animation->getFrames();
    _splitTimes.reserve(frames.size());
    const float total = animation->getTotalDelayUnits();
    double accumulated = 0.0;
    for (AnimationFrame* frame : frames) {
        // Delay units 1, 2, 1 give start times 0, 0.25 and 0.75. If the total is zero, all frames
        // start at 0 and the first update runs through to the last one.
        _splitTimes.push_back(total > 0.f ? static_cast<float>(accumulated / total) : 0.f);
        accumulated += frame->getDelayUnits();
    }
    return true;
}

void Animate::setAnimation(Animation* animation) {
    if (_animation == animation) return;
    // Retains the new animation before releasing the old one, so an object kept alive only through
    // the old one survives the swap.
    safeRetain(animation);
    safeRelease(_animation);
    _animation = animation;
}

Animate* Animate::clone() const {
    return Animate::create(_animation ? _animation->clone() : nullptr);
}

Animate* Animate::reverse() const {
    if (!_animation) return nullptr;
    Vector<AnimationFrame*> reversed;
    const auto& frames = _animation->getFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (AnimationFrame* copy = (*it)->clone()) reversed.pushBack(copy);
    }
    Animation* animation = Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    if (!animation) return nullptr;
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return Animate::create(animation);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Drops a frame kept from an earlier start, in case the action is started again without a
    // stop.
    safeRelease(_origFrame);
    if (auto* sprite = dynamic_cast<Sprite*>(target)) {
        if (_animation && _animation->getRestoreOriginalFrame()) {
            _origFrame = sprite->getSpriteFrame();
            safeRetain(_origFrame);
        }
    }
    _nextFrame = 0;
    _executedLoops = 0;
    _currFrameIndex = -1;
}

void Animate::stop() {
    if (_animation && _animation->getRestoreOriginalFrame() && _origFrame) {
        if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setSpriteFrame(_origFrame);
    }
    safeRelease(_origFrame);
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (!_animation) return;
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (!sprite) return;
    double position = t;
    // With 2 loops, t = 0.6 gives position 1.2: loop 1 begins, the cursor returns to 0 and the
    // position within the loop is 0.2. At t = 1 the split is skipped, because it would yield
    // position 0 of a loop past the end; position 1 lets the last loop finish on its final frame.
    if (t < 1.f) {
        position = static_cast<double>(t) * _animation->getLoops();
        const double loop = std::floor(position);
        if (loop > static_cast<double>(_executedLoops)) {
            _nextFrame = 0;
            _executedLoops = static_cast<unsigned int>(loop);
        }
        position -= loop;
    }
    const auto& frames = _animation->getFrames();
    // A long step can pass several frames at once; each is set in turn and the last one due stays.
    for (size_t i = _nextFrame; i < frames.size(); ++i) {
        if (_splitTimes[i] > position) break;
        sprite->setSpriteFrame(frames.at(i)->getSpriteFrame());
        _currFrameIndex = static_cast<int>(i);
        _nextFrame = i + 1;
    }
}

}  // namespace engine
