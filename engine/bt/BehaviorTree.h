#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/bt/AgentType.h"
#include "engine/bt/BehaviorValue.h"

namespace engine {
namespace bt {

class Agent;
class NodeDefinition;
class Workspace;
struct TreeState;

// A value read or written by a tree: a literal, a local variable of the tree, or a property or
// method of an agent ("Self" or a bound instance name).
struct Operand {
    enum class Kind { LITERAL, LOCAL, PROPERTY, METHOD };
    Kind kind = Kind::LITERAL;
    ValueType type = ValueType::VOID;
    std::string text;  // as written
    Value literal;
    int local = -1;
    std::string instance;
    std::shared_ptr<const PropertyInfo> property;
    std::shared_ptr<const MethodInfo> method;
    std::vector<Operand> args;

    bool isAssignable() const { return kind == Kind::LOCAL || (kind == Kind::PROPERTY && property->set); }
};

// What a node needs while it runs.
struct ExecContext {
    Agent* self;
    TreeState& state;

    // False (and a log line) when an instance is not bound.
    bool evaluate(const Operand& operand, Value* out);
    bool assign(const Operand& target, const Value& value);
};

// One node of a tree as read from its file; its running state lives in the agent's TreeState.
class NodeDefinition {
public:
    virtual ~NodeDefinition() = default;
    // One step; SUCCESS or FAILURE leave the node's state reset.
    virtual Status tick(ExecContext& ctx) const = 0;
    // Abandons a run in progress (of this node and those below it).
    virtual void reset(ExecContext& ctx) const;

    int id = 0;
    std::vector<std::unique_ptr<NodeDefinition>> children;
};

// A tree read from its file: immutable, shared by the agents that load it.
class TreeDefinition {
public:
    struct Local {
        std::string name;
        Value initial;
    };
    struct Handler {
        std::string event;
        std::shared_ptr<const EventInfo> info;
        std::vector<Operand> params;           // where the event's parameters go
        std::unique_ptr<NodeDefinition> root;  // may be null
    };

    // nullptr and a log line (naming `source`) when the text is not a valid tree for the
    // workspace's registered types.
    static std::shared_ptr<TreeDefinition> parse(const std::string& text, const std::string& treeName,
                                                 const std::string& source, Workspace& workspace);

    std::string name;
    std::shared_ptr<const AgentType> agentType;
    std::vector<Local> locals;
    std::unique_ptr<NodeDefinition> root;
    std::vector<Handler> handlers;
    int nodeCount = 0;

    int findLocal(const std::string& localName) const;
    int findHandler(const std::string& eventName) const;
};

// The running state of one tree in one agent.
struct TreeState {
    struct Node {
        int index = 0;                // current child of a composite, passes of a loop, frames of a wait
        std::vector<Status> results;  // of a parallel's children
    };
    std::shared_ptr<const TreeDefinition> tree;
    std::vector<Value> locals;
    std::vector<Node> nodes;
    int activeHandler = -1;

    explicit TreeState(std::shared_ptr<const TreeDefinition> definition);
    // Abandons the runs of the root and of the active handler.
    void interrupt(Agent* self);
};

}  // namespace bt
}  // namespace engine
