#pragma once

#include "engine/renderer/Renderer.h"

namespace engine {

class Node;

// The render command a drawable node hands to the renderer when it draws: it records which node
// drew, in which global order and with which model-view transform. Executing it draws nothing.
class NodeDrawCommand : public RenderCommand {
public:
    explicit NodeDrawCommand(Type type) : RenderCommand(type) {}

    void init(Node* node, float globalOrder, const Mat4& modelView) {
        _node = node;
        setGlobalOrder(globalOrder);
        setModelView(modelView);
    }
    Node* getNode() const { return _node; }

private:
    Node* _node = nullptr;
};

}  // namespace engine
