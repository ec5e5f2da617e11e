/*
 * Delivers events to registered listeners in priority order. Each dispatch builds a sorted
 * snapshot for a listener ID: negative fixed priorities, then scene-graph listeners from the
 * topmost node down, then positive priorities. Touches take their own path, where one-by-one
 * listeners can claim and swallow touches before all-at-once listeners get the rest. _inDispatch
 * counts nested dispatches; while it is above zero, additions wait in _toAdd and removals in
 * _toRemove, and the outermost dispatch applies both as it ends. Registration holds one reference
 * on the listener.
 */
#include "engine/base/EventDispatcher.h"

#include <algorithm>
#include <unordered_set>

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/Log.h"
#include "engine/base/Touch.h"

namespace engine {

namespace {

// Sort key of a listener's node: global z-order first, then position in the drawing order.
struct NodeRank {
    float globalZ = 0.f;
    long long drawIndex = -1;  // -1: not in the running scene
};

// Visits the tree in drawing order, recording the rank of the nodes that have listeners.
void rankNodes(Node* node, const std::unordered_set<Node*>& wanted,
               std::unordered_map<Node*, NodeRank>& ranks, long long& counter) {
    // Once each wanted node has its rank, the rest of the tree need not be walked.
    if (ranks.size() == wanted.size()) return;
    // The loops below rely on sorted children: they split at the first child whose local z-order
    // is not negative.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size(); ++i) {
        Node* child = children.at(i);
        if (child->getLocalZOrder() >= 0) break;
        rankNodes(child, wanted, ranks, counter);
    }
    // A node is drawn after its negative children and before the others. With leaf children at z
    // -1 and z 2, the counter gives the first child 0, the node 1 and the second child 2.
    if (wanted.count(node)) ranks[node] = NodeRank{node->getGlobalZOrder(), counter};
    ++counter;
    for (; i < children.size(); ++i) rankNodes(children.at(i), wanted, ranks, counter);
}

// A listener is registered once, and only with a callback to call.
bool canRegister(EventListener* listener) {
    if (!listener->checkAvailable()) {
        log("EventDispatcher: listener has no callback");
        return false;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: listener already registered");
        return false;
    }
    return true;
}

}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    for (auto& kv : _listeners)
        for (EventListener* l : kv.second) {
            l->setRegistered(false);
            l->release();
        }
    for (EventListener* l : _toAdd) l->release();
    for (EventListener* l : _toRemove) l->release();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    if (!canRegister(listener)) return;
    listener->setAssociatedNode(node);
    // Zero marks scene-graph listeners, which is why the fixed-priority functions refuse it.
    listener->setFixedPriority(0);
    // A listener on a node that is not running starts paused and gets nothing until
    // resumeEventListenersForTarget() reaches it.
    listener->setPaused(!node->isRunning());
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) return;
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for the scene graph");
        return;
    }
    if (!canRegister(listener)) return;
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setPaused(false);
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // Priority 1 places the listener after negative priorities and the scene graph.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// Takes the registration's reference and marks the listener registered even when it is only
// queued, so a second registration is refused at once. The node count includes queued listeners
// too.
void EventDispatcher::addListener(EventListener* listener) {
    listener->retain();
    if (Node* node = listener->getAssociatedNode()) ++_nodeListenerCount[node];
    listener->setRegistered(true);
    listener->setRegistrationOrder(++_registrationCounter);
    // During a dispatch the lists must not change, because callers further up may be working from
    // them. A listener added by a callback therefore first hears events after the outermost
    // dispatch has ended.
    if (_inDispatch > 0)
        _toAdd.push_back(listener);
    else
        forceAddListener(listener);
}

void EventDispatcher::forceAddListener(EventListener* listener) {
    // The reference taken in addListener() passes to the list.
    _listeners[listener->getListenerID()].push_back(listener);
}

// Must run only outside a dispatch, as it erases from the lists. The release comes last because it
// may destroy the listener.
void EventDispatcher::removeListenerNow(EventListener* listener) {
    auto it = _listeners.find(listener->getListenerID());
    if (it == _listeners.end()) return;
    auto& list = it->second;
    auto pos = std::find(list.begin(), list.end(), listener);
    if (pos == list.end()) return;
    list.erase(pos);
    if (list.empty()) _listeners.erase(it);
    listener->release();
}

