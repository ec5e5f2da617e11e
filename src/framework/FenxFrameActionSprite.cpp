/*
 * Shows one picture of a numbered series, picked by a name prefix and an index, and lets scene
 * files create such sprites. The loader handles the properties "frameNamePrefix" and "frameIndex"
 * and leaves other names to SpriteLoader. Setting the prefix only stores it, while setting the
 * index looks up the frame, so the prefix has to come first.
 */
#include "framework/FenxFrameActionSprite.h"

#include <new>

#include "engine/2d/SpriteFrameCache.h"
#include "engine/reader/NodeLoaderLibrary.h"

namespace {

struct DefaultLoaderRegistration {
    // Runs during static initialisation, so the loader is registered without an explicit call.
    // CLASS_NAME is defined further down but is a constant pointer to a literal, which is set
    // before constructors like this one run.
    DefaultLoaderRegistration() { FenxFrameActionSpriteLoader::registerInDefaultLibrary(); }
} s_defaultLoaderRegistration;

}  // namespace

// --- sprite ------------------------------------------------------------------------------------

FenxFrameActionSprite* FenxFrameActionSprite::create() {
    auto* sprite = new (std::nothrow) FenxFrameActionSprite();
    if (!sprite) return nullptr;
    if (!sprite->init()) {
        // Deleted directly, since the sprite has not been handed to the autorelease pool yet.
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool FenxFrameActionSprite::init() {
    return Sprite::init();
}

void FenxFrameActionSprite::setFrameNamePrefix(const std::string& prefix) {
    frameNamePrefix = prefix;
}

void FenxFrameActionSprite::setFrameIndex(int index) {
    frameIndex = index;
    updateFramePrefixAndIndex();
}

void FenxFrameActionSprite::updateFramePrefixAndIndex() {
    // Prefix "run_" and index 3 give "run_3.png", without zero padding. When the cache has no such
    // frame, the sprite keeps the picture it has.
    const std::string name = frameNamePrefix + std::to_string(frameIndex) + ".png";
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
        setSpriteFrame(frame);
}

// --- loader ------------------------------------------------------------------------------------

const char* const FenxFrameActionSpriteLoader::CLASS_NAME = "FenxFrameActionSprite";

FenxFrameActionSpriteLoader* FenxFrameActionSpriteLoader::create() {
    auto* loader = new (std::nothrow) FenxFrameActionSpriteLoader();
    if (loader) loader->autorelease();
    return loader;
}

bool FenxFrameActionSpriteLoader::registerInDefaultLibrary() {
    auto* loader = new (std::nothrow) FenxFrameActionSpriteLoader();
    if (!loader) return false;
    const bool added = engine::NodeLoaderLibrary::addDefaultNodeLoader(CLASS_NAME, loader);
    // Gives back the reference made by new. Unlike create(), this path does not use the
    // autorelease pool, which matters because it runs during static initialisation.
    loader->release();
    return added;
}

engine::Node* FenxFrameActionSpriteLoader::createNode(engine::Node*, engine::SceneReader*) {
    return FenxFrameActionSprite::create();
}

void FenxFrameActionSpriteLoader::handleStringProperty(engine::Node* node, engine::Node* parent,
                                                       const std::string& name, const std::string& value,
                                                       engine::SceneReader* reader) {
    if (name == "frameNamePrefix") {
        // The cast relies on createNode having made this node, so a subclass of the loader must
        // create a FenxFrameActionSprite or a type derived from it.
        static_cast<FenxFrameActionSprite*>(node)->setFrameNamePrefix(value);
    } else {
        SpriteLoader::handleStringProperty(node, parent, name, value, reader);
    }
}

void FenxFrameActionSpriteLoader::handleByteProperty(engine::Node* node, engine::Node* parent,
                                                     const std::string& name, unsigned char value,
                                                     engine::SceneReader* reader) {
    if (name == "frameIndex") {
        // The value arrives as one byte, so a scene file can select indexes 0 to 255; code calling
        // setFrameIndex directly is not bound to that range.
        static_cast<FenxFrameActionSprite*>(node)->setFrameIndex(value);
    } else {
        SpriteLoader::handleByteProperty(node, parent, name, value, reader);
    }
}
