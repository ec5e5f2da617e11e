#pragma once

#include <map>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class NodeLoader;

// Node loaders by class name, as scene files name them. Each registered loader is retained.
class NodeLoaderLibrary : public Ref {
public:
    // An empty library (autoreleased).
    static NodeLoaderLibrary* create();
    // A library with the engine's loaders (registerDefaultNodeLoaders), autoreleased.
    static NodeLoaderLibrary* createDefault();

    // Registers the engine's loaders: "Node", "Layer", "LayerColor", "Sprite", "Label",
    // "LabelBMFont", "Scale9Sprite", "SceneFile", "ParticleSystemQuad", the widget kinds, then
    // the loaders added with addDefaultNodeLoader.
    void registerDefaultNodeLoaders();

    // False (and no change) when the name is empty, the loader null or the name already has a
    // loader: the first registration of a name wins.
    bool registerNodeLoader(const std::string& className, NodeLoader* loader);
    void unregisterNodeLoader(const std::string& className);
    // Null when the name has no loader.
    NodeLoader* getNodeLoader(const std::string& className) const;
    // Drops every loader.
    void purge();
    size_t getNodeLoaderCount() const { return _loaders.size(); }

    // Loaders that every default library registers after the engine's own, for node kinds that
    // code above the engine provides. The first addition of a name wins. Retained for the process.
    static bool addDefaultNodeLoader(const std::string& className, NodeLoader* loader);
    // Forgets the added loaders (tests).
    static void clearDefaultNodeLoaders();

protected:
    NodeLoaderLibrary() = default;
    ~NodeLoaderLibrary() override;

    std::map<std::string, NodeLoader*> _loaders;
};

}  // namespace engine
