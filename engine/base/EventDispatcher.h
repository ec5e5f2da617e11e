#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/EventListener.h"
#include "engine/base/Ref.h"

namespace engine {

class Event;
class EventCustom;
class EventTouch;
class Node;

// Delivers events to listeners. Listeners of one kind are called in this order: fixed negative
// priorities (lowest first), then scene-graph listeners front-most node first (higher global
// z-order, then the node drawn later: higher local z-order, then the later-added sibling), then
// fixed positive priorities. Listeners of one node keep the order they were added in.
// A node's listeners are paused while the node is not running. Listeners may be added and
// removed while an event is being dispatched; one added during a dispatch first hears the next.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // Retains the listener; the node's scene-graph priority is used.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is reserved for the scene graph.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A fixed-priority (1) custom listener.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type listenerType);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& customEventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    void setPriority(EventListener* listener, int fixedPriority);

    // When disabled nothing is dispatched.
    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    bool isEnabled() const { return _isEnabled; }

    void dispatchEvent(Event* event);
    // Synchronous: every listener of `eventName` has run when this returns.
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    bool hasEventListener(const EventListener::ListenerID& listenerID) const;
    // Number of registered listeners (removed ones excluded).
    size_t getListenerCount() const;

private:
    using ListenerList = std::vector<EventListener*>;

    void addListener(EventListener* listener);
    void forceAddListener(EventListener* listener);
    void removeListenerNow(EventListener* listener);
    ListenerList sortedListeners(const EventListener::ListenerID& id);
    void dispatchTouchEvent(EventTouch* event);
    void dispatchToListeners(const ListenerList& listeners, Event* event);
    void applyPendingChanges();
    bool isListenerActive(EventListener* listener) const;
    void setPausedForTarget(Node* target, bool recursive, bool paused);

    std::unordered_map<EventListener::ListenerID, ListenerList> _listeners;
    std::unordered_map<Node*, int> _nodeListenerCount;  // registered scene-graph listeners per node
    std::vector<EventListener*> _toAdd;
    std::vector<EventListener*> _toRemove;  // released once the outermost dispatch ends
    int _inDispatch = 0;
    bool _isEnabled = true;
    unsigned long long _registrationCounter = 0;
};

}  // namespace engine
