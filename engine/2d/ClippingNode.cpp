/*
 * Runs a stencil node alongside the children without putting it in the child list. The enter and
 * exit events and the visit therefore have to be forwarded to it here, next to the base class
 * calls. setStencil may swap it at any time and gives the old and new stencil the events they
 * would miss while this node is running.
 */
#include "engine/2d/ClippingNode.h"

#include <new>

namespace engine {

ClippingNode* ClippingNode::create() {
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init(stencil)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ClippingNode::~ClippingNode() {
    if (_stencil) {
        _stencil->release();
    }
}

bool ClippingNode::init() {
    return init(nullptr);
}

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    _alphaThreshold = 1.f;
    _inverted = false;
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (_stencil == stencil) return;
    if (_stencil) {
        if (_running) {
            // The old stencil leaves the scene before its reference is given up, since the release
            // may destroy it.
            _stencil->onExitTransitionDidStart();
            _stencil->onExit();
        }
        _stencil->release();
    }
    _stencil = stencil;
    if (_stencil) {
        _stencil->retain();
        if (_running) {
            _stencil->onEnter();
            // While the transition is still going on, this event is left to
            // onEnterTransitionDidFinish, which forwards it later.
            if (_isTransitionFinished) _stencil->onEnterTransitionDidFinish();
        }
    }
}

bool ClippingNode::hasContent() const {
    return _stencil != nullptr && !_children.empty();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil) _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (_stencil) _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    // Leaving mirrors entering: the stencil enters after this node and exits before it.
    if (_stencil) _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (_stencil) _stencil->onExit();
    Node::onExit();
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    if (_stencil) {
        // The stencil is drawn in this node's space.
        const Mat4 self = parentTransform * getNodeToParentTransform();
        // The dirty flag is added even when the parent reports no change, so the stencil is always
        // told that its transform needs updating.
        _stencil->visit(renderer, self, parentFlags | FLAGS_TRANSFORM_DIRTY);
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

}  // namespace engine
