/*
 * Defines the base event and the touch event that the dispatcher hands from listener to listener.
 * The dispatcher sets the current target before each call and checks the stopped flag after it, so
 * one event object carries the state of the whole delivery.
 */
#pragma once

#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Node;
class Touch;

class Event : public Ref {
public:
    enum class Type { TOUCH, KEYBOARD, ACCELERATION, MOUSE, FOCUS, GAME_CONTROLLER, CUSTOM };

    explicit Event(Type type) : _type(type) {}

    Type getType() const { return _type; }
    // No further listener receives this event.
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }
    // The node of the scene-graph listener being called, or null for fixed-priority listeners.
    Node* getCurrentTarget() { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }
    // Needed before a stopped event is sent again, since dispatching does not clear the flag.
    void resetStopped() { _isStopped = false; }

protected:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    static const int MAX_TOUCHES = 15;
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

    EventTouch() : Event(Type::TOUCH) {}

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode code) { _eventCode = code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }
    // Copies the pointers without retaining the touches, so they must outlive the event's use.
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

}  // namespace engine
