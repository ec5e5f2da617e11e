#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reader/NodeLoader.h"
#include "framework/LumoCCParticleSystem.h"
#include "framework/LumoParticleFrame.h"
#include "framework/LumoParticleQuadRenderer.h"

namespace engine {
class SpriteFrame;
}  // namespace engine

// Draws a LumoCCParticleSystem: one square quad per live particle with one picture for all (a
// whole texture or one sprite frame; a trimmed frame placed as in its untrimmed picture). In free
// position type the particles' offsets are turned back by the emitter's world rotation gained
// since each particle's emission, so that emitted particles keep their world direction when the
// emitter or an ancestor turns. Scene files create it for the class name "LumoParticleSystem".
class LumoCCParticleSystemQuad : public LumoParticleQuadRenderer<LumoCCParticleSystem> {
public:
    // Most particles one system draws (its quads are addressed with 16-bit indices); larger
    // totals are cut to it.
    static constexpr int MAX_PARTICLES = 16384;

    // 150 particles, nothing configured.
    static LumoCCParticleSystemQuad* create();
    static LumoCCParticleSystemQuad* create(const std::string& plistFile);
    static LumoCCParticleSystemQuad* create(const engine::ValueMap& dictionary);
    static LumoCCParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

    bool initWithTotalParticles(int numberOfParticles) override;
    std::string getDescription() const override;

    // Takes the texture when it has another GL name than the current one, then the picture.
    void setTextureWithRect(engine::Texture2D* texture, const engine::Rect& rect, bool rotated,
                            const engine::Vec2& offset, const engine::Size& untrimmedSize) override;
    // The whole texture.
    void setTexture(engine::Texture2D* texture) override;
    void setDisplayFrame(engine::SpriteFrame* frame);
    const LumoParticlePicture& getPicture() const { return _picture; }

    // Grows the arrays when needed, recomputes the emission rate as total / life unless
    // EngineConfig::isCCBParticleUseEmitrate is on, then resets.
    void setTotalParticles(int totalParticles) override;

    void updateParticleQuads() override;

protected:
    LumoCCParticleSystemQuad();
    ~LumoCCParticleSystemQuad() override;

    LumoParticlePicture _picture;  // all zero until a texture is set
};

// The scene-file loader of "LumoParticleSystem" nodes. Properties, in file order: "emitterMode",
// "positionType", "totalParticles" (integers); "emissionRate", "duration" (floats); "posVar",
// "gravity" (points); "life", "startSize", "endSize", "startSpin", "endSpin", "angle", "speed",
// "tangentialAccel", "radialAccel", "startRadius", "endRadius", "rotatePerSecond" (value and
// variance); "startColor", "endColor" (colour and variance); "emitFirstFrameEnabled" (check);
// "blendFunc"; "texture" (a picture); "displayFrame" (a sprite frame). Other properties are the
// node's.
class LumoCCParticleSystemQuadLoader : public engine::NodeLoader {
public:
    static constexpr const char* CLASS_NAME = "LumoParticleSystem";

    static LumoCCParticleSystemQuadLoader* create();
    // Adds the loader to every default loader library (once; true when it was added now).
    static bool registerInDefaultLibrary();

    engine::Node* createNode(engine::Node* parent, engine::SceneReader* reader) override;
    void handleIntegerProperty(engine::Node* node, engine::Node* parent, const std::string& name, int value,
                               engine::SceneReader* reader) override;
    void handleFloatProperty(engine::Node* node, engine::Node* parent, const std::string& name, float value,
                             engine::SceneReader* reader) override;
    void handlePointProperty(engine::Node* node, engine::Node* parent, const std::string& name,
                             const engine::Vec2& point, engine::SceneReader* reader) override;
    void handleFloatVarProperty(engine::Node* node, engine::Node* parent, const std::string& name,
                                float value, float variance, engine::SceneReader* reader) override;
    void handleColor4VarProperty(engine::Node* node, engine::Node* parent, const std::string& name,
                                 const engine::Color4F& color, const engine::Color4F& variance,
                                 engine::SceneReader* reader) override;
    void handleCheckProperty(engine::Node* node, engine::Node* parent, const std::string& name, bool value,
                             engine::SceneReader* reader) override;
    void handleBlendFuncProperty(engine::Node* node, engine::Node* parent, const std::string& name,
                                 const engine::BlendFunc& blendFunc, engine::SceneReader* reader) override;
    void handleTextureProperty(engine::Node* node, engine::Node* parent, const std::string& name,
                               engine::Texture2D* texture, engine::SceneReader* reader) override;
    void handleSpriteFrameProperty(engine::Node* node, engine::Node* parent, const std::string& name,
                                   engine::SpriteFrame* frame, engine::SceneReader* reader) override;

protected:
    LumoCCParticleSystemQuadLoader() = default;
};
