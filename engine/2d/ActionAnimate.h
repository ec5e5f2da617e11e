#pragma once

#include <vector>

#include "engine/2d/Action.h"

namespace engine {

class Animation;
class SpriteFrame;

// Plays an animation on a sprite: each frame shows from the moment its delay units before it have
// passed, loop after loop; the duration is the animation's duration times its loops. With the
// animation's restore flag the sprite gets its earlier frame back when the action stops.
class Animate : public ActionInterval {
public:
    // nullptr without an animation.
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);

    Animation* getAnimation() const { return _animation; }
    void setAnimation(Animation* animation);
    // Index of the frame shown last, -1 before the first.
    int getCurrentFrameIndex() const { return _currFrameIndex; }

    Animate* clone() const override;
    // The frames in reverse order.
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Animate() = default;
    ~Animate() override;

    Animation* _animation = nullptr;
    std::vector<float> _splitTimes;  // start of each frame within one loop, 0..1
    size_t _nextFrame = 0;
    SpriteFrame* _origFrame = nullptr;
    unsigned int _executedLoops = 0;
    int _currFrameIndex = -1;
};

}  // namespace engine
