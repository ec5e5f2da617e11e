#pragma once

#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/2d/NodeDrawCommand.h"
#include "engine/2d/QuadTypes.h"

namespace engine {

class Sprite;
class Texture2D;

// Draws all its sprites (children and their sprite children, all on its texture) in one batch.
// Every visit takes each sprite's quad and expand vectors, transformed into the batch's space, in
// drawing order (children by z-order; a sprite's negative-z children before it). Hidden sprites
// give a quad of zero positions.
class SpriteBatchNode : public Node {
public:
    static const int DEFAULT_CAPACITY = 29;

    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);

    bool init() override;
    bool initWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    bool initWithFile(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);

    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    // Only sprites on the batch's texture are taken; anything else is refused with a log line.
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Rebuilds the quads from the sprites (done by every visit).
    void updateQuads();
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }
    const std::vector<V3F_C4B_T2F_Quad>& getQuads() const { return _quads; }
    const std::vector<ExpandQuad>& getExpandQuads() const { return _expandQuads; }
    ssize_t getTotalQuads() const { return static_cast<ssize_t>(_quads.size()); }
    // Room reserved for quads; grows as sprites are added.
    ssize_t getCapacity() const { return _capacity; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    SpriteBatchNode() = default;
    ~SpriteBatchNode() override;

    void collect(Sprite* sprite, const AffineTransform& toBatch, bool visible);
    bool accepts(Node* child) const;

    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    ssize_t _capacity = DEFAULT_CAPACITY;
    std::vector<Sprite*> _descendants;
    std::vector<V3F_C4B_T2F_Quad> _quads;
    std::vector<ExpandQuad> _expandQuads;
    NodeDrawCommand _command{RenderCommand::Type::QUAD};
};

}  // namespace engine
