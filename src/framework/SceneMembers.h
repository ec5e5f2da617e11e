#pragma once

// Glue shared by the scene-file layer bases: member binding into a name->node map, typed member
// look-up and the press/release state of layers that act as buttons.

#include <map>
#include <string>

#include "engine/2d/Node.h"
#include "engine/ui/Control.h"

namespace scene_members {

using MemberMap = std::map<std::string, engine::Node*>;

enum class Bind { KeepFirst, Replace };

// The tag of the node that sent a control event, 0 for anything else.
inline int tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : 0;
}

// Binds `node` under `name` when the reader assigns it to `self` (not `self` itself, not an empty
// name). Returns whether it was taken.
inline bool bindMember(engine::Ref* self, MemberMap& members, engine::Ref* target, const std::string& name,
                       engine::Node* node, Bind mode) {
    if (target != self || node == self || name.empty()) return false;
    if (mode == Bind::Replace)
        members[name] = node;
    else
        members.emplace(name, node);
    return true;
}

inline engine::Node* findMember(const MemberMap& members, const std::string& name) {
    auto it = members.find(name);
    return it == members.end() ? nullptr : it->second;
}

// Member `name` as a T, null when there is none or it is of another kind.
template <class T>
T* findMemberAs(const MemberMap& members, const std::string& name) {
    return dynamic_cast<T*>(findMember(members, name));
}

// Press/release tracking of a button layer. L has the public fields _lastButtonEvent, _pressed,
// _clickEnabled, _clickedTag and a clickBtnSechel(float); `play` runs a press timeline by name.
enum ButtonEvent { kPressed = 1, kReleasedInside = 32, kEndedOtherwise = 128 };

template <class L, class Play>
void endPress(L* layer, Play&& play) {
    if (layer->_lastButtonEvent == kEndedOtherwise) return;
    play("up");
    layer->_pressed = false;
    layer->_lastButtonEvent = kEndedOtherwise;
}

// "down" on a press, "up" on its end; a release inside that follows a press reports the click
// `delay` seconds later through clickBtnSechel when clicks are armed (and disarms them).
template <class L, class Play>
void trackPress(L* layer, engine::Ref* sender, engine::extension::Control::EventType event, float delay,
                Play&& play) {
    using EventType = engine::extension::Control::EventType;
    switch (event) {
        case EventType::TOUCH_DOWN:
            if (layer->_lastButtonEvent == kPressed) {
                endPress(layer, play);
                return;
            }
            play("down");
            layer->_lastButtonEvent = kPressed;
            layer->_pressed = true;
            return;
        case EventType::DRAG_INSIDE:
        case EventType::DRAG_ENTER:
        case EventType::DRAG_EXIT:
            return;
        case EventType::TOUCH_UP_INSIDE:
            if (layer->_lastButtonEvent == kReleasedInside) {
                endPress(layer, play);
                return;
            }
            if (!layer->_pressed) return;
            layer->_pressed = false;
            play("up");
            layer->_lastButtonEvent = kReleasedInside;
            if (layer->_clickEnabled) {
                layer->_clickEnabled = false;
                layer->_clickedTag = tagOf(sender);
                layer->scheduleOnce([layer](float dt) { layer->clickBtnSechel(dt); }, delay,
                                    "clickBtnSechel");
            }
            return;
        default:
            endPress(layer, play);
            return;
    }
}

}  // namespace scene_members
