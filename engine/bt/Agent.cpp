/*
 * Runs behaviour trees for one agent. Each loaded tree has its own TreeState in _trees, built on a
 * shared constant definition, so agents that use the same tree keep separate progress and locals.
 * A step goes through btexec(), which ticks either the active event handler or the root. Events
 * reach the current tree through fireEvent() and applyEvent(), at once or, when fired during a
 * step, right after it.
 */
#include "engine/bt/Agent.h"

#include "engine/base/Log.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Workspace.h"

namespace engine {
namespace bt {

// --- agents ------------------------------------------------------------------------------------

Agent::Agent() = default;

// Defined here because the header only declares TreeState, and unique_ptr needs the full type to
// delete it.
Agent::~Agent() = default;

void Agent::destroy(Agent* agent) {
    if (!agent) return;
    // Unbinding comes first, so the workspace is not left with a name bound to a deleted agent.
    Workspace::getInstance()->unbindAgent(agent);
    delete agent;
}

TreeState* Agent::currentState() const {
    auto it = _trees.find(_currentName);
    return it == _trees.end() ? nullptr : it->second.get();
}

bool Agent::loadTree(const std::string& treeName) {
    if (_trees.count(treeName)) return true;
    Workspace* ws = Workspace::getInstance();
    std::shared_ptr<const TreeDefinition> tree = ws->loadTree(treeName);
    if (!tree) return false;
    std::shared_ptr<const AgentType> type = ws->findType(getClassTypeName());
    // isA() also accepts base types, so a tree written for a base type runs on an agent of a
    // derived one.
    if (!type || !type->isA(tree->agentType->getName())) {
        log("behaviour tree %s: written for %s, not for a %s", treeName.c_str(),
            tree->agentType->getName().c_str(), getClassTypeName());
        return false;
    }
    _trees[treeName] = std::make_unique<TreeState>(tree);
    return true;
}

bool Agent::setCurrentTree(const std::string& treeName) {
    if (!loadTree(treeName)) return false;
    _currentName = treeName;
    // Clears node progress and the active handler, while the locals keep their values. Setting the
    // same tree again therefore restarts it; a failed load has returned above and leaves the
    // former tree current.
    currentState()->interrupt(this);
    return true;
}

Status Agent::btexec() {
    if (!Workspace::getInstance()->isExecAgents()) return Status::INVALID;
    TreeState* state = currentState();
    // _executing stops a nested step when a method called by the tree calls btexec() again.
    if (!state || _executing) return Status::INVALID;
    _executing = true;
    ExecContext ctx{this, *state};
    Status status;
    if (state->activeHandler >= 0) {
        const TreeDefinition::Handler& handler = state->tree->handlers[state->activeHandler];
        status = handler.root ? handler.root->tick(ctx) : Status::SUCCESS;
        if (status != Status::RUNNING) state->activeHandler = -1;  // the root starts again next step
    } else {
        status = state->tree->root->tick(ctx);
    }
    _executing = false;
    std::vector<std::pair<std::string, std::vector<Value>>> deferred;
    // Each event interrupts what the one before it started, so the last one applied decides what
    // runs next, though earlier ones have stored their parameters.
    deferred.swap(_deferredEvents);
    for (const auto& event : deferred) applyEvent(event.first, event.second);
    return status;
}

bool Agent::fireEvent(const std::string& eventName, const std::vector<Value>& params) {
    Workspace* ws = Workspace::getInstance();
    std::shared_ptr<const AgentType> type = ws->findType(getClassTypeName());
    std::shared_ptr<const EventInfo> event = type ? type->findEvent(eventName) : nullptr;
    if (!event) {
        log("behaviour trees: a %s has no event \"%s\"", getClassTypeName(), eventName.c_str());
        return false;
    }
    bool fits = params.size() == event->params.size();
    // Only tests the fit; the result is dropped, and assign() converts again when the event is
    // applied.
    Value converted;
    for (size_t i = 0; fits && i < params.size(); ++i)
        fits = params[i].convertTo(event->params[i], &converted);
    if (!fits) {
        log("behaviour trees: the parameters do not fit the event \"%s\"", eventName.c_str());
        return false;
    }
    TreeState* state = currentState();
    if (!state || state->tree->findHandler(eventName) < 0) return false;
    if (_executing) {
        _deferredEvents.emplace_back(eventName, params);
        return true;
    }
    return applyEvent(eventName, params);
}

bool Agent::applyEvent(const std::string& eventName, const std::vector<Value>& params) {
    // State and handler are looked up afresh, since a deferred event may meet another current tree
    // than the one it was fired into.
    TreeState* state = currentState();
    if (!state) return false;
    int index = state->tree->findHandler(eventName);
    if (index < 0) return false;
    const TreeDefinition::Handler& handler = state->tree->handlers[index];
    // Has to come before activeHandler is set: it needs the old index to reset that handler's
    // nodes, and it ends by writing -1.
    state->interrupt(this);
    ExecContext ctx{this, *state};
    for (size_t i = 0; i < handler.params.size() && i < params.size(); ++i)
        ctx.assign(handler.params[i], params[i]);
    state->activeHandler = handler.root ? index : -1;
    return true;
}

Value Agent::getLocal(const std::string& name) const {
    TreeState* state = currentState();
    if (!state) return Value();
    int index = state->tree->findLocal(name);
    return index < 0 ? Value() : state->locals[index];
}

}  // namespace bt
}  // namespace engine
