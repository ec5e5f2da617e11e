#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
class NodeLoader;
class ProgressTimer;
class Ref;
class Scene;
class Sprite;
}  // namespace engine

namespace kolv {

// (class name, loader) pairs for the scene-file reader.
using LoaderList = std::vector<std::pair<const char*, engine::NodeLoader*>>;

namespace node {

// The standard textured, vertex-coloured program state without MVP, undoing custom shaders.
void resetProgrameState(engine::Sprite* sprite);
// The scene about to be shown when a replacement is pending, else the running scene.
engine::Scene* getVisualScene();
engine::Vec2 posInProgress(engine::ProgressTimer* bar, float percent);

// The layout functions below skip draw-node children.
void unifyChildrenPosY(engine::Node* node);
void unifyChildrenScale(engine::Node* node, float scale);
void unifyChildrenGapX(engine::Node* node);
void centerNode(engine::Node* node);
void centerChild(engine::Node* node);
// Shrinks the node to fit inside `size`; never enlarges.
void visualInSize(engine::Node* node, const engine::Size& size);
void bounceNode(engine::Node* node, const std::function<void()>& done);
// The outline is a child named after this function's full signature.
void draw_node_bound(engine::Node* node, const engine::Color4F& colour);

// Reads a scene file with a process-wide loader library to which `loaders` are added.
engine::Node* get_ccb(const std::string& fileName, engine::Ref* owner, const LoaderList& loaders);

}  // namespace node

namespace cpp {

void getRowColIndexByOneDimensionalIndex(int& row, int& col, int index, int columns);
// Milliseconds one call of `fn` takes on the steady clock.
double getMethodProcessDuration(const std::function<void()>& fn, const std::string& name);
// chunks = ceil(tasks / 30); threads = min(chunks, hardware threads).
void get_taskNum_perThread(unsigned int taskCount, const std::string& name, unsigned int& threads,
                           unsigned int& chunks);
// The hardware thread count used above (replaceable by tests).
extern unsigned int (*hardwareThreads)();

}  // namespace cpp
}  // namespace kolv
