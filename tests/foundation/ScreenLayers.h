#pragma once

// Screens for the tests: a QCoreLayer that records what reaches its hooks, and the loader
// registration the screen files of tests/fixtures/screens need.

#include <utility>
#include <vector>

#include "foundation/SceneFiles.h"
#include "framework/QCoreLayer.h"
#include "framework/QGameLayer.h"

namespace screen_test {

class RecordingLayer : public QCoreLayer {
public:
    static RecordingLayer* create() {
        auto* layer = new RecordingLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    void OnClickCoreButton(QCoreLayer* layer, int tag) override {
        coreClicks.emplace_back(layer, tag);
        QCoreLayer::OnClickCoreButton(layer, tag);
    }
    void onLayerDidLoad() override {
        paramsAtLoad = _params;
        QCoreLayer::onLayerDidLoad();
    }

    std::vector<std::pair<QCoreLayer*, int>> coreClicks;
    json11::Json paramsAtLoad;

protected:
    RecordingLayer() = default;
};

inline void registerScreenLoaders() {
    registerNodeLoaderLibrary({{"QCoreLayer", QCoreLayerLoader::create()},
                               {"QGameLayer", QGameLayerLoader::create()},
                               {"RecordingLayer", QLayerLoader<RecordingLayer>::create()}});
}

}  // namespace screen_test
