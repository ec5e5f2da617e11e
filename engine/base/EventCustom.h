/*
 * Carries a string name, fixed at construction, and an optional untyped pointer to listeners of
 * custom events.
 */
#pragma once

#include <string>

#include "engine/base/Event.h"

namespace engine {

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}

    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }
    const std::string& getEventName() const { return _eventName; }

private:
    // Not owned: this class never frees it, and it stays null until set.
    void* _userData = nullptr;
    std::string _eventName;
};

}  // namespace engine
