#pragma once

namespace engine {

class Node;
class NodeLoader;

// Told when a node of a scene file and all its children have been read (and its members
// assigned).
class NodeLoaderListener {
public:
    virtual ~NodeLoaderListener() = default;
    virtual void onNodeLoaded(Node* node, NodeLoader* nodeLoader) = 0;
};

}  // namespace engine
