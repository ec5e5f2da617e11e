/*
 * Keeps particle systems and one shared array of quads in step, and queues a single draw command
 * for them all. Adding or removing a child sorts the children and lays out their runs again, so an
 * atlas index holds only until the next such change. A system's link to the batch is set once it
 * has joined and cleared before it leaves or the batch is destroyed, so it does not keep pointing
 * at a batch it no longer belongs to.
 */
#include "engine/particle/ParticleBatchNode.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    auto* batch = new (std::nothrow) ParticleBatchNode();
    if (batch && batch->initWithTexture(texture, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

ParticleBatchNode* ParticleBatchNode::create(const std::string& imageFile, int capacity) {
    Texture2D* texture = TextureCache::getInstance()->addImage(imageFile);
    return texture ? createWithTexture(texture, capacity) : nullptr;
}

ParticleBatchNode::~ParticleBatchNode() {
    for (Node* child : _children) {
        if (auto* system = dynamic_cast<ParticleSystem*>(child)) system->setBatchNode(nullptr);
    }
    if (_texture) _texture->release();
}

bool ParticleBatchNode::initWithTexture(Texture2D* texture, int capacity) {
    if (!Node::init() || capacity < 0) return false;
    setTexture(texture);
    try {
        _quads.reserve(static_cast<size_t>(capacity));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void ParticleBatchNode::setTexture(Texture2D* texture) {
    if (_texture == texture) return;
    // The new texture is retained before the old one is released. The switch of blend below goes
    // one way: a later premultiplied texture does not bring the premultiplied blend back.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    if (_texture && !_texture->hasPremultipliedAlpha() && _blendFunc == BlendFunc::ALPHA_PREMULTIPLIED)
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

bool ParticleBatchNode::adopt(Node* child) {
    // A null child also fails this cast, which is why both addChild overloads can call
    // child->getParent() once adopt() has returned true.
    auto* system = dynamic_cast<ParticleSystem*>(child);
    if (!system) {
        log("ParticleBatchNode::addChild: only particle systems can be added");
        return false;
    }
    // Compares texture names, not pointers, so two objects with the same name match. A system or
    // batch without a texture passes.
    if (system->getTexture() && _texture && system->getTexture()->getName() != _texture->getName()) {
        log("ParticleBatchNode::addChild: the system's texture differs from the batch's");
        return false;
    }
    return true;
}

void ParticleBatchNode::addChild(Node* child, int localZOrder, int tag) {
    if (!adopt(child) || child->getParent()) return;
    Node::addChild(child, localZOrder, tag);
    static_cast<ParticleSystem*>(child)->setBatchNode(this);
    updateAllAtlasIndexes();
}

void ParticleBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!adopt(child) || child->getParent()) return;
    Node::addChild(child, localZOrder, name);
    static_cast<ParticleSystem*>(child)->setBatchNode(this);
    updateAllAtlasIndexes();
}

void ParticleBatchNode::removeChild(Node* child, bool cleanup) {
    if (!child || child->getParent() != this) return;
    auto* system = dynamic_cast<ParticleSystem*>(child);
    // Unlinked first, because the base call may drop the last reference to the system.
    if (system) system->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
    updateAllAtlasIndexes();
}

void ParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    for (Node* child : _children) {
        if (auto* system = dynamic_cast<ParticleSystem*>(child)) system->setBatchNode(nullptr);
    }
    Node::removeAllChildrenWithCleanup(cleanup);
    _quads.clear();
}

void ParticleBatchNode::updateAllAtlasIndexes() {
    // Sorting comes first because the runs follow child order: totals of 100, 50 and 200 give
    // indexes 0, 100 and 150 and 350 quads.
    sortAllChildren();
    size_t index = 0;
    for (Node* child : _children) {
        auto* system = static_cast<ParticleSystem*>(child);
        system->setAtlasIndex(static_cast<int>(index));
        index += static_cast<size_t>(system->getTotalParticles());
    }
    try {
        _quads.resize(index);
    } catch (const std::bad_alloc&) {
        // With no quads left, particleTargetQuads() finds every start index out of range and
        // returns nullptr, so the systems have nothing to write to.
        _quads.clear();
    }
}

void ParticleBatchNode::disableParticle(unsigned int index) {
    if (index < _quads.size()) _quads[index] = V3F_C4B_T2F_Quad();
}

void ParticleBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    if (_quads.empty() || !renderer) return;
    _command.init(this, _globalZOrder, transform);
    renderer->addCommand(&_command);
}

}  // namespace engine
