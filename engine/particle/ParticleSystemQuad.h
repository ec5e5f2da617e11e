#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/2d/NodeDrawCommand.h"
#include "engine/2d/QuadTypes.h"
#include "engine/particle/ParticleSystem.h"

namespace engine {

class SpriteFrame;

// A particle system drawn as one textured square per live particle (side = the particle's
// size, turned by its rotation, coloured by its colour). All particles show one rectangle of
// the texture: the whole texture, or the rectangle given with setTextureWithRect() or by a
// sprite frame. In a ParticleBatchNode the quads are written into the batch's run instead.
class ParticleSystemQuad : public ParticleSystem {
public:
    // Most particles one system can draw (its quads are addressed with 16-bit indices).
    static constexpr int MAX_PARTICLES = 16384;

    // 150 particles, nothing configured.
    static ParticleSystemQuad* create();
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* create(const ValueMap& dictionary);
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

    bool initWithTotalParticles(int numberOfParticles) override;
    std::string getDescription() const override;

    // The whole texture.
    void setTexture(Texture2D* texture) override;
    // `rect` in points (y down from the texture's top-left corner); a rotated rectangle is stored
    // turned 90 degrees clockwise in the texture. A texture with the current one's GL name only
    // changes the rectangle.
    void setTextureWithRect(Texture2D* texture, const Rect& rect, bool rotated = false);
    // The frame's texture and rectangle.
    void setDisplayFrame(SpriteFrame* frame);
    const Rect& getTextureRect() const { return _textureRect; }

    void setTotalParticles(int totalParticles) override;
    void setBatchNode(ParticleBatchNode* batchNode) override;

    void updateParticleQuads() override;
    // Uploads the quads of the particle total into the vertex buffer.
    void postStep() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The quads as last rebuilt (own quads only; empty while batched), the index list and the
    // vertex buffer as last uploaded.
    const std::vector<V3F_C4B_T2F_Quad>& getQuads() const { return _quads; }
    const std::vector<uint16_t>& getIndices() const { return _indices; }
    const std::vector<V3F_C4B_T2F_Quad>& getVertexBuffer() const { return _vertexBuffer; }

protected:
    ParticleSystemQuad();
    ~ParticleSystemQuad() override;

    // Own quads, indices and vertex buffer for `count` particles; false when memory is short.
    bool allocMemory(int count);
    void releaseMemory();
    void initIndices();
    // Texture coordinates of the rectangle on every quad.
    void initTexCoordsWithRect(const Rect& pointRect, bool rotated);
    // The quads the particles are written to and how many there are.
    V3F_C4B_T2F_Quad* targetQuads(size_t* count);

    std::vector<V3F_C4B_T2F_Quad> _quads;
    std::vector<uint16_t> _indices;
    std::vector<V3F_C4B_T2F_Quad> _vertexBuffer;
    Rect _textureRect;
    bool _textureRectRotated = false;
    Tex2F _texBL, _texBR, _texTL, _texTR;
    NodeDrawCommand _quadCommand{RenderCommand::Type::QUAD};
};

}  // namespace engine
