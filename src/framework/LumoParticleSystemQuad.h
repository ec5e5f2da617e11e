#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderer/GLConstants.h"
#include "framework/LumoParticleFrame.h"
#include "framework/LumoParticleQuadRenderer.h"
#include "framework/LumoParticleSystem.h"

namespace engine {
class SpriteFrame;
}  // namespace engine

// The drawable form of LumoParticleSystem: one quad per live particle, of the particle's width
// and height, turned by its rotation, at its depth, coloured by the particle and by the node's
// displayed colour and opacity, and textured with the animation frame the particle is on.
//
// Frames are sprite frames of one texture (the first one given); up to MAX_FRAMES are kept and
// further ones are ignored. A trimmed frame covers, inside the particle's box, the part it
// covered in its untrimmed picture (its corner factors).
class LumoParticleSystemQuad : public LumoParticleQuadRenderer<LumoParticleSystem> {
public:
    static constexpr int MAX_FRAMES = 100;

    // One registered frame: corner factors, then texture coordinates.
    using FrameRecord = LumoParticlePicture;

    // 150 particles, nothing configured.
    static LumoParticleSystemQuad* create();
    static LumoParticleSystemQuad* create(const std::string& plistFile);
    static LumoParticleSystemQuad* create(const engine::ValueMap& dictionary);
    static LumoParticleSystemQuad* createWithTotalParticles(int numberOfParticles);
    static LumoParticleSystemQuad* createWithJsonString(const std::string& json);
    static LumoParticleSystemQuad* createWithJsonFile(const std::string& path);

    bool initWithTotalParticles(int numberOfParticles) override;
    std::string getDescription() const override;

    // The frame of that name from the frame cache, else (with
    // EngineConfig::getAutoAddSingleImage2Cache) a frame of the whole picture of that name, added
    // to the cache. A name that gives no frame registers nothing.
    void addSpriteFrame(const std::string& frameName);
    void addSpriteFrame(engine::SpriteFrame* frame);
    // Takes the texture when the system has none yet, then registers the rectangle (points) as a
    // frame: `rotated` for a rectangle stored turned in the texture, `offset` and `untrimmedSize`
    // placing a trimmed rectangle in its original picture.
    void setTextureWithRect(engine::Texture2D* texture, const engine::Rect& rect, bool rotated,
                            const engine::Vec2& offset, const engine::Size& untrimmedSize);
    // Registers a frame that shows the whole texture.
    void setTexture(engine::Texture2D* texture) override;

    void setTotalParticles(int totalParticles) override;

    void updateParticleQuads() override;

    const FrameRecord& getFrameRecord(int index) const { return _frames[static_cast<size_t>(index)]; }
    // GL names of the vertex array object and the two buffers (0 while batched).
    engine::GLuint getVAOName() const { return _vao; }
    engine::GLuint getVertexBufferName() const { return _buffersVBO[0]; }
    engine::GLuint getIndexBufferName() const { return _buffersVBO[1]; }

    static const char* EVENT_RENDERER_RECREATED;

protected:
    LumoParticleSystemQuad();
    ~LumoParticleSystemQuad() override;

    std::array<FrameRecord, MAX_FRAMES> _frames{};
};
