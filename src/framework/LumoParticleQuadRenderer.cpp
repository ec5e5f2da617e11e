/*
 * Keeps a particle system's quads either in its own memory or in a batch node's, and moves them
 * when the batch changes. Unbatched, the path runs from _quads through postStep() into
 * _vertexBuffer, and draw() queues one command. Batched, the own buffers are freed and the names
 * are 0, so the methods that use them test _batchNode first. Memory has to be allocated before the
 * indices are filled, and both come before setupVBOandVAO(), which already copies the quads.
 */
#include "framework/LumoParticleQuadRenderer.h"

#include <algorithm>
#include <new>

#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/particle/ParticleBatchNode.h"
#include "engine/particle/ParticleSupport.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

using engine::V3F_C4B_T2F_Quad;

namespace {

// The negated test also catches NaN, whose cast to an integer would be undefined. Fractions are
// cut off, so 127.9 gives 127.
uint8_t channel(float value) {
    if (!(value > 0.f)) return 0;
    return value >= 255.f ? 255 : static_cast<uint8_t>(value);
}

}  // namespace

// Counting starts at 1 because 0 marks an object that does not exist.
template <class System>
engine::GLuint LumoParticleQuadRenderer<System>::s_nextGLName = 1;

template <class System>
LumoParticleQuadRenderer<System>::~LumoParticleQuadRenderer() {
    if (!this->_batchNode) deleteGLObjects();
}

