/*
 * Runs the loading screen and keeps the looping tutorial hand on nodes. Entering the layer starts
 * one asynchronous load per image; each callback raises a shared counter and moves the bar, and
 * the per-frame update waits for that counter to reach the list size before it runs the
 * completion. The screen's lists and completion must be set before it enters, because entering
 * starts the loads. The hand functions share no state with the screen and find their child again
 * by its name.
 */
#include "foundation/LoadLayer.h"

#include "engine/2d/ProgressTimer.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"
#include "foundation/KolvJson.h"
#include "foundation/KolvTool.h"
#include "foundation/SceneFiles.h"

using namespace engine;

LoadLayer* LoadLayer::create() {
    auto* layer = new LoadLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

void LoadLayer::onEnter() {
    QCoreLayer::onEnter();
    _progressBar = getMember<ProgressTimer>("progressbar_loading");
    if (!_progressBar) return;
    loadData();
    scheduleUpdate();
}

void LoadLayer::loadData() {
    _progressBar->setPercentage(0);
    // Entries are cut to a bare name because the loads append ".png" to it and onImageLoaded later
    // appends ".plist" to the same entry.
    for (std::string& name : _imageList) name = kolv::str::str_remove_plist(kolv::str::str_remove_png(name));
    for (const std::string& name : _imageList) {
        retain();  // held until its load reports back
        TextureCache::getInstance()->addImageAsync(name + ".png", [this](Texture2D*) {
            onImageLoaded();
            release();
        });
    }
}

void LoadLayer::onImageLoaded() {
    ++_loadedCount;
    if (_progressBar) {
        // With 3 of 4 images in, 3 * 100.0 / 4 gives 75. The list can't be empty here, since each
        // call comes from one of its loads.
        _progressBar->setPercentage(static_cast<float>(_loadedCount * 100.0 / _imageList.size()));
    }
    // Frames wait for the last image, so each sheet's own load has reported back before its plist
    // is read.
    if (_loadedCount != _imageList.size()) return;
    for (const std::string& name : _imageList)
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name + ".plist");
}

void LoadLayer::update(float /*delta*/) {
    if (_loadedCount < _imageList.size()) return;
    unscheduleUpdate();
    if (!_completion) return;
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(_sheetName);
    TextureCache::getInstance()->removeTextureForKey(kolv::str::str_remove_plist(_sheetName) + ".png");
    // Runs a copy, since the completion may replace the scene and so destroy this layer, and
    // _completion with it, during the call.
    auto completion = _completion;
    completion();
}

namespace kolv {
namespace tool {

namespace {
const char* const kTeachName = "teach_layer_loop";
}

Scene* getLoadingScene(const std::string& sheetPlist, const std::vector<std::string>& images,
                       const std::function<void()>& onDone) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheetPlist);
    Scene* scene = Scene::create();
    const std::string file = kolv::str::str_remove_plist(sheetPlist) + ".ccbi";
    auto* screen =
        dynamic_cast<LoadLayer*>(get_ccb(file, nullptr, {{"LoadLayer", LoadLayerLoader::create()}}));
    if (!screen) return scene;
    screen->_sheetName = sheetPlist;
    screen->_imageList.insert(screen->_imageList.end(), images.begin(), images.end());
    // The wrapper keeps _completion set even when onDone is empty; otherwise update() would return
    // before dropping the screen's own sheet.
    screen->_completion = [onDone] {
        if (onDone) onDone();
    };
    scene->addChild(screen);
    return scene;
}

QCoreLayer* showTeachLayerOn(Node* node, float scale, const Vec2& position, float globalZ) {
    auto* hand = dynamic_cast<QCoreLayer*>(node->getChildByName(kTeachName));
    if (!hand) {
        hand = dynamic_cast<QCoreLayer*>(loadFromCCB("teach_dianji.ccbi", nullptr));
        if (!hand) return nullptr;
        node->addChild(hand, 0, kTeachName);
    }
    hand->setScale(scale);
    hand->setPosition(position);
    hand->playAnimation("teach", nullptr, false);
    // 0 leaves the z orders alone, including those a reused hand got from an earlier call.
    if (globalZ != 0) setGlobalZOrder(hand, globalZ);
    return hand;
}

void resumeTeachLayerOn(Node* node) {
    auto* hand = dynamic_cast<QCoreLayer*>(node->getChildByName(kTeachName));
    if (hand && hand->getNumberOfRunningActions() == 0) hand->playAnimation("teach", nullptr, false);
}

void removeTeachLayer(Node* node) {
    node->removeChildByName(kTeachName, true);
}

}  // namespace tool
}  // namespace kolv
