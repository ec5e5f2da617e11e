/*
 * Helpers that animate and fit labels, swap placeholder nodes for live controls, and start timers.
 * The swapping helpers copy the placeholder's position, add the new node to the same parent and
 * then remove the placeholder. When the placeholder has no parent, the new node is returned
 * unattached and the caller has to add it.
 */
#include "foundation/UiHelpers.h"

#include <cstdlib>
#include <memory>

#include "engine/2d/Label.h"
#include "engine/2d/ProgressTimer.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Scale9Sprite.h"
#include "foundation/DataFunctions.h"
#include "foundation/NodeHelpers.h"
#include "foundation/PzCoreAudio.h"

using namespace engine;

void labelNumPulseAction(Label* label, int target, float duration, const std::string& prefix,
                         const std::string& suffix, const std::string& sound, bool dotted, float delay,
                         const std::function<void()>& onTick) {
    // The start value is read back from the label: with prefix "x" and dotted set, "x1,200"
    // becomes "1200" and counting starts at 1200. Prefix and suffix go first, because removing the
    // commas earlier would stop a prefix that contains one from matching. Text that does not start
    // with a number counts from 0.
    std::string shown = label->getString();
    if (!prefix.empty()) string_replace_all(shown, prefix, "");
    if (!suffix.empty()) string_replace_all(shown, suffix, "");
    if (dotted) string_replace_all(shown, ",", "");
    const int start = std::atoi(shown.c_str());
    // Cut to a whole number: 0.25 s gives 14 steps (14.5 cut). Anything shorter than one step
    // gives 0, which shows the target at once.
    const int steps = static_cast<int>(static_cast<double>(duration) / (1.0 / 58));

    // The lambda holds its captures as constants, so the counter sits behind a shared pointer, and
    // copies of the callback go on counting together.
    auto tick = std::make_shared<int>(0);
    label->schedule(
        [=](float) {
            const int k = (*tick)++;
            // The repeat count comes on top of the first run, so k goes from 0 to steps and the
            // last run lands on the target. From 100 to 200 in 4 steps the label shows 100, 125,
            // 150, 175, 200. The test on steps also avoids a division by zero.
            const double exact = steps > 0 ? start + static_cast<double>(target - start) * k / steps : target;
            const int value = static_cast<int>(static_cast<float>(exact));
            label->setString(prefix + (dotted ? number2dotstring(value) : to_string_int(value)) + suffix);
            if (!sound.empty()) PzCoreAudio::instance()->playEFSound(sound, -1);
            if (onTick) onTick();
        },
        steps > 0 ? duration / steps : 0.f, static_cast<unsigned int>(steps), delay, "labelPulse");
}

void setLabelAutoLayout(Label* label, const std::string& text, const Size& box) {
    Size target = box;
    // The displayed size has to be measured before setString, because the content size follows the
    // text.
    if (box.width == -1) {
        const Size& content = label->getContentSize();
        target = Size(content.width * label->getScaleX(), content.height * label->getScaleY());
    }
    label->setString(text);
    const Size& size = label->getContentSize();
    float scale = 1;
    // An empty text can measure zero, which must not be divided by; the scale then stays 1.
    // Otherwise the tighter side decides: a 400 x 50 text in a 200 x 40 box gives min(0.5, 0.8) =
    // 0.5. Smaller texts are not enlarged.
    if (size.width > 0 && size.height > 0) {
        scale = std::min(target.width / size.width, target.height / size.height);
        if (scale > 1) scale = 1;
    }
    label->setScale(scale);
}

namespace {
ProgressTimer* replaceByProgressTimer(Sprite* sprite, ProgressTimer* timer) {
    timer->setPosition(sprite->getPosition());
    Node* parent = sprite->getParent();
    if (parent) {
        parent->addChild(timer);
        sprite->removeFromParent();
    }
    return timer;
}
}  // namespace

ProgressTimer* createProgressBar(Sprite* sprite, bool vertical) {
    ProgressTimer* timer = ProgressTimer::create(sprite);
    timer->setType(ProgressTimer::Type::BAR);
    // With the midpoint in the lower left corner, the bar grows from left to right, or from bottom
    // to top when vertical. The change rate limits the growth to that one axis.
    timer->setMidpoint(Vec2(0, 0));
    timer->setBarChangeRate(vertical ? Vec2(0, 1) : Vec2(1, 0));
    return replaceByProgressTimer(sprite, timer);
}

ProgressTimer* createProgressRad(Sprite* sprite) {
    ProgressTimer* timer = ProgressTimer::create(sprite);
    timer->setType(ProgressTimer::Type::RADIAL);
    return replaceByProgressTimer(sprite, timer);
}

Action* runActionNew(Node* node, Action* action) {
    node->stopAllActions();
    return node->runAction(action);
}

void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // The scheduler is its own target here, so callers of this function share one set of keys and
    // unrelated timers need different ones. An interval and repeat of 0 give a single run after
    // the delay.
    scheduler->schedule(
        [callback](float dt) {
            if (callback) callback(dt);
        },
        scheduler, 0, 0, delay, false, key);
}

ui::EditBox* createEditBox(Node* node, const std::string& background, ui::EditBoxDelegate* delegate,
                           const std::string& text) {
    ui::EditBox* box = ui::EditBox::create(node->getContentSize(), ui::Scale9Sprite::create(background));
    // On failure the placeholder stays in its parent, untouched.
    if (!box) return nullptr;
    box->setText(text);
    box->setAnchorPoint(node->getAnchorPoint());
    box->setPosition(node->getPosition());
    box->setDelegate(delegate);
    box->setFontColor(Color3B(0, 0, 0));
    box->setFontSize(28);
    box->setPlaceholderFontColor(Color3B(0, 0, 0));
    box->setPlaceholderFontSize(28);
    if (Node* parent = node->getParent()) {
        parent->addChild(box);
        node->removeFromParent();
    }
    return box;
}

void setControlButtonImg(extension::ControlButton* button, SpriteFrame* normal, SpriteFrame* highlighted,
                         SpriteFrame* disabled) {
    using State = extension::Control::State;
    button->setBackgroundSpriteFrameForState(normal, State::NORMAL);
    button->setBackgroundSpriteFrameForState(highlighted, State::HIGH_LIGHTED);
    button->setBackgroundSpriteFrameForState(disabled, State::DISABLED);
}

void setControlButtonImgName(extension::ControlButton* button, const std::string& name) {
    // One frame serves all three states, so pressing or disabling the button does not swap its
    // background.
    SpriteFrame* frame = getSpriteFrameU(name);
    setControlButtonImg(button, frame, frame, frame);
}
