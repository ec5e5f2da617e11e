/*
 * Keeps the state flags of a touch control and one list of target-action pairs per event bit. Each
 * flag setter stores its value and then calls needsLayout, so an override there already sees the
 * new state. Adding, removing and sending all walk the same bits, so one call can address several
 * events at once.
 */
#include "engine/ui/Control.h"

#include <algorithm>

#include "engine/base/Touch.h"

namespace engine::extension {

Control* Control::create() {
    auto* control = new Control();
    if (control->init()) {
        control->autorelease();
        return control;
    }
    // A failed init never reached autorelease, so the object is deleted directly.
    delete control;
    return nullptr;
}

bool Control::init() {
    if (!Layer::init()) return false;
    setContentSize(Size::ZERO);
    // Together with the centred anchor this makes the position refer to the middle of the control.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

Control::State Control::getState() const {
    if (!_enabled) return State::DISABLED;
    if (_highlighted) return State::HIGH_LIGHTED;
    if (_selected) return State::SELECTED;
    return State::NORMAL;
}

void Control::setEnabled(bool enabled) {
    _enabled = enabled;
    needsLayout();
}

void Control::setSelected(bool selected) {
    _selected = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    _highlighted = highlighted;
    needsLayout();
}

void Control::sendActionsForControlEvents(EventType events) {
    retain();  // a handler may remove this control from the tree
    // Bit i selects list i: TOUCH_DOWN | VALUE_CHANGED is 257, which visits lists 0 and 8.
    for (int i = 0; i < EVENT_COUNT; ++i) {
        if (!(static_cast<int>(events) & (1 << i))) continue;
        const auto event = static_cast<EventType>(1 << i);
        const std::vector<Invocation> pairs = _invocations[i];  // handlers may change the list
        for (const Invocation& pair : pairs) {
            // The copy keeps the iteration valid, while this look at the live list skips pairs
            // that an earlier handler removed, whose target may be gone by now. Pairs added
            // meanwhile wait for the next send.
            const auto& now = _invocations[i];
            const bool stillRegistered = std::any_of(now.begin(), now.end(), [&](const Invocation& p) {
                return p.target == pair.target && p.action == pair.action;
            });
            if (stillRegistered && pair.target && pair.action) (pair.target->*pair.action)(this, event);
        }
    }
    // Balances the retain above and may destroy the control, so no member may be used after it.
    release();
}

void Control::addTargetWithActionForControlEvents(Ref* target, Handler action, EventType events) {
    // Refusing null here means that stored pairs are complete. The target must be removed before
    // it is destroyed, since the list holds a plain pointer.
    if (!target || !action) return;
    for (int i = 0; i < EVENT_COUNT; ++i) {
        if (!(static_cast<int>(events) & (1 << i))) continue;
        auto& list = _invocations[i];
        const bool known = std::any_of(list.begin(), list.end(), [&](const Invocation& p) {
            return p.target == target && p.action == action;
        });
        if (!known) list.push_back({target, action});
    }
}

void Control::removeTargetWithActionForControlEvents(Ref* target, Handler action, EventType events) {
    for (int i = 0; i < EVENT_COUNT; ++i) {
        if (!(static_cast<int>(events) & (1 << i))) continue;
        auto& list = _invocations[i];
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Invocation& p) {
                                      // A null target with a non-null action matches nothing, as
                                      // no stored pair has a null target.
                                      if (!target && !action) return true;
                                      return p.target == target && (!action || p.action == action);
                                  }),
                   list.end());
    }
}

Vec2 Control::getTouchLocation(Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

bool Control::isTouchInside(Touch* touch) const {
    // The bounding box is in the parent's space, so the touch is converted there and not into the
    // control's own space. Without a parent the location is used as it is.
    const Vec2 location = _parent ? _parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    return getBoundingBox().containsPoint(location);
}

bool Control::hasVisibleParents() const {
    // Starts at the parent, so the control's own visibility has to be checked separately.
    for (const Node* p = _parent; p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

void Control::needsLayout() {}

}  // namespace engine::extension
