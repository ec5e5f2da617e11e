/*
 * Gathers the quads of a tree of sprites that share one texture and submits them as a single draw
 * command. Adding, removing and visiting all lead to updateQuads, which empties three parallel
 * lists and lets collect refill them by walking the tree. One index means the same sprite in all
 * three lists, and it is also that sprite's atlas index. The sprite list holds plain pointers, so
 * the lists are rebuilt as soon as children are added or removed here.
 */
#include "engine/2d/SpriteBatchNode.h"

#include <new>

#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity) {
    auto* batch = new (std::nothrow) SpriteBatchNode();
    if (batch && batch->initWithFile(fileImage, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity) {
    auto* batch = new (std::nothrow) SpriteBatchNode();
    if (batch && batch->initWithTexture(texture, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

SpriteBatchNode::~SpriteBatchNode() {
    safeRelease(_texture);
}

bool SpriteBatchNode::init() {
    return initWithTexture(nullptr, DEFAULT_CAPACITY);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity) {
    if (!Node::init()) return false;
    // A capacity of zero or less falls back to the default, so the growth loop in updateQuads
    // starts from a positive number.
    _capacity = capacity > 0 ? capacity : DEFAULT_CAPACITY;
    setTexture(texture);
    return true;
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity) {
    Texture2D* texture = TextureCache::getInstance()->addImage(fileImage);
    if (!texture) return false;
    return initWithTexture(texture, capacity);
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
    if (_texture != texture) {
        safeRetain(texture);
        safeRelease(_texture);
        _texture = texture;
    }
    // Chosen again on every call, even for the same texture, so a custom blend function has to be
    // set after the texture.
    _blendFunc = (_texture && !_texture->hasPremultipliedAlpha()) ? BlendFunc::ALPHA_NON_PREMULTIPLIED
                                                                  : BlendFunc::ALPHA_PREMULTIPLIED;
}

bool SpriteBatchNode::accepts(Node* child) const {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("SpriteBatchNode: only sprites can be added");
        return false;
    }
    // Compared by pointer, so a batch without a texture takes only sprites that have none either.
    if (sprite->getTexture() != _texture) {
        log("SpriteBatchNode: a sprite on another texture cannot be added");
        return false;
    }
    return true;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    if (!child || !accepts(child)) return;
    Node::addChild(child, localZOrder, tag);
    static_cast<Sprite*>(child)->setBatchNode(this);
    updateQuads();
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || !accepts(child)) return;
    Node::addChild(child, localZOrder, name);
    static_cast<Sprite*>(child)->setBatchNode(this);
    updateQuads();
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    if (auto* sprite = dynamic_cast<Sprite*>(child)) {
        // The link is cut before the base call, which may drop the last reference to the child.
        if (sprite->getParent() == this) sprite->setBatchNode(nullptr);
    }
    Node::removeChild(child, cleanup);
    updateQuads();
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    for (Node* child : _children) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setBatchNode(nullptr);
    }
    Node::removeAllChildrenWithCleanup(cleanup);
    updateQuads();
}

// Walks depth first: a sprite whose children have z -1 and 2 gets slot 1, the children slots 0 and
// 2. The visibility passed down makes a hidden sprite hide its descendants too.
void SpriteBatchNode::collect(Sprite* sprite, const AffineTransform& parentToBatch, bool visible) {
    const AffineTransform toBatch =
        AffineTransformConcat(sprite->getNodeToParentAffineTransform(), parentToBatch);
    const bool shown = visible && sprite->isVisible();
    sprite->sortAllChildren();
    auto& children = sprite->getChildren();
    size_t i = 0;
    for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) {
        if (auto* child = dynamic_cast<Sprite*>(children.at(i))) collect(child, toBatch, shown);
    }

    sprite->setAtlasIndex(static_cast<ssize_t>(_descendants.size()));
    _descendants.push_back(sprite);
    V3F_C4B_T2F_Quad quad = sprite->getQuad();
    for (V3F_C4B_T2F* v : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
        if (shown) {
            const Vec2 p = PointApplyAffineTransform(Vec2(v->vertices.x, v->vertices.y), toBatch);
            v->vertices = Vec3(p.x, p.y, 0.f);
        } else {
            // A hidden sprite still fills its slot, which keeps the three lists aligned and the
            // atlas indices right.
            v->vertices = Vec3();
        }
    }
    _quads.push_back(quad);
    _expandQuads.push_back(sprite->getExpandQuad());

    for (; i < children.size(); ++i) {
        if (auto* child = dynamic_cast<Sprite*>(children.at(i))) collect(child, toBatch, shown);
    }
}

// The capacity grows until the quads fit and is not reduced again: 30 quads with capacity 29 give
// 29 * 4 / 3 + 1 = 39. The plus one matters for small values, since 1 * 4 / 3 alone stays 1.
void SpriteBatchNode::updateQuads() {
    _descendants.clear();
    _quads.clear();
    _expandQuads.clear();
    sortAllChildren();
    for (Node* child : _children) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) collect(sprite, AffineTransform::IDENTITY, true);
    }
    while (_capacity < static_cast<ssize_t>(_quads.size())) _capacity = _capacity * 4 / 3 + 1;
}

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // Done before the base visit so that a draw made during it finds current positions.
    updateQuads();
    Node::visit(renderer, parentTransform, parentFlags);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    if (!renderer || _quads.empty()) return;
    // The one member command is filled again by each draw that has quads.
    _command.init(this, _globalZOrder, transform);
    renderer->addCommand(&_command);
}

}  // namespace engine
