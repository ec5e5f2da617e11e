#pragma once

#include <string>

#include "foundation/KolvNode.h"
#include "json11/json11.hpp"

namespace engine {
class Node;
class NodeLoaderLibrary;
class Ref;
class Scene;
}  // namespace engine

class QCoreLayer;

// Registers the loaders in the one process-wide loader registry (made on first use with the
// engine's loaders, never replaced).
void registerNodeLoaderLibrary(const kolv::LoaderList& list);
engine::NodeLoaderLibrary* getNodeLoaderLibrary();
// The root of the scene file (autoreleased, not added anywhere), or null when it cannot be read.
// Members and selectors addressed to the owner go to `owner`.
engine::Node* loadFromCCB(const std::string& file, engine::Ref* owner);
// Reads the screen, stores `params`, runs onLayerDidLoad and wraps it in a new scene (not run).
// Null when the file cannot be read or its root is not a QCoreLayer.
engine::Scene* createQcoreLayerSceneFromCCb(const std::string& file, const json11::Json& params);
// The same without the scene.
QCoreLayer* createQcoreLayerFromCCb(const std::string& file, const json11::Json& params);
