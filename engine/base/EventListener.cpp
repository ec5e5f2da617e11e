/*
 * Builds the concrete listeners and connects their public callbacks to the event path. Each
 * create() runs init, which sets type and ID, then autoreleases the result. Keyboard and custom
 * listeners install a lambda that invoke() runs to unpack the event; the two touch kinds install
 * none, so invoke() does nothing for them and their callbacks have to be called directly. clone()
 * makes a new listener through create() and carries over the callbacks, not the registration.
 */
#include "engine/base/EventListener.h"

#include "engine/base/EventCustom.h"
#include "engine/base/EventKeyboard.h"

namespace engine {

// Leaves the listener unregistered and paused until setRegistered() and setPaused() say otherwise.
// Node, fixed priority and registration order are not touched.
bool EventListener::init(Type type, const ListenerID& listenerID,
                         const std::function<void(Event*)>& callback) {
    _onEvent = callback;
    _type = type;
    _listenerID = listenerID;
    _isRegistered = false;
    _paused = true;
    _isEnabled = true;
    return true;
}

// --- one by one --------------------------------------------------------------------------------
const EventListener::ListenerID EventListenerTouchOneByOne::LISTENER_ID = "__engine_touch_one_by_one";

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
    l->autorelease();
    return l;
}

bool EventListenerTouchOneByOne::checkAvailable() {
    // Began alone is required, since its result decides whether the later callbacks apply to a
    // touch at all.
    return static_cast<bool>(onTouchBegan);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    auto* l = create();
    l->onTouchBegan = onTouchBegan;
    l->onTouchMoved = onTouchMoved;
    l->onTouchEnded = onTouchEnded;
    l->onTouchCancelled = onTouchCancelled;
    // The swallow flag goes along, but claimed touches stay with the original, as does a disabled
    // state.
    l->_needSwallow = _needSwallow;
    return l;
}

// --- all at once -------------------------------------------------------------------------------
const EventListener::ListenerID EventListenerTouchAllAtOnce::LISTENER_ID = "__engine_touch_all_at_once";

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce();
    l->EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
    l->autorelease();
    return l;
}

bool EventListenerTouchAllAtOnce::checkAvailable() {
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    auto* l = create();
    l->onTouchesBegan = onTouchesBegan;
    l->onTouchesMoved = onTouchesMoved;
    l->onTouchesEnded = onTouchesEnded;
    l->onTouchesCancelled = onTouchesCancelled;
    return l;
}

// --- custom ------------------------------------------------------------------------------------
EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* l = new EventListenerCustom();
    l->init(eventName, callback);
    l->autorelease();
    return l;
}

bool EventListenerCustom::init(const ListenerID& listenerId,
                               const std::function<void(EventCustom*)>& callback) {
    _onCustomEvent = callback;
    // Captures this and reads the member at call time, so a copy of _onEvent in another listener
    // would still call this one; clone() avoids that by going through create().
    return EventListener::init(Type::CUSTOM, listenerId, [this](Event* event) {
        if (_onCustomEvent) _onCustomEvent(static_cast<EventCustom*>(event));
    });
}

bool EventListenerCustom::checkAvailable() {
    return static_cast<bool>(_onCustomEvent);
}

EventListenerCustom* EventListenerCustom::clone() {
    // The listener ID is the event name here, so passing it back yields a listener for the same
    // event.
    return create(_listenerID, _onCustomEvent);
}

// --- keyboard ----------------------------------------------------------------------------------
const EventListener::ListenerID EventListenerKeyboard::LISTENER_ID = "__engine_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->init();
    l->autorelease();
    return l;
}

bool EventListenerKeyboard::init() {
    // The callbacks are looked up on each event, so they may be assigned after create(). A press
    // without onKeyPressed is dropped and does not reach onKeyReleased.
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, [this](Event* event) {
        auto* key = static_cast<EventKeyboard*>(event);
        if (key->isPressed()) {
            if (onKeyPressed) onKeyPressed(key->getKeyCode(), event);
        } else if (onKeyReleased) {
            onKeyReleased(key->getKeyCode(), event);
        }
    });
}

bool EventListenerKeyboard::checkAvailable() {
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone() {
    auto* l = create();
    l->onKeyPressed = onKeyPressed;
    l->onKeyReleased = onKeyReleased;
    return l;
}

}  // namespace engine
