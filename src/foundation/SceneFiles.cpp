/*
 * Builds node trees from scene files through one loader library shared by the whole process.
 * Loaders added by registerNodeLoaderLibrary serve later loads, so a screen's own loaders have to
 * be registered before its file is read. The screen functions build on loadFromCCB and hand the
 * root on only when it has the right type.
 */
#include "foundation/SceneFiles.h"

#include "engine/2d/Scene.h"
#include "engine/reader/NodeLoaderLibrary.h"
#include "engine/reader/SceneReader.h"
#include "framework/QCoreLayer.h"

using namespace engine;

NodeLoaderLibrary* getNodeLoaderLibrary() {
    static NodeLoaderLibrary* library = [] {
        NodeLoaderLibrary* lib = NodeLoaderLibrary::createDefault();
        // This reference is never given back, which keeps the library alive for the static
        // pointer.
        lib->retain();
        return lib;
    }();
    return library;
}

void registerNodeLoaderLibrary(const kolv::LoaderList& list) {
    NodeLoaderLibrary* library = getNodeLoaderLibrary();
    for (const auto& [name, loader] : list) library->registerNodeLoader(name, loader);
}

Node* loadFromCCB(const std::string& file, Ref* owner) {
    auto* reader = new SceneReader(getNodeLoaderLibrary());
    Node* root = reader->readNodeGraphFromFile(file, owner);
    reader->release();
    return root;
}

QCoreLayer* createQcoreLayerFromCCb(const std::string& file, const json11::Json& params) {
    auto* layer = dynamic_cast<QCoreLayer*>(loadFromCCB(file, nullptr));
    if (!layer) return nullptr;
    // Stored before the hook runs, so that onLayerDidLoad can already read them.
    layer->_params = params;
    layer->onLayerDidLoad();
    return layer;
}

Scene* createQcoreLayerSceneFromCCb(const std::string& file, const json11::Json& params) {
    Scene* scene = Scene::create();
    QCoreLayer* layer = createQcoreLayerFromCCb(file, params);
    if (!layer) return nullptr;
    scene->addChild(layer);
    return scene;
}