// Unregistering takes effect at once, as inactive listeners are skipped, but erasing the list
// entry may have to wait. The listener may be destroyed here, so a caller needing it afterwards
// must hold its own reference.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->isRegistered()) return;
    listener->setRegistered(false);
    if (Node* node = listener->getAssociatedNode()) {
        auto count = _nodeListenerCount.find(node);
        // The entry goes with the node's last listener, so the map keeps no pointer to a node
        // without listeners.
        if (count != _nodeListenerCount.end() && --count->second <= 0) _nodeListenerCount.erase(count);
    }
    listener->setAssociatedNode(nullptr);
    auto pending = std::find(_toAdd.begin(), _toAdd.end(), listener);
    // A queued listener is not in the lists yet, so dropping it from the queue and releasing it
    // completes the removal.
    if (pending != _toAdd.end()) {
        _toAdd.erase(pending);
        listener->release();
        return;
    }
    // Claims are forgotten, so a listener registered again later does not receive the rest of an
    // old touch.
    if (auto* touch = dynamic_cast<EventListenerTouchOneByOne*>(listener)) touch->_claimedTouches.clear();
    if (_inDispatch > 0)
        _toRemove.push_back(listener);  // still in its list; skipped as unregistered
    else
        removeListenerNow(listener);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type listenerType) {
    // Victims are collected first because removeEventListener() edits the very lists being walked.
    std::vector<EventListener*> victims;
    for (auto& kv : _listeners)
        for (EventListener* l : kv.second)
            if (l->getType() == listenerType && l->isRegistered()) victims.push_back(l);
    for (EventListener* l : _toAdd)
        if (l->getType() == listenerType) victims.push_back(l);
    for (EventListener* l : victims) removeEventListener(l);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    // The count avoids a scan of all lists for nodes without listeners, which matters when a large
    // tree is removed recursively.
    if (_nodeListenerCount.count(target)) {
        std::vector<EventListener*> victims;
        for (auto& kv : _listeners)
            for (EventListener* l : kv.second)
                if (l->isRegistered() && l->getAssociatedNode() == target) victims.push_back(l);
        for (EventListener* l : _toAdd)
            if (l->getAssociatedNode() == target) victims.push_back(l);
        for (EventListener* l : victims) removeEventListener(l);
    }
    if (recursive)
        for (Node* child : target->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
    std::vector<EventListener*> victims;
    auto it = _listeners.find(customEventName);
    if (it != _listeners.end())
        for (EventListener* l : it->second)
            if (l->isRegistered()) victims.push_back(l);
    // Queued entries need no registered check: removing a queued listener takes it out of _toAdd
    // immediately.
    for (EventListener* l : _toAdd)
        if (l->getListenerID() == customEventName) victims.push_back(l);
    for (EventListener* l : victims) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> victims;
    for (auto& kv : _listeners)
        for (EventListener* l : kv.second)
            if (l->isRegistered()) victims.push_back(l);
    victims.insert(victims.end(), _toAdd.begin(), _toAdd.end());
    for (EventListener* l : victims) removeEventListener(l);
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, recursive, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, recursive, false);
}

// Queued listeners are updated as well, so they join the lists in the right state. Entries
// awaiting removal no longer have a node and are left alone.
void EventDispatcher::setPausedForTarget(Node* target, bool recursive, bool paused) {
    if (!target) return;
    if (_nodeListenerCount.count(target)) {
        for (auto& kv : _listeners)
            for (EventListener* l : kv.second)
                if (l->getAssociatedNode() == target) l->setPaused(paused);
        for (EventListener* l : _toAdd)
            if (l->getAssociatedNode() == target) l->setPaused(paused);
    }
    if (recursive)
        for (Node* child : target->getChildren()) setPausedForTarget(child, true, paused);
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    // Listeners bound to a node are ignored, since their order comes from the scene graph. A new
    // priority counts from the next dispatch, which sorts afresh.
    if (!listener || !listener->isRegistered() || listener->getAssociatedNode() || fixedPriority == 0) return;
    listener->setFixedPriority(fixedPriority);
}

bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerID) const {
    auto it = _listeners.find(listenerID);
    if (it != _listeners.end())
        for (EventListener* l : it->second)
            if (l->isRegistered()) return true;
    for (EventListener* l : _toAdd)
        if (l->getListenerID() == listenerID) return true;
    return false;
}

size_t EventDispatcher::getListenerCount() const {
    // Queued listeners count as present although they receive nothing yet.
    size_t n = _toAdd.size();
    for (const auto& kv : _listeners)
        for (EventListener* l : kv.second)
            if (l->isRegistered()) ++n;
    return n;
}

bool EventDispatcher::isListenerActive(EventListener* listener) const {
    return listener->isRegistered() && listener->isEnabled() && !listener->isPaused();
}

