#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/2d/NodeDrawCommand.h"
#include "engine/2d/QuadTypes.h"
#include "engine/renderer/GLConstants.h"
#include "framework/LumoCCParticleSystem.h"
#include "framework/LumoParticleSystem.h"

namespace engine {
class EventListenerCustom;
class ParticleBatchNode;
}  // namespace engine

// The drawing side shared by the game's quad particle systems (LumoParticleSystemQuad and
// LumoCCParticleSystemQuad) on top of the particle system `System`: own quads, their index list
// and vertex buffer with GL names that are made again on "event_renderer_recreated", handing the
// quads over to a batch node and back, and the draw command.
template <class System>
class LumoParticleQuadRenderer : public System {
public:
    // Joining a batch copies the own quads into the batch's run and frees them; leaving it
    // allocates them again and takes the batch's texture.
    void setBatchNode(engine::ParticleBatchNode* batchNode) override;
    // Uploads the quads of the particle total into the vertex buffer.
    void postStep() override;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

    const std::vector<engine::V3F_C4B_T2F_Quad>& getQuads() const { return _quads; }
    const std::vector<uint16_t>& getIndices() const { return _indices; }
    const std::vector<engine::V3F_C4B_T2F_Quad>& getVertexBuffer() const { return _vertexBuffer; }

protected:
    LumoParticleQuadRenderer() = default;
    ~LumoParticleQuadRenderer() override;

    // The drawing part of initWithTotalParticles(): own quads, indices and GL objects for `count`
    // particles (unless batched), the shader and the renderer listener. False when memory is short.
    bool initQuads(int count);
    bool allocMemory(int count);
    void releaseMemory();
    void initIndices();
    void setupVBOandVAO();
    void deleteGLObjects();
    void listenRendererRecreated();
    engine::V3F_C4B_T2F_Quad* targetQuads(size_t* count);
    // A particle's colour (RGB times alpha with opacity-modifies-RGB) tinted by the node's
    // displayed colour and opacity.
    engine::Color4B displayedParticleColor(float r, float g, float b, float alpha) const;

    std::vector<engine::V3F_C4B_T2F_Quad> _quads;
    std::vector<uint16_t> _indices;
    std::vector<engine::V3F_C4B_T2F_Quad> _vertexBuffer;
    engine::GLuint _vao = 0;
    engine::GLuint _buffersVBO[2] = {0, 0};
    engine::NodeDrawCommand _quadCommand{engine::RenderCommand::Type::QUAD};
    engine::EventListenerCustom* _rendererRecreatedListener = nullptr;

private:
    // GL names as a driver hands them out (nothing reaches a GPU on this host), one sequence per
    // kind of system.
    static engine::GLuint s_nextGLName;
};

extern template class LumoParticleQuadRenderer<LumoParticleSystem>;
extern template class LumoParticleQuadRenderer<LumoCCParticleSystem>;