template <class System>
bool LumoParticleQuadRenderer<System>::initQuads(int count) {
    if (!this->_batchNode) {
        if (!allocMemory(count)) return false;
        initIndices();
        setupVBOandVAO();
    }
    this->setGLProgramState(engine::GLProgramState::getOrCreateWithGLProgramName(
        engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    listenRendererRecreated();
    return true;
}

// --- memory and GL objects ---------------------------------------------------------------------
template <class System>
bool LumoParticleQuadRenderer<System>::allocMemory(int count) {
    // Both vectors are built aside and swapped in together, so a failed allocation leaves the old
    // ones untouched. Each quad takes six indices, two triangles of three; `count` must not be
    // negative.
    try {
        std::vector<V3F_C4B_T2F_Quad> quads(static_cast<size_t>(count));
        std::vector<uint16_t> indices(static_cast<size_t>(count) * 6);
        _quads.swap(quads);
        _indices.swap(indices);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

template <class System>
void LumoParticleQuadRenderer<System>::releaseMemory() {
    // Swapping with an empty temporary gives the memory back, which clear() would not do.
    std::vector<V3F_C4B_T2F_Quad>().swap(_quads);
    std::vector<uint16_t>().swap(_indices);
    std::vector<V3F_C4B_T2F_Quad>().swap(_vertexBuffer);
}

template <class System>
void LumoParticleQuadRenderer<System>::initIndices() {
    engine::fillParticleQuadIndices(_indices);
}

template <class System>
void LumoParticleQuadRenderer<System>::deleteGLObjects() {
    _vao = 0;
    _buffersVBO[0] = _buffersVBO[1] = 0;
}

template <class System>
void LumoParticleQuadRenderer<System>::setupVBOandVAO() {
    deleteGLObjects();
    _vao = s_nextGLName++;
    _buffersVBO[0] = s_nextGLName++;
    _buffersVBO[1] = s_nextGLName++;
    this->postStep();
}

template <class System>
void LumoParticleQuadRenderer<System>::listenRendererRecreated() {
    // The listener is registered at most once, however often initQuads() runs. Its callback makes
    // new names only for an unbatched system, since a batched one has no quads of its own.
    if (_rendererRecreatedListener || !this->_eventDispatcher) return;
    _rendererRecreatedListener =
        engine::EventListenerCustom::create("event_renderer_recreated", [this](engine::EventCustom*) {
            deleteGLObjects();
            if (!this->_batchNode) setupVBOandVAO();
        });
    this->_eventDispatcher->addEventListenerWithSceneGraphPriority(_rendererRecreatedListener, this);
}

template <class System>
V3F_C4B_T2F_Quad* LumoParticleQuadRenderer<System>::targetQuads(size_t* count) {
    return engine::particleTargetQuads(this->_batchNode, this->_atlasIndex, _quads, count);
}

// --- batching ----------------------------------------------------------------------------------
template <class System>
void LumoParticleQuadRenderer<System>::setBatchNode(engine::ParticleBatchNode* batchNode) {
    if (this->_batchNode == batchNode) return;
    engine::ParticleBatchNode* previous = this->_batchNode;
    System::setBatchNode(batchNode);
    // A direct move from one batch to another takes neither branch: there are no own quads to hand
    // over or to restore.
    if (batchNode && !previous) {
        const size_t available = batchNode->getQuadCount();
        const size_t start = static_cast<size_t>(std::max(0, this->_atlasIndex));
        const size_t n = std::min(_quads.size(), static_cast<size_t>(std::max(0, this->_totalParticles)));
        // The copy is clipped to the batch's end: 100 quads starting at 950 of 1000 copy only 50.
        // It must run before releaseMemory() empties the source.
        if (start < available) {
            std::copy(_quads.begin(),
                      _quads.begin() + static_cast<std::ptrdiff_t>(std::min(n, available - start)),
                      batchNode->getQuads() + start);
        }
        releaseMemory();
        deleteGLObjects();
    } else if (!batchNode) {
        // If memory is short, the system is left unbatched with no particles, so draw() queues
        // nothing.
        if (!allocMemory(this->_allocatedParticles)) {
            this->_particleCount = 0;
            return;
        }
        initIndices();
        if (previous) this->setTexture(previous->getTexture());
        setupVBOandVAO();
    }
}

// --- drawing -----------------------------------------------------------------------------------
template <class System>
engine::Color4B LumoParticleQuadRenderer<System>::displayedParticleColor(float r, float g, float b,
                                                                         float alpha) const {
    // With r = 1, alpha = 0.5, a white node at opacity 128 and _opacityModifyRGB set, red is 127.5
    // * 128 / 255 = 64, and so is alpha.
    const float cr = this->_displayedColor.r, cg = this->_displayedColor.g, cb = this->_displayedColor.b;
    const float op = this->_displayedOpacity;
    const float m = this->_opacityModifyRGB ? alpha : 1.f;
    return engine::Color4B(
        channel(r * m * 255.f * cr / 255.f * op / 255.f), channel(g * m * 255.f * cg / 255.f * op / 255.f),
        channel(b * m * 255.f * cb / 255.f * op / 255.f), channel(alpha * 255.f * op / 255.f));
}

template <class System>
void LumoParticleQuadRenderer<System>::postStep() {
    // The total may differ from the number of own quads, so the smaller one bounds the copy. On
    // failure the buffer is left empty rather than holding an older frame.
    const size_t n = std::min(_quads.size(), static_cast<size_t>(std::max(0, this->_totalParticles)));
    try {
        _vertexBuffer.assign(_quads.begin(), _quads.begin() + static_cast<std::ptrdiff_t>(n));
    } catch (const std::bad_alloc&) {
        _vertexBuffer.clear();
    }
}

template <class System>
void LumoParticleQuadRenderer<System>::draw(engine::Renderer* renderer, const engine::Mat4& transform,
                                            uint32_t flags) {
    (void)flags;
    if (!renderer || this->_batchNode || this->_particleCount <= 0) return;
    _quadCommand.init(this, this->_globalZOrder, transform);
    renderer->addCommand(&_quadCommand);
}

// The member definitions are in this source file, so another base system needs its own
// instantiation here.
template class LumoParticleQuadRenderer<LumoParticleSystem>;
template class LumoParticleQuadRenderer<LumoCCParticleSystem>;
