/*
 * Turns control events of buttons into callbacks, either as press-and-hold repetition or as clicks
 * tied to a screen's press and release timelines. For a click with a release timeline, the release
 * starts the timeline, switches the screen's touches off and schedules a timer on the screen; when
 * it fires, it plays the sound, switches touches on again and runs the callback. The timer's key
 * is what prevents a second delivery while one is pending. The state lives in the timers of the
 * button or screen and in the screen's touch switches, so these functions must be called for each
 * event of a touch, not just its release.
 */
#include "foundation/KolvButton.h"

#include "engine/2d/Label.h"
#include "engine/base/Scheduler.h"
#include "engine/ui/ControlButton.h"
#include "foundation/KolvTime.h"
#include "foundation/NodeHelpers.h"
#include "foundation/PzCoreAudio.h"
#include "framework/QCoreLayer.h"

using namespace engine;
using engine::extension::Control;
using engine::extension::ControlButton;

namespace kolv {
namespace button {

namespace {

const Control::State kAllStates[] = {Control::State::DISABLED, Control::State::HIGH_LIGHTED,
                                     Control::State::NORMAL, Control::State::SELECTED};

const char* const kPressThresholdKey = "2021_07_23_Kolv_Press_Threshold";
const char* const kPressKey = "2021_07_23_Kolv_Press";

// Press and drag timelines: played without blocking, dropping any callback of that name.
void playTimeline(QCoreLayer* screen, const std::string& name) {
    if (name.empty() || !screen->_animationManager) return;
    screen->playAnimation(name, Callback(), false);
}

// Runs the timeline directly on the screen's manager; its duration, or 0 without it.
float runReleaseTimeline(QCoreLayer* screen, const std::string& name) {
    // A missing manager or unknown sequence gives 0 and not an error, so the callers still
    // schedule the click and touches come back on.
    AnimationManager* manager = screen->_animationManager;
    if (!manager || !manager->hasSequence(name)) return 0;
    manager->runAnimationsForSequenceNamed(name);
    return manager->getSequenceDuration(name);
}

// Whoever switches touches off relies on a pending delivery to switch them on again; both the
// node's setting and the screen's own flag have to change together.
void switchTouches(QCoreLayer* screen, bool on) {
    setNodeUserEnable(screen, on);
    screen->_inputEnabled = on;
}

void scheduleDelivery(QCoreLayer* screen, float delay, const std::string& key, const Callback& callback,
                      const std::string& sound) {
    // The lambda copies the callback and the sound because it runs after the event handler has
    // returned. The timer belongs to the screen whose pointer it holds.
    screen->scheduleOnce(
        [screen, callback, sound](float) {
            // The shared instance stands in while g_snd is not set.
            PzCoreAudio* audio = g_snd ? g_snd : PzCoreAudio::instance();
            audio->playEFSound(sound, -1);
            // Touches come back before the callback, so a callback that switches them off again
            // has the last word. Nothing here uses the screen after the callback, which may
            // therefore change or close it.
            switchTouches(screen, true);
            if (callback) callback();
        },
        delay, key);
}

void releaseStep(QCoreLayer* screen, const Callback& callback, const std::string& key,
                 const std::string& releaseTimeline, const std::string& sound) {
    // Without a release timeline there is nothing to wait for: the callback runs at once, with no
    // sound, no timer and no change to touches.
    if (releaseTimeline.empty()) {
        if (callback) callback();
        return;
    }
    switchTouches(screen, false);
    // A delivery under this key is already pending. It will switch touches on again, so this
    // release adds neither a timeline nor a second callback.
    if (screen->isScheduled(key)) return;
    const float delay = runReleaseTimeline(screen, releaseTimeline);
    scheduleDelivery(screen, delay, key, callback, sound);
}

}  // namespace

void unifyTitle(ControlButton* button, const std::string& title) {
    for (Control::State state : kAllStates) button->setTitleForState(title, state);
}

void unifyBackground(ControlButton* button, const std::string& frameName) {
    // The frame is looked up once and shared by the four states.
    SpriteFrame* frame = getSpriteFrameU(frameName);
    for (Control::State state : kAllStates) button->setBackgroundSpriteFrameForState(frame, state);
}

int getAllControlEvent() {
    // The mask is built on the first call and reused. Nine single-bit flags add up as 1 + 2 + 4
    // and so on to 256, which makes 511.
    static const int mask =
        static_cast<int>(EventType::DRAG_ENTER | EventType::DRAG_EXIT | EventType::DRAG_INSIDE |
                         EventType::DRAG_OUTSIDE | EventType::TOUCH_DOWN | EventType::TOUCH_UP_INSIDE |
                         EventType::TOUCH_UP_OUTSIDE | EventType::TOUCH_CANCEL | EventType::VALUE_CHANGED);
    return mask;
}

ControlButton* createDebugButton(const std::string& title, float fontSize) {
    ControlButton* button = ControlButton::create();
    button->getTitleLabel()->setSystemFontSize(fontSize);
    unifyTitle(button, title);
    unifyBackground(button, "debug_button.png");
    return button;
}

void press(Ref* sender, EventType event, const Callback& callback, float repeatInterval, float holdThreshold,
           const std::string& /*text*/) {
    auto* button = dynamic_cast<ControlButton*>(sender);
    if (!button) return;
    if (event == EventType::TOUCH_DOWN) {
        button->scheduleOnce(
            [button, callback, repeatInterval](float) {
                button->schedule(
                    [callback](float) {
                        if (callback) callback();
                    },
                    repeatInterval, kRepeatForever, 0, kPressKey);
            },
            holdThreshold, kPressThresholdKey);
    } else if (event == EventType::TOUCH_UP_INSIDE) {
        // A release before the threshold must cancel the one-shot timer, or the repetition would
        // start after the finger has left.
        button->unschedule(kPressThresholdKey);
        // A running repeat timer means the touch became a hold, so it is only stopped here.
        if (button->isScheduled(kPressKey)) {
            button->unschedule(kPressKey);
        } else if (callback) {
            callback();
        }
    }
}

void click(EventType event, const Callback& callback, QCoreLayer* screen, const std::string& pressTimeline,
           const std::string& releaseTimeline, const std::string& sound) {
    const std::string key = _uniqueKey();
    switch (event) {
        case EventType::TOUCH_DOWN:
        case EventType::DRAG_ENTER:
            playTimeline(screen, pressTimeline);
            return;
        case EventType::DRAG_EXIT:
            playTimeline(screen, releaseTimeline);
            return;
        case EventType::TOUCH_UP_INSIDE: {
            if (releaseTimeline.empty()) {
                if (callback) callback();
                return;
            }
            const double d = runReleaseTimeline(screen, releaseTimeline);
            // The click is delivered 0.1 s before the timeline ends, but after at least 0.1 s: a
            // duration of 0.5 gives 0.4, and durations of 0.15 or 0 give 0.1.
            const float delay = static_cast<float>(d - 0.1 > 0.1 ? d - 0.1 : 0.1);
            switchTouches(screen, false);
            if (screen->isScheduled(key)) return;
            scheduleDelivery(screen, delay, key, callback, sound);
            return;
        }
        default:
            return;
    }
}

// Unlike the overload keyed by the current second, this one waits for the full release timeline
// through releaseStep. The caller picks the key, so clicks on one screen that may overlap need
// different keys; otherwise the later one is dropped while the first is pending.
void click(QCoreLayer* screen, EventType event, const Callback& callback, const std::string& key,
           ControlButton* /*button*/, const std::string& pressTimeline, const std::string& releaseTimeline,
           const Callback& onCancel, const Callback& onUpOutside, const std::string& sound) {
    switch (event) {
        case EventType::TOUCH_DOWN:
        case EventType::DRAG_ENTER:
            playTimeline(screen, pressTimeline);
            return;
        case EventType::DRAG_EXIT:
            playTimeline(screen, releaseTimeline);
            return;
        case EventType::TOUCH_UP_INSIDE:
            releaseStep(screen, callback, key, releaseTimeline, sound);
            return;
        // A release outside and a cancel run their hooks directly, without timeline, sound or
        // timer.
        case EventType::TOUCH_UP_OUTSIDE:
            if (onUpOutside) onUpOutside();
            return;
        case EventType::TOUCH_CANCEL:
            if (onCancel) onCancel();
            return;
        default:
            return;
    }
}

// This behaves like the overload with hooks, except that a release outside and a cancel are
// ignored.
void click(const Callback& callback, QCoreLayer* screen, EventType event, const std::string& key,
           const std::string& pressTimeline, const std::string& releaseTimeline, const std::string& sound) {
    switch (event) {
        case EventType::TOUCH_DOWN:
        case EventType::DRAG_ENTER:
            playTimeline(screen, pressTimeline);
            return;
        case EventType::DRAG_EXIT:
            playTimeline(screen, releaseTimeline);
            return;
        case EventType::TOUCH_UP_INSIDE:
            releaseStep(screen, callback, key, releaseTimeline, sound);
            return;
        default:
            return;
    }
}

}  // namespace button
}  // namespace kolv
