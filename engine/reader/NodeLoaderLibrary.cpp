/*
 * Maps the class names found in scene files to the loaders that build those nodes. Each library
 * has its own map, while a second, process-wide list holds loaders added from outside the engine
 * and is copied into a library when its defaults are registered. Both containers own one reference
 * per entry, taken on insertion and given back on removal, so a loader shared by the list and
 * several libraries lives until the last of them lets go. An addition to the list therefore has to
 * come before the library that should see it is filled.
 */
#include "engine/reader/NodeLoaderLibrary.h"

#include <new>
#include <utility>
#include <vector>

#include "engine/reader/NodeLoader.h"
#include "engine/reader/NodeLoaders.h"
#include "engine/reader/WidgetLoaders.h"

namespace engine {

namespace {

// The loaders added with addDefaultNodeLoader, in order of addition (retained). They live for
// the process, so the list is never destroyed (and stays reachable for leak checkers).
std::vector<std::pair<std::string, NodeLoader*>>& addedDefaults() {
    static auto* loaders = new std::vector<std::pair<std::string, NodeLoader*>>();
    return *loaders;
}

}  // namespace

NodeLoaderLibrary* NodeLoaderLibrary::create() {
    auto* library = new (std::nothrow) NodeLoaderLibrary();
    if (library) library->autorelease();
    return library;
}

NodeLoaderLibrary* NodeLoaderLibrary::createDefault() {
    NodeLoaderLibrary* library = create();
    if (library) library->registerDefaultNodeLoaders();
    return library;
}

NodeLoaderLibrary::~NodeLoaderLibrary() {
    purge();
}

void NodeLoaderLibrary::registerDefaultNodeLoaders() {
    registerNodeLoader("Node", NodeLoader::create());
    registerNodeLoader("Layer", LayerLoader::create());
    registerNodeLoader("LayerColor", LayerColorLoader::create());
    registerNodeLoader("Sprite", SpriteLoader::create());
    registerNodeLoader("Label", LabelLoader::create());
    registerNodeLoader("LabelBMFont", LabelBMFontLoader::create());
    registerNodeLoader("Scale9Sprite", Scale9SpriteLoader::create());
    registerNodeLoader("SceneFile", SceneFileLoader::create());
    registerNodeLoader("ProgressTimer", ProgressTimerLoader::create());
    registerNodeLoader("ParticleSystemQuad", ParticleSystemQuadLoader::create());
    registerWidgetNodeLoaders(this);
    // Run last, so an added loader named "Sprite" is refused here and the engine's own stays; the
    // refusal is not reported.
    for (const auto& added : addedDefaults()) registerNodeLoader(added.first, added.second);
}

bool NodeLoaderLibrary::registerNodeLoader(const std::string& className, NodeLoader* loader) {
    // Tested before retain(), so a refused loader's reference count is untouched.
    if (className.empty() || !loader || _loaders.count(className)) return false;
    loader->retain();
    _loaders[className] = loader;
    return true;
}

void NodeLoaderLibrary::unregisterNodeLoader(const std::string& className) {
    auto it = _loaders.find(className);
    if (it == _loaders.end()) return;
    // The pointer is copied out first because erase() invalidates the iterator.
    NodeLoader* loader = it->second;
    _loaders.erase(it);
    loader->release();
}

NodeLoader* NodeLoaderLibrary::getNodeLoader(const std::string& className) const {
    auto it = _loaders.find(className);
    return it == _loaders.end() ? nullptr : it->second;
}

void NodeLoaderLibrary::purge() {
    std::map<std::string, NodeLoader*> loaders;
    // Emptying the member before the releases means that code run by a loader's destructor finds
    // no half-released entries in it.
    loaders.swap(_loaders);
    for (auto& entry : loaders) entry.second->release();
}

bool NodeLoaderLibrary::addDefaultNodeLoader(const std::string& className, NodeLoader* loader) {
    if (className.empty() || !loader) return false;
    for (const auto& added : addedDefaults()) {
        if (added.first == className) return false;
    }
    loader->retain();
    addedDefaults().emplace_back(className, loader);
    return true;
}

void NodeLoaderLibrary::clearDefaultNodeLoaders() {
    std::vector<std::pair<std::string, NodeLoader*>> loaders;
    // Libraries filled earlier keep these loaders, since they hold references of their own.
    loaders.swap(addedDefaults());
    for (auto& added : loaders) added.second->release();
}

}  // namespace engine
