#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/QCoreLayer.h"

namespace engine {
class ProgressTimer;
}

// The loading screen: loads its image list asynchronously, shows the progress in its member
// "progressbar_loading", then releases its own sheet and runs its completion.
class LoadLayer : public QCoreLayer {
public:
    static LoadLayer* create();

    void onEnter() override;
    void update(float delta) override;

    engine::ProgressTimer* _progressBar = nullptr;
    unsigned int _loadedCount = 0;
    std::string _sheetName;
    std::vector<std::string> _imageList;
    std::function<void()> _completion;

protected:
    LoadLayer() = default;

private:
    void loadData();
    void onImageLoaded();
};

using LoadLayerLoader = QLayerLoader<LoadLayer>;
