/*
 * Keeps a flat list of observers and calls the matching handlers synchronously, in the order they
 * were added. Both addObserver() forms end in the same list; posting takes a snapshot first and
 * checks it against the live list before each call. Targets and senders are held as plain
 * pointers, so an observer has to be removed before its target dies.
 */
#include "engine/base/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter* instance = new NotificationCenter();
    return instance;
}

void NotificationCenter::reset() {
    _observers.clear();
}

bool NotificationCenter::hasObserver(Ref* target, const std::string& name) const {
    for (const auto& o : _observers)
        if (o.target == target && o.name == name) return true;
    return false;
}

void NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name,
                                     Ref* sender) {
    if (!target || !selector) return;
    addObserver(
        target, [target, selector](Ref* object) { (target->*selector)(object); }, name, sender);
}

void NotificationCenter::addObserver(Ref* target, const std::function<void(Ref*)>& handler,
                                     const std::string& name, Ref* sender) {
    // Target and name alone identify an observer: adding the same pair again with another sender
    // or handler is ignored, and the first registration stays.
    if (!handler || hasObserver(target, name)) return;
    Observer o;
    o.target = target;
    o.name = name;
    o.sender = sender;
    o.handler = handler;
    // The counter keeps running even after reset(), so an observer removed and added again counts
    // as a new one.
    o.id = _nextId++;
    _observers.push_back(std::move(o));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    _observers.erase(std::remove_if(_observers.begin(), _observers.end(),
                                    [&](const Observer& o) { return o.target == target && o.name == name; }),
                     _observers.end());
}

int NotificationCenter::removeAllObservers(Ref* target) {
    const size_t before = _observers.size();
    _observers.erase(std::remove_if(_observers.begin(), _observers.end(),
                                    [&](const Observer& o) { return o.target == target; }),
                     _observers.end());
    return static_cast<int>(before - _observers.size());
}

void NotificationCenter::postNotification(const std::string& name) {
    postNotification(name, nullptr);
}

void NotificationCenter::postNotification(const std::string& name, Ref* sender) {
    // Copy: a handler may change the observer list.
    std::vector<std::pair<unsigned long long, std::function<void(Ref*)>>> calls;
    for (const auto& o : _observers)
        if (o.name == name && (!o.sender || !sender || o.sender == sender))
            calls.emplace_back(o.id, o.handler);
    // Keeps the sender alive through the whole loop, even if a handler drops the last other
    // reference.
    if (sender) sender->retain();
    for (auto& call : calls) {
        // Searches by id, so if the first handler removes the second observer, or removes and
        // re-adds it, the copied second call is skipped.
        const bool stillThere = std::any_of(_observers.begin(), _observers.end(),
                                            [&](const Observer& o) { return o.id == call.first; });
        if (stillThere) call.second(sender);
    }
    if (sender) sender->release();
}

}  // namespace engine
