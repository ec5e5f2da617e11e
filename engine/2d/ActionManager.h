#pragma once

#include <sys/types.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

// Runs actions on their targets. A target with actions is retained until its last action is
// removed. Actions may be added or removed (also their own) while the manager steps them.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts `action` on `target` (retains the action).
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // The first running action of the target with that tag, or null.
    Action* getActionByTag(int tag, const Node* target) const;
    ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;
    ssize_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target) const;
    std::vector<Node*> pauseAllRunningActions();
    void resumeTargets(const std::vector<Node*>& targets);

    // One frame: steps every action of every unpaused target, stops and removes finished ones.
    void update(float dt);

private:
    struct Element;
    Element* find(const Node* target) const;
    void removeActionAt(Element* element, size_t index);
    void deleteElementIfEmpty(Element* element);
    void purge();

    std::vector<std::shared_ptr<Element>> _elements;  // in order of first action
    std::unordered_map<const Node*, std::shared_ptr<Element>> _index;
    Element* _currentTarget = nullptr;
    bool _updating = false;
    bool _needsPurge = false;
};

}  // namespace engine
