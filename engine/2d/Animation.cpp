/*
 * Builds frame sequences and keeps the sum of their delay units beside the list, so that
 * getDuration needs only one multiplication. Frames arrive as a whole list through setFrames or
 * singly through addSpriteFrame, which the file and texture variants also end in. Each
 * AnimationFrame retains its sprite frame until it is replaced or the frame is destroyed. The
 * objects made here are returned autoreleased, so a caller that wants to keep one must retain it.
 */
#include "engine/2d/Animation.h"

#include <new>

#include "engine/2d/SpriteFrame.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    auto* frame = new (std::nothrow) AnimationFrame();
    if (frame && frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo)) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits,
                                         const ValueMap& userInfo) {
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    _userInfo = userInfo;
    return true;
}

AnimationFrame::~AnimationFrame() {
    safeRelease(_spriteFrame);
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    if (_spriteFrame == frame) return;
    // The new frame is retained first, because releasing the old one could otherwise destroy the
    // new one if only the old one kept it alive.
    safeRetain(frame);
    safeRelease(_spriteFrame);
    _spriteFrame = frame;
}

AnimationFrame* AnimationFrame::clone() const {
    // The sprite frame is cloned as well, unlike in Animation::clone, and a null one stays null.
    return AnimationFrame::create(_spriteFrame ? _spriteFrame->clone() : nullptr, _delayUnits, _userInfo);
}

Animation* Animation::create() {
    auto* animation = new (std::nothrow) Animation();
    if (animation && animation->init()) {
        animation->autorelease();
        return animation;
    }
    delete animation;
    return nullptr;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay,
                                             unsigned int loops) {
    auto* animation = new (std::nothrow) Animation();
    if (animation && animation->initWithSpriteFrames(frames, delay, loops)) {
        animation->autorelease();
        return animation;
    }
    delete animation;
    return nullptr;
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops) {
    auto* animation = new (std::nothrow) Animation();
    if (animation && animation->initWithAnimationFrames(frames, delayPerUnit, loops)) {
        animation->autorelease();
        return animation;
    }
    delete animation;
    return nullptr;
}

bool Animation::init() {
    // Starts with no frames, no delay and one loop; the frames and the delay are expected through
    // the setters and add methods.
    return initWithSpriteFrames(Vector<SpriteFrame*>(), 0.f, 1);
}

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
    _delayPerUnit = delay;
    _loops = loops;
    // List and sum are reset together, so a repeated init starts over instead of appending. Three
    // non-null frames with a delay of 0.2 then give 3 units and a duration of 0.6 seconds.
    _frames.clear();
    _totalDelayUnits = 0.f;
    for (SpriteFrame* frame : frames) addSpriteFrame(frame);
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                                        unsigned int loops) {
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    setFrames(frames);
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // The sum grows only when a frame was really appended, which keeps it equal to the units in
    // the list.
    if (AnimationFrame* animationFrame = AnimationFrame::create(frame, 1.f, ValueMap())) {
        _frames.pushBack(animationFrame);
        _totalDelayUnits += 1.f;
    }
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) return;
    addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize())));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return;
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

void Animation::setFrames(const Vector<AnimationFrame*>& frames) {
    _frames = frames;
    // Summed from the units the frames have at this moment: 1, 2 and 0.5 make 3.5. After
    // setDelayUnits on a frame already in the list, setFrames has to run again for the sum and the
    // duration to follow.
    _totalDelayUnits = 0.f;
    for (AnimationFrame* frame : _frames) _totalDelayUnits += frame->getDelayUnits();
}

Animation* Animation::clone() const {
    auto* copy = new (std::nothrow) Animation();
    if (!copy) return nullptr;
    // The new list holds the same AnimationFrame pointers, so changing a frame's units or user
    // info shows in both animations, while adding frames to one does not affect the other.
    copy->initWithAnimationFrames(_frames, _delayPerUnit, _loops);
    // The init method has no parameter for this flag, so it is carried over separately.
    copy->setRestoreOriginalFrame(_restoreOriginalFrame);
    copy->autorelease();
    return copy;
}

}  // namespace engine
