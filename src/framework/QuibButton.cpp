/*
 * Wraps an existing sprite in a node that takes over its position in the parent, and turns a touch
 * into press, release and click callbacks. Set-up copies the configuration into the button, so
 * later changes go to the button's own fields. A touch that passes the hit test sets `pressed`,
 * which onTouchEnded needs before it reports a click. Feedback changes the inner sprite, while the
 * button node keeps its own scale.
 */
#include "framework/QuibButton.h"

#include <new>

#include "engine/2d/ActionInterval.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Touch.h"
#include "foundation/NodeHelpers.h"

using engine::Event;
using engine::Touch;

QuibButton* QuibButton::create(engine::Sprite* sprite, const sQuibBtnCfg& cfg) {
    // Read before init, which takes the sprite out of this parent. If init fails, it has not
    // touched the sprite yet.
    engine::Node* parent = sprite ? sprite->getParent() : nullptr;
    if (!parent) return nullptr;
    auto* button = new (std::nothrow) QuibButton();
    if (!button) return nullptr;
    if (!button->init(sprite, cfg)) {
        delete button;
        return nullptr;
    }
    parent->addChild(button);
    button->autorelease();
    return button;
}

bool QuibButton::init(engine::Sprite* wrapped, const sQuibBtnCfg& cfg) {
    if (!Node::init()) return false;
    setPosition(wrapped->getPosition());

    // Moved without cleanup: its running actions and its frame stay.
    wrapped->retain();
    // The old parent may hold the last reference, so the retain above carries the sprite over
    // until addChild takes its own.
    wrapped->removeFromParentAndCleanup(false);
    wrapped->setPosition(engine::Vec2::ZERO);
    addChild(wrapped, wrapped->getLocalZOrder(), wrapped->getName());
    wrapped->release();

    sprite = wrapped;
    label = dynamic_cast<engine::Label*>(wrapped->getChildByTag(labelTag));

    onClick = cfg.onClick;
    cancelOnMove = cfg.cancelOnMove;
    scaleOnPress = cfg.scaleOnPress;
    normalFrame = cfg.normalFrame;
    pressedFrame = cfg.pressedFrame;
    extraFrame = cfg.extraFrame;
    pressScale = cfg.pressScale;
    normalScale = cfg.normalScale;
    moveTolerance = cfg.moveTolerance;
    hitFrameRect = cfg.hitFrameRect;
    onPress = cfg.onPress;
    onRelease = cfg.onRelease;

    addSingleTouchListener(
        this, [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); },
        [this](Touch* touch, Event* event) { onTouchMoved(touch, event); },
        [this](Touch* touch, Event* event) { onTouchEnded(touch, event); },
        [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); }, false);
    return true;
}

engine::Sprite* QuibButton::getSp() {
    return sprite;
}

engine::Label* QuibButton::getLabel() {
    return label;
}

void QuibButton::call(const std::function<void(QuibButton*)>& callback) {
    if (!callback) return;
    auto copy = callback;
    copy(this);
}

bool QuibButton::hitTest(Touch* touch) {
    if (!hitFrameRect) return isTouchedInNode(sprite, touch);
    engine::SpriteFrame* frame = sprite->getSpriteFrame();
    if (!frame) return false;
    const engine::Size frameSize = frame->getRectInPixels().size;
    const engine::Size& content = sprite->getContentSize();
    // Centres the picture in the content box: content 100 x 80 with a 60 x 40 frame gives a box
    // from (20, 20) to (80, 60).
    const engine::Rect box((content.width - frameSize.width) / 2, (content.height - frameSize.height) / 2,
                           frameSize.width, frameSize.height);
    return box.containsPoint(sprite->convertToNodeSpace(touch->getLocation()));
}

void QuibButton::releaseSteps() {
    if (scaleOnPress) sprite->runAction(engine::ScaleTo::create(0.1f, normalScale));
    if (!normalFrame.empty()) setSpriteU(sprite, normalFrame);
    call(onRelease);
}

bool QuibButton::onTouchBegan(Touch* touch, Event*) {
    if (!hitTest(touch) || !enabled || !isVisible() || hasHiddenParents(this)) return false;
    pressed = true;
    touchStart = touch->getLocation();
    if (scaleOnPress) sprite->runAction(engine::ScaleTo::create(0.1f, pressScale));
    if (!pressedFrame.empty()) setSpriteU(sprite, pressedFrame);
    // The callbacks may take the button out of the tree.
    retain();
    call(onPress);
    release();
    return true;
}

void QuibButton::onTouchMoved(Touch* touch, Event*) {
    // The distance counts from the first contact and the limit itself still passes: with 10, a
    // shift of (6, 8) keeps the press, while (8, 8), about 11.3, ends it.
    if (!cancelOnMove || touchStart.distance(touch->getLocation()) <= moveTolerance) return;
    pressed = false;
    retain();
    releaseSteps();
    release();
}

void QuibButton::onTouchEnded(Touch* touch, Event*) {
    if (!pressed) return;
    retain();
    releaseSteps();
    // `pressed` is cleared only after the callbacks, so onRelease and onClick can still read it as
    // true here; after a long move it is cleared first.
    if (isTouchedInNode(sprite, touch)) call(onClick);
    pressed = false;
    release();
}

void QuibButton::onTouchCancelled(Touch*, Event*) {
    retain();
    releaseSteps();
    pressed = false;
    release();
}
