#pragma once

#include <string>

namespace engine {

class Node;
class Ref;
class Value;

// Receives the named members and the custom properties of a scene file while it is read.
// Returns true when it took the member or property.
class CCBMemberVariableAssigner {
public:
    virtual ~CCBMemberVariableAssigner() = default;

    // `target` is the object the member is addressed to (the document root or the owner).
    virtual bool onAssignCCBMemberVariable(Ref* target, const std::string& memberVariableName, Node* node) {
        (void)target, (void)memberVariableName, (void)node;
        return false;
    }
    // `target` is the node that carries the property.
    virtual bool onAssignCCBCustomProperty(Ref* target, const std::string& memberVariableName,
                                           const Value& value) {
        (void)target, (void)memberVariableName, (void)value;
        return false;
    }
};

}  // namespace engine
