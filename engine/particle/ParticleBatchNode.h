#pragma once

#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/2d/NodeDrawCommand.h"
#include "engine/2d/QuadTypes.h"

namespace engine {

class ParticleSystem;
class Texture2D;

// Draws the particle systems added to it with one texture in one command. Each child system
// owns a run of the batch's quads starting at its atlas index (the children's totals laid end
// to end in child order); the systems write their particles into that run.
class ParticleBatchNode : public Node {
public:
    static constexpr int DEFAULT_CAPACITY = 500;

    static ParticleBatchNode* createWithTexture(Texture2D* texture, int capacity = DEFAULT_CAPACITY);
    // nullptr when the picture cannot be loaded.
    static ParticleBatchNode* create(const std::string& imageFile, int capacity = DEFAULT_CAPACITY);

    bool initWithTexture(Texture2D* texture, int capacity);

    // Only particle systems are accepted; they join the batch and get their atlas index.
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Clears the quad at `index` so that it draws nothing.
    void disableParticle(unsigned int index);

    V3F_C4B_T2F_Quad* getQuads() { return _quads.empty() ? nullptr : _quads.data(); }
    const std::vector<V3F_C4B_T2F_Quad>& getQuadList() const { return _quads; }
    size_t getQuadCount() const { return _quads.size(); }

    Texture2D* getTexture() const { return _texture; }
    // Retained.
    void setTexture(Texture2D* texture);
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Lays the children's runs end to end and sizes the quads to hold them (again after a child's
    // total changed).
    void updateAllAtlasIndexes();

protected:
    ParticleBatchNode() = default;
    ~ParticleBatchNode() override;

    bool adopt(Node* child);

    std::vector<V3F_C4B_T2F_Quad> _quads;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    NodeDrawCommand _command{RenderCommand::Type::QUAD};
};

}  // namespace engine
