#pragma once

#include <string>

#include "engine/2d/Sprite.h"
#include "engine/reader/ActionFrameIndex.h"
#include "engine/reader/NodeLoaders.h"

// A sprite whose frame is "<prefix><index>.png" from the sprite-frame cache, so that a scene-file
// timeline can step through a frame sequence by key-framing "frameIndex".
class FenxFrameActionSprite : public engine::Sprite, public engine::FrameIndexable {
public:
    static FenxFrameActionSprite* create();
    bool init() override;

    // Takes effect with the next setFrameIndex.
    void setFrameNamePrefix(const std::string& prefix);
    const std::string& getFrameNamePrefix() const { return frameNamePrefix; }
    void setFrameIndex(int index) override;
    int getFrameIndex() const { return frameIndex; }
    // Shows the cached frame "<prefix><index>.png"; without one the sprite stays as it is.
    void updateFramePrefixAndIndex();

protected:
    FenxFrameActionSprite() = default;

    std::string frameNamePrefix;
    int frameIndex = -1;
};

// Scene-file loader of "FenxFrameActionSprite": the sprite properties plus "frameNamePrefix"
// (string) and "frameIndex" (byte). Every default loader library has it.
class FenxFrameActionSpriteLoader : public engine::SpriteLoader {
public:
    static const char* const CLASS_NAME;

    static FenxFrameActionSpriteLoader* create();
    // Adds the loader to the engine's default libraries (done once at load time).
    static bool registerInDefaultLibrary();

    engine::Node* createNode(engine::Node* parent, engine::SceneReader* reader) override;
    void handleStringProperty(engine::Node* node, engine::Node* parent, const std::string& name,
                              const std::string& value, engine::SceneReader* reader) override;
    void handleByteProperty(engine::Node* node, engine::Node* parent, const std::string& name,
                            unsigned char value, engine::SceneReader* reader) override;

protected:
    FenxFrameActionSpriteLoader() = default;
};
