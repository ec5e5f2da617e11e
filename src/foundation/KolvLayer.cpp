/*
 * Blocks touches with named button shields and runs screen timelines whose end triggers a removal
 * or a callback. A shield is recognised by its child name, so adding and removing share one lookup
 * of name and z-order. Both timeline functions get their delay from the same helper and put the
 * follow-up on the screen's own scheduler, which ties it to that screen.
 */
#include "foundation/KolvLayer.h"

#include <climits>

#include "engine/2d/Layer.h"
#include "engine/base/Director.h"
#include "engine/ui/ControlButton.h"
#include "foundation/KolvTime.h"
#include "foundation/NodeHelpers.h"
#include "framework/QCoreLayer.h"

using namespace engine;
using engine::extension::Control;
using engine::extension::ControlButton;

namespace kolv {
namespace layer {

const char* const kTopShieldName = "ControlButton_TopShield_By_Kolv_2021_06_04";
const char* const kBottomShieldName = "ControlButton_BottomShield_By_Kolv_2021_06_04";

namespace {

// Leaves both outputs untouched and returns false for a value that is neither TOP nor BOTTOM; the
// callers then do nothing.
bool shieldOf(ShieldPos pos, const char*& name, int& z) {
    switch (pos) {
        case ShieldPos::TOP:
            name = kTopShieldName;
            z = INT_MAX;
            return true;
        case ShieldPos::BOTTOM:
            name = kBottomShieldName;
            z = INT_MIN;
            return true;
    }
    return false;
}

// Runs the timeline on the screen's manager; its duration, or 0 without it.
float runTimeline(QCoreLayer* screen, const std::string& name) {
    AnimationManager* manager = screen->_animationManager;
    if (name.empty() || !manager || !manager->hasSequence(name)) return 0;
    manager->runAnimationsForSequenceNamed(name);
    return manager->getSequenceDuration(name);
}

}  // namespace

void addShield(Node* node, ShieldPos pos) {
    const char* name = nullptr;
    int z = 0;
    // The name lookup makes a second call for the same position a no-op.
    if (!shieldOf(pos, name, z) || node->getChildByName(name)) return;
    const Size& size = node->getContentSize();
    // A layer of 100 by 200 gets a shield of 300 by 600, other nodes one of their own size.
    const float k = dynamic_cast<Layer*>(node) ? 3.f : 1.f;

    ControlButton* shield = ControlButton::create();
    const Control::State states[] = {Control::State::DISABLED, Control::State::HIGH_LIGHTED,
                                     Control::State::NORMAL, Control::State::SELECTED};
    for (Control::State state : states) shield->setTitleForState("", state);
    SpriteFrame* frame = getSpriteFrameU("empty_for_crash.png");
    for (Control::State state : states) shield->setBackgroundSpriteFrameForState(frame, state);
    shield->setPreferredSize(Size(k * size.width, k * size.height));
    shield->setPosition(size.width / 2, size.height / 2);
    shield->setZoomOnTouchDown(false);
    node->addChild(shield, z, name);
    node->sortAllChildren();
}

void removeShield(Node* node, ShieldPos pos) {
    const char* name = nullptr;
    int z = 0;
    if (!shieldOf(pos, name, z)) return;
    node->removeChildByName(name, true);
}

float removeQCoreLayer(QCoreLayer*& screenRef, const std::string& timeline,
                       const std::function<void()>& callback) {
    if (!screenRef) return 0;
    QCoreLayer* screen = screenRef;
    // The caller's pointer is cleared before the timeline starts, so a second call during the
    // animation returns 0 and schedules no second removal.
    screenRef = nullptr;
    // Copied before the removal: removing the screen cancels the timer that may be running this.
    auto removal = [screen](std::function<void()> done) {
        screen->removeFromParentAndCleanup(true);
        if (done) done();
    };
    // Without a timeline the removal and the callback happen before this function returns.
    if (timeline.empty()) {
        removal(callback);
        return 0;
    }
    const float delay = runTimeline(screen, timeline);
    screen->scheduleOnce([removal, callback](float) { removal(callback); }, delay, "removeQCoreLayer");
    return delay;
}

// The callback goes through the scheduler even when the timeline cannot be played; the delay is
// then 0. The screen must not be null.
float playAnimation(QCoreLayer* screen, const std::string& timeline, const std::function<void()>& callback) {
    const std::string key = _uniqueKey();
    const float delay = runTimeline(screen, timeline);
    screen->scheduleOnce(
        [callback](float) {
            if (callback) callback();
        },
        delay, key);
    return delay;
}

}  // namespace layer
}  // namespace kolv

Vec2 _posInVisibleSize(float x, float y) {
    const Size size = Director::getInstance()->getVisibleSize();
    return Vec2(x * size.width, y * size.height);
}
