#pragma once

#include "engine/2d/Node.h"

namespace engine {

// Draws its children only where its stencil node draws (or, inverted, only where it does not).
// With an alpha threshold below 1 the stencil counts only where its pixels' alpha exceeds the
// threshold. Headless, the stencil is visited with the children (so its transforms and state are
// current) and the clipping itself is state to read.
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    bool init() override;
    virtual bool init(Node* stencil);

    // Retained; it follows this node into and out of the running scene.
    Node* getStencil() const { return _stencil; }
    void setStencil(Node* stencil);
    // True when there is something to clip: a stencil and at least one child.
    bool hasContent() const;

    // 1 (the default) counts every pixel the stencil draws.
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float alphaThreshold) { _alphaThreshold = alphaThreshold; }

    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingNode() = default;
    ~ClippingNode() override;

    Node* _stencil = nullptr;
    float _alphaThreshold = 1.f;
    bool _inverted = false;
};

}  // namespace engine
