#pragma once

#include <vector>

#include "engine/2d/Layer.h"

namespace engine::extension {

class Control;

// The base of touch controls: an enabled / selected / highlighted state and target-action pairs
// registered per event. A control claims (and swallows) the one-by-one touches that begin inside
// its bounding box while it is enabled and it and its ancestors are visible.
class Control : public Layer {
public:
    // States as bits.
    enum class State { NORMAL = 1 << 0, HIGH_LIGHTED = 1 << 1, DISABLED = 1 << 2, SELECTED = 1 << 3 };

    // Events as bits; a handler receives one event at a time.
    enum class EventType {
        TOUCH_DOWN = 1 << 0,
        DRAG_INSIDE = 1 << 1,
        DRAG_OUTSIDE = 1 << 2,
        DRAG_ENTER = 1 << 3,
        DRAG_EXIT = 1 << 4,
        TOUCH_UP_INSIDE = 1 << 5,
        TOUCH_UP_OUTSIDE = 1 << 6,
        TOUCH_CANCEL = 1 << 7,
        VALUE_CHANGED = 1 << 8,
    };
    static constexpr int EVENT_COUNT = 9;
    // All nine events (511).
    static constexpr int ALL_EVENTS = (1 << EVENT_COUNT) - 1;

    using Handler = void (Ref::*)(Ref* sender, EventType event);

    static Control* create();
    bool init() override;

    // The current state: DISABLED when disabled, else HIGH_LIGHTED while highlighted, else
    // SELECTED when selected, else NORMAL.
    virtual State getState() const;

    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return _enabled; }
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return _selected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() const { return _highlighted; }

    // Calls, for every event bit of `events` (lowest first), the pairs registered for it, in the
    // order they were added, with this control as sender. A handler may add or remove pairs and
    // may remove the control from the tree.
    virtual void sendActionsForControlEvents(EventType events);
    // Registers `action` of `target` (not retained) for every event bit of `events`; a pair
    // already registered for an event is not added twice.
    virtual void addTargetWithActionForControlEvents(Ref* target, Handler action, EventType events);
    // Removes the pairs of `target` and `action` for the given events; a null action removes every
    // action of the target, and a null target with a null action removes all pairs.
    virtual void removeTargetWithActionForControlEvents(Ref* target, Handler action, EventType events);

    // The touch in this control's space.
    virtual Vec2 getTouchLocation(Touch* touch) const;
    // Whether the touch lies inside the control's bounding box.
    virtual bool isTouchInside(Touch* touch) const;
    // False as soon as one ancestor is invisible.
    bool hasVisibleParents() const;
    // Re-applies the look of the current state; the base does nothing.
    virtual void needsLayout();

protected:
    Control() = default;
    ~Control() override = default;

    struct Invocation {
        Ref* target;
        Handler action;
    };

    std::vector<Invocation> _invocations[EVENT_COUNT];
    bool _enabled = true;
    bool _selected = false;
    bool _highlighted = false;
};

inline Control::EventType operator|(Control::EventType a, Control::EventType b) {
    return static_cast<Control::EventType>(static_cast<int>(a) | static_cast<int>(b));
}
inline int operator&(Control::EventType a, Control::EventType b) {
    return static_cast<int>(a) & static_cast<int>(b);
}

}  // namespace engine::extension

#define cccontrol_selector(_SELECTOR) static_cast<engine::extension::Control::Handler>(&_SELECTOR)