// Builds a new ordered list for each dispatch, so changes of z-order or priority need no
// notification. Priorities 5, -1 and 1 plus one node listener come out as -1, the node listener,
// 1, 5.
EventDispatcher::ListenerList EventDispatcher::sortedListeners(const EventListener::ListenerID& id) {
    ListenerList result;
    auto it = _listeners.find(id);
    if (it == _listeners.end()) return result;
    ListenerList negative, sceneGraph, positive;
    for (EventListener* l : it->second) {
        if (!l->isRegistered()) continue;
        if (l->getAssociatedNode())
            sceneGraph.push_back(l);
        else if (l->getFixedPriority() < 0)
            negative.push_back(l);
        else
            positive.push_back(l);
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    };
    // The stable sort keeps listeners of equal priority in the order they were added.
    std::stable_sort(negative.begin(), negative.end(), byPriority);
    std::stable_sort(positive.begin(), positive.end(), byPriority);

    if (!sceneGraph.empty()) {
        std::unordered_set<Node*> wanted;
        for (EventListener* l : sceneGraph) wanted.insert(l->getAssociatedNode());
        std::unordered_map<Node*, NodeRank> ranks;
        // Counting starts at 0, so the index -1 of a node outside the scene ranks below all drawn
        // nodes of the same global z-order.
        long long counter = 0;
        if (Scene* scene = Director::getInstance()->getRunningScene())
            rankNodes(scene, wanted, ranks, counter);
        // Nodes outside the running scene: by their global z-order, after the scene's nodes.
        for (Node* n : wanted)
            if (!ranks.count(n)) ranks[n] = NodeRank{n->getGlobalZOrder(), -1};
        std::stable_sort(sceneGraph.begin(), sceneGraph.end(), [&ranks](EventListener* a, EventListener* b) {
            const NodeRank& ra = ranks[a->getAssociatedNode()];
            const NodeRank& rb = ranks[b->getAssociatedNode()];
            // Larger values come first, so the node drawn last, on top, hears the event first. Two
            // listeners on the same node fall back to registration order.
            if (ra.globalZ != rb.globalZ) return ra.globalZ > rb.globalZ;
            if (ra.drawIndex != rb.drawIndex) return ra.drawIndex > rb.drawIndex;
            return a->getRegistrationOrder() < b->getRegistrationOrder();
        });
    }
    result.reserve(negative.size() + sceneGraph.size() + positive.size());
    result.insert(result.end(), negative.begin(), negative.end());
    result.insert(result.end(), sceneGraph.begin(), sceneGraph.end());
    result.insert(result.end(), positive.begin(), positive.end());
    return result;
}

