/*
 * Keeps one element per target node, holding that node's actions, and advances them all by the
 * frame time. Elements sit in a list that fixes the stepping order and in an index that finds them
 * by node. A node's first action creates its element, and losing its last one drops the element
 * and the hold on the node. While update runs, removals only blank slots and flag elements, so its
 * indices stay valid; purge compacts both levels afterwards.
 */
#include "engine/2d/ActionManager.h"

#include <algorithm>

#include "engine/2d/Action.h"
#include "engine/2d/Node.h"

namespace engine {

// Once removed is set, the element is already out of the index, and an action added to the same
// node gets a fresh element.
struct ActionManager::Element {
    Node* target = nullptr;        // retained while the element exists
    std::vector<Action*> actions;  // retained; null where removed during a step
    bool paused = false;
    bool removed = false;
    bool hasHoles = false;

    // Counts only filled slots, since actions.size() includes the holes made during a step: [A,
    // null, B] gives 2, not 3.
    size_t liveCount() const {
        size_t n = 0;
        for (Action* a : actions)
            if (a) ++n;
        return n;
    }
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = _index.find(target);
    return it == _index.end() ? nullptr : it->second.get();
}

// The paused argument matters only when this call creates the element; a node that already has one
// keeps its current pause state. An action already listed for the node is neither retained again
// nor restarted.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = find(target);
    if (!element) {
        auto e = std::make_shared<Element>();
        e->target = target;
        e->paused = paused;
        target->retain();
        _elements.push_back(e);
        _index.emplace(target, e);
        element = e.get();
    }
    if (std::find(element->actions.begin(), element->actions.end(), action) != element->actions.end()) return;
    action->retain();
    element->actions.push_back(action);
    action->startWithTarget(target);
}

// Drops the manager's reference without calling stop(); only update does that, for an action that
// is done. Outside update the slot is erased, so later indices shift down by one and the element
// itself may be gone on return.
void ActionManager::removeActionAt(Element* element, size_t index) {
    Action* action = element->actions[index];
    if (!action) return;
    if (_updating) {
        element->actions[index] = nullptr;
        element->hasHoles = true;
        _needsPurge = true;
    } else {
        element->actions.erase(element->actions.begin() + static_cast<std::ptrdiff_t>(index));
    }
    action->release();
    deleteElementIfEmpty(element);
}

void ActionManager::deleteElementIfEmpty(Element* element) {
    if (element->removed || element->liveCount() > 0) return;
    element->removed = true;
    // Copied out because purge may free the element before the node is released.
    Node* target = element->target;
    _index.erase(target);
    _needsPurge = true;
    if (!_updating) purge();
    target->release();  // may destroy the target; the element itself is kept by _elements or purged
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    for (auto& e : _elements)
        if (!e->removed) targets.push_back(e->target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = _index.find(target);
    if (it == _index.end()) return;
    // Holds the element through the loop, as removing its last action takes it out of both
    // containers. Counting down keeps the remaining indices right when slots are erased.
    std::shared_ptr<Element> element = it->second;
    for (size_t i = element->actions.size(); i-- > 0 && !element->removed;) removeActionAt(element.get(), i);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* element = find(action->getOriginalTarget());
    if (!element) return;
    auto& actions = element->actions;
    auto it = std::find(actions.begin(), actions.end(), action);
    if (it != actions.end()) removeActionAt(element, static_cast<size_t>(it - actions.begin()));
}

// Removes only the first match in the order the actions were added.
void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        Action* a = element->actions[i];
        if (a && a->getTag() == tag) {
            removeActionAt(element, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    auto it = _index.find(target);
    if (it == _index.end()) return;
    std::shared_ptr<Element> element = it->second;
    for (size_t i = element->actions.size(); i-- > 0 && !element->removed;) {
        Action* a = element->actions[i];
        if (a && a->getTag() == tag) removeActionAt(element.get(), i);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* element = find(target);
    if (!element) return nullptr;
    for (Action* a : element->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* element = find(target);
    return element ? static_cast<ssize_t>(element->liveCount()) : 0;
}

ssize_t ActionManager::getNumberOfRunningActions() const {
    ssize_t n = 0;
    for (const auto& e : _elements)
        if (!e->removed) n += static_cast<ssize_t>(e->liveCount());
    return n;
}

// Does nothing for a node without actions: the pause is not remembered for actions added later.
void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(Node* target) const {
    const Element* e = find(target);
    return e && e->paused;
}

// Returns only the nodes this call paused, so handing the list to resumeTargets leaves those
// paused earlier as they were. The nodes are not retained for the caller.
std::vector<Node*> ActionManager::pauseAllRunningActions() {
    std::vector<Node*> paused;
    for (auto& e : _elements) {
        if (!e->removed && !e->paused) {
            e->paused = true;
            paused.push_back(e->target);
        }
    }
    return paused;
}

void ActionManager::resumeTargets(const std::vector<Node*>& targets) {
    for (Node* t : targets) resumeTarget(t);
}

void ActionManager::update(float dt) {
    _updating = true;
    // Elements added during this update are stepped from the next one on.
    const size_t elementCount = _elements.size();
    for (size_t ei = 0; ei < elementCount; ++ei) {
        // Copied, not referenced: a step may add an element, and the list's growth would
        // invalidate a reference into it.
        std::shared_ptr<Element> element = _elements[ei];
        if (element->removed || element->paused) continue;
        Node* target = element->target;
        // Keeps the node alive until its loop ends, even if a step removes its last action and the
        // element lets go of it.
        target->retain();
        // Actions added to this target while stepping start next frame.
        const size_t actionCount = element->actions.size();
        // Removing or pausing the target from within a step ends its turn at once, so its
        // remaining actions are not stepped this frame.
        for (size_t ai = 0; ai < actionCount && !element->removed && !element->paused; ++ai) {
            Action* action = element->actions[ai];
            if (!action) continue;
            // The step may remove this very action; the extra reference keeps it valid for the
            // checks below.
            action->retain();
            action->step(dt);
            // The slot is compared again after step() and after stop() because either may have
            // removed the action. With the slot already null, a second removal is skipped.
            if (element->actions[ai] == action && action->isDone()) {
                action->stop();
                if (element->actions[ai] == action) removeActionAt(element.get(), ai);
            }
            action->release();
        }
        target->release();
    }
    _updating = false;
    purge();
}

// Compacts slots first, so [A, null, B] becomes [A, B], then drops the removed elements. During an
// update it returns with the flag still set, and the call at the end of update does the work.
void ActionManager::purge() {
    if (!_needsPurge || _updating) return;
    _needsPurge = false;
    for (auto& e : _elements) {
        if (!e->hasHoles) continue;
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        e->hasHoles = false;
    }
    _elements.erase(std::remove_if(_elements.begin(), _elements.end(),
                                   [](const std::shared_ptr<Element>& e) { return e->removed; }),
                    _elements.end());
}

}  // namespace engine
