#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Named notifications to observers. An observer registered with a sender does not hear posts
// from other senders; posts without a sender reach every observer of the name. Observers may be
// added or removed from a handler; the post goes to the observers present when it started
// (less those removed meanwhile).
class NotificationCenter : public Ref {
public:
    static NotificationCenter* getInstance();
    // Forgets every observer (tests).
    void reset();

    void addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* sender);
    void addObserver(Ref* target, const std::function<void(Ref*)>& handler, const std::string& name,
                     Ref* sender);
    void removeObserver(Ref* target, const std::string& name);
    // Returns the number removed.
    int removeAllObservers(Ref* target);
    bool hasObserver(Ref* target, const std::string& name) const;

    void postNotification(const std::string& name);
    // `sender` is handed to the handlers (for "CCB_PLAY_SOUND" an Integer with the audio id).
    void postNotification(const std::string& name, Ref* sender);

private:
    NotificationCenter() = default;
    struct Observer {
        Ref* target = nullptr;
        std::string name;
        Ref* sender = nullptr;
        std::function<void(Ref*)> handler;
        unsigned long long id = 0;
    };
    std::vector<Observer> _observers;
    unsigned long long _nextId = 1;
};

}  // namespace engine