void EventDispatcher::dispatchToListeners(const ListenerList& listeners, Event* event) {
    for (EventListener* l : listeners) {
        // Tested right before each call, because an earlier callback may have removed, disabled or
        // paused this listener since the snapshot was made.
        if (!isListenerActive(l)) continue;
        event->setCurrentTarget(l->getAssociatedNode());
        l->invoke(event);
        if (event->isStopped()) break;
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    // A disabled dispatcher drops the event; it is not kept for later.
    if (!event || !_isEnabled) return;
    ++_inDispatch;
    // Keeps a heap event alive even if a callback releases the last outside reference.
    event->retain();
    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
    } else {
        EventListener::ListenerID id;
        switch (event->getType()) {
            case Event::Type::KEYBOARD:
                id = EventListenerKeyboard::LISTENER_ID;
                break;
            case Event::Type::CUSTOM:
                // Custom events use their name as the listener ID, so a listener hears exactly the
                // name it was registered under.
                id = static_cast<EventCustom*>(event)->getEventName();
                break;
            // Event types without a case leave the ID empty and reach no listener.
            default:
                break;
        }
        if (!id.empty()) {
            const ListenerList listeners = sortedListeners(id);
            // The references keep the snapshot's pointers valid whatever the callbacks do.
            for (EventListener* l : listeners) l->retain();
            dispatchToListeners(listeners, event);
            for (EventListener* l : listeners) l->release();
        }
    }
    event->release();
    // Only the outermost dispatch reaches zero; a nested one leaves the pending changes to it.
    if (--_inDispatch == 0) applyPendingChanges();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    // The event lives on the stack, so a listener must not keep its pointer after the callback
    // returns.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

// One-by-one listeners get each touch separately and must claim it in onTouchBegan to receive its
// later phases. All-at-once listeners then get the touches nobody swallowed in a single call per
// listener.
void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    const ListenerList oneByOne = sortedListeners(EventListenerTouchOneByOne::LISTENER_ID);
    const ListenerList allAtOnce = sortedListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    if (oneByOne.empty() && allAtOnce.empty()) return;
    for (EventListener* l : oneByOne) l->retain();
    for (EventListener* l : allAtOnce) l->retain();

    // The loop walks this copy, since remaining shrinks as touches are swallowed.
    const std::vector<Touch*> originalTouches = event->getTouches();
    std::vector<Touch*> remaining = originalTouches;
    const EventTouch::EventCode code = event->getEventCode();

    if (!oneByOne.empty()) {
        for (Touch* touch : originalTouches) {
            bool swallowed = false;
            for (EventListener* base : oneByOne) {
                auto* l = static_cast<EventListenerTouchOneByOne*>(base);
                if (!isListenerActive(l)) continue;
                event->setCurrentTarget(l->getAssociatedNode());
                bool claimed = false;
                if (code == EventTouch::EventCode::BEGAN) {
                    if (l->onTouchBegan) {
                        claimed = l->onTouchBegan(touch, event);
                        // The callback may have removed its own listener, which cleared the
                        // claims; adding one now would leave a stale touch behind.
                        if (claimed && l->isRegistered()) l->_claimedTouches.push_back(touch);
                    }
                } else {
                    auto& claimedTouches = l->_claimedTouches;
                    auto it = std::find(claimedTouches.begin(), claimedTouches.end(), touch);
                    // A listener that did not claim the touch when it began hears nothing of its
                    // move, end or cancellation.
                    if (it == claimedTouches.end()) continue;
                    claimed = true;
                    switch (code) {
                        case EventTouch::EventCode::MOVED:
                            if (l->onTouchMoved) l->onTouchMoved(touch, event);
                            break;
                        case EventTouch::EventCode::ENDED:
                            // Erased before the callback: the callback may remove the listener,
                            // which clears this list and would make the iterator invalid.
                            claimedTouches.erase(it);
                            if (l->onTouchEnded) l->onTouchEnded(touch, event);
                            break;
                        case EventTouch::EventCode::CANCELLED:
                            claimedTouches.erase(it);
                            if (l->onTouchCancelled) l->onTouchCancelled(touch, event);
                            break;
                        default:
                            break;
                    }
                }
                if (event->isStopped()) break;
                // A swallowed touch goes to no later listener. With touches A and B, if A is
                // swallowed, all-at-once listeners receive only B. A claim without swallowing lets
                // the touch travel on.
                if (claimed && l->isSwallowTouches()) {
                    swallowed = true;
                    break;
                }
            }
            if (swallowed)
                remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
            // Stopping the event ends delivery for the remaining touches too, and the all-at-once
            // pass below is skipped.
            if (event->isStopped()) break;
        }
    }

    if (!allAtOnce.empty() && !remaining.empty() && !event->isStopped()) {
        for (EventListener* base : allAtOnce) {
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            // No claims are kept here, so these listeners receive moves and ends even for touches
            // they did not see begin.
            if (!isListenerActive(l)) continue;
            event->setCurrentTarget(l->getAssociatedNode());
            switch (code) {
                case EventTouch::EventCode::BEGAN:
                    if (l->onTouchesBegan) l->onTouchesBegan(remaining, event);
                    break;
                case EventTouch::EventCode::MOVED:
                    if (l->onTouchesMoved) l->onTouchesMoved(remaining, event);
                    break;
                case EventTouch::EventCode::ENDED:
                    if (l->onTouchesEnded) l->onTouchesEnded(remaining, event);
                    break;
                case EventTouch::EventCode::CANCELLED:
                    if (l->onTouchesCancelled) l->onTouchesCancelled(remaining, event);
                    break;
            }
            if (event->isStopped()) break;
        }
    }
    for (EventListener* l : oneByOne) l->release();
    for (EventListener* l : allAtOnce) l->release();
}

void EventDispatcher::applyPendingChanges() {
    // Swapped into a local list first, so the member queue is already empty if a release leads to
    // further changes.
    std::vector<EventListener*> toRemove;
    toRemove.swap(_toRemove);
    // Removals go before additions: a listener removed and added again in one dispatch loses its
    // old entry first and ends up with a single new one.
    for (EventListener* l : toRemove) removeListenerNow(l);
    std::vector<EventListener*> toAdd;
    toAdd.swap(_toAdd);
    for (EventListener* l : toAdd) forceAddListener(l);
}

}  // namespace engine
