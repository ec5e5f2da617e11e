/*
 * Carries one key press or release to keyboard listeners: the constructor fixes the key and the
 * direction, and the getters only read them back.
 */
#pragma once

#include "engine/base/Event.h"

namespace engine {

class EventKeyboard : public Event {
public:
    enum class KeyCode {
        KEY_NONE,
        KEY_PAUSE,
        KEY_BACKSPACE,
        KEY_TAB,
        KEY_RETURN,
        KEY_ESCAPE,
        KEY_BACK = KEY_ESCAPE,  // the device's back key arrives as escape
        KEY_MENU,
        KEY_SPACE,
        KEY_ENTER,
        KEY_LEFT_ARROW,
        KEY_RIGHT_ARROW,
        KEY_UP_ARROW,
        KEY_DOWN_ARROW,
        KEY_DPAD_CENTER,
        KEY_0,
        KEY_1,
        KEY_2,
        KEY_3,
        KEY_4,
        KEY_5,
        KEY_6,
        KEY_7,
        KEY_8,
        KEY_9,
        KEY_A,
        // B to Y have no names of their own, but their values stay free in between: C is KEY_A +
        // 2.
        KEY_Z = KEY_A + 25,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed)
        : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

}  // namespace engine
