#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/bt/BehaviorValue.h"

namespace engine {
namespace bt {

class TreeDefinition;
struct TreeState;

// An object that runs behaviour trees. Subclasses name their registered type through
// getClassTypeName(); their members reach the trees through the type's registration
// (Workspace::registerType, usually from a Loader). Engine thread only.
class Agent {
public:
    virtual ~Agent();

    // A new agent of type T; free it with destroy().
    template <class T>
    static T* create(int contextId = 0) {
        T* agent = new T();
        agent->_contextId = contextId;
        return agent;
    }
    // Unbinds the agent from every instance name it is bound to, then deletes it. Null is ignored.
    static void destroy(Agent* agent);

    // The name of the registered type of this agent ("Agent" for the base).
    virtual const char* getClassTypeName() const { return "Agent"; }
    int getContextId() const { return _contextId; }

    // Makes the tree of that name available to this agent (reading it through the workspace the
    // first time any agent asks); false and a log line when it is missing, malformed, or written
    // for another agent type.
    bool loadTree(const std::string& treeName);
    // Makes a tree the one btexec() runs, loading it when needed; its run starts from the root.
    bool setCurrentTree(const std::string& treeName);
    const std::string& getCurrentTreeName() const { return _currentName; }

    // One execution step of the current tree: RUNNING while it runs, SUCCESS or FAILURE when the
    // step ended the run (the next step starts again from the root), INVALID without a current tree
    // or while the workspace does not execute agents.
    Status btexec();

    // Fires an event of the agent's type into the current tree. Its handler (an <event> of the tree)
    // stores the parameters, interrupts what the tree runs and runs from the next step. False and a
    // log line when the type has no such event or the parameters do not fit it; false when the tree
    // has no handler for it. Fired during a step, it takes effect at the end of that step.
    template <class... Args>
    bool fireEvent(const std::string& eventName, Args... args) {
        return fireEvent(eventName, std::vector<Value>{Value(args)...});
    }
    bool fireEvent(const std::string& eventName, const std::vector<Value>& params);

    // A local variable of the current tree (VOID when there is none).
    Value getLocal(const std::string& name) const;

protected:
    Agent();

private:
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    TreeState* currentState() const;
    bool applyEvent(const std::string& eventName, const std::vector<Value>& params);

    int _contextId = 0;
    std::map<std::string, std::unique_ptr<TreeState>> _trees;
    std::string _currentName;
    bool _executing = false;
    std::vector<std::pair<std::string, std::vector<Value>>> _deferredEvents;
};

}  // namespace bt
}  // namespace engine
