#pragma once

#include "engine/2d/Node.h"
#include "engine/reader/NodeLoader.h"

// The loaders of the engine's own node kinds (besides NodeLoader and LayerLoader).

namespace engine {

// Colour layers: "blendFunc" besides the node properties ("color", "opacity", "contentSize").
class LayerColorLoader : public LayerLoader {
public:
    static LayerColorLoader* create();
    Node* createNode(Node* parent, SceneReader* reader) override;
    void handleBlendFuncProperty(Node* node, Node* parent, const std::string& name,
                                 const BlendFunc& blendFunc, SceneReader* reader) override;

protected:
    LayerColorLoader() = default;
};

// Sprites: "displayFrame", "flip", "blendFunc".
class SpriteLoader : public NodeLoader {
public:
    static SpriteLoader* create();
    Node* createNode(Node* parent, SceneReader* reader) override;
    void handleSpriteFrameProperty(Node* node, Node* parent, const std::string& name, SpriteFrame* frame,
                                   SceneReader* reader) override;
    void handleFlipProperty(Node* node, Node* parent, const std::string& name, bool flipX, bool flipY,
                            SceneReader* reader) override;
    void handleBlendFuncProperty(Node* node, Node* parent, const std::string& name,
                                 const BlendFunc& blendFunc, SceneReader* reader) override;

protected:
    SpriteLoader() = default;
};

// System-font labels: "string", "fontName", "fontSize", "dimensions", "horizontalAlignment" and
// "verticalAlignment" (0 left / top, 1 centre, 2 right / bottom).
class LabelLoader : public NodeLoader {
public:
    static LabelLoader* create();
    Node* createNode(Node* parent, SceneReader* reader) override;
    void handleStringProperty(Node* node, Node* parent, const std::string& name, const std::string& value,
                              SceneReader* reader) override;
    void handleFloatProperty(Node* node, Node* parent, const std::string& name, float value,
                             SceneReader* reader) override;
    void handleSizeProperty(Node* node, Node* parent, const std::string& name, const Size& size,
                            SceneReader* reader) override;
    void handleIntegerProperty(Node* node, Node* parent, const std::string& name, int value,
                               SceneReader* reader) override;

protected:
    LabelLoader() = default;
};

// Bitmap-font labels: "fntFile" (below the reader's root path) and "string".
class LabelBMFontLoader : public NodeLoader {
public:
    static LabelBMFontLoader* create();
    Node* createNode(Node* parent, SceneReader* reader) override;
    void handleStringProperty(Node* node, Node* parent, const std::string& name, const std::string& value,
                              SceneReader* reader) override;

protected:
    LabelBMFontLoader() = default;
};

// Nine-slice sprites: "displayFrame", "preferredSize" and the insets "insetLeft", "insetTop",
// "insetRight", "insetBottom" (which apply to the frame set before them).
class Scale9SpriteLoader : public NodeLoader {
public:
    static Scale9SpriteLoader* create();
    Node* createNode(Node* parent, SceneReader* reader) override;
    void handleSpriteFrameProperty(Node* node, Node* parent, const std::string& name, SpriteFrame* frame,
                                   SceneReader* reader) override;
    void handleSizeProperty(Node* node, Node* parent, const std::string& name, const Size& size,
                            SceneReader* reader) override;
    void handleFloatProperty(Node* node, Node* parent, const std::string& name, float value,
                             SceneReader* reader) override;

protected:
    Scale9SpriteLoader() = default;
};

// Progress timers: "displayFrame" (the picture shown), "barType" (integer: 1 bar, any other
// value radial), "midpoint", "barChangeRate" (points), "percentage" (float) and
// "reverseDirection" (check).
class ProgressTimerLoader : public NodeLoader {
public:
    static ProgressTimerLoader* create();
    Node* createNode(Node* parent, SceneReader* reader) override;
    void handleSpriteFrameProperty(Node* node, Node* parent, const std::string& name, SpriteFrame* frame,
                                   SceneReader* reader) override;
    void handleIntegerProperty(Node* node, Node* parent, const std::string& name, int value,
                               SceneReader* reader) override;
    void handlePointProperty(Node* node, Node* parent, const std::string& name, const Vec2& point,
                             SceneReader* reader) override;
    void handleFloatProperty(Node* node, Node* parent, const std::string& name, float value,
                             SceneReader* reader) override;
    void handleCheckProperty(Node* node, Node* parent, const std::string& name, bool value,
                             SceneReader* reader) override;

protected:
    ProgressTimerLoader() = default;
};

// Stands for a sub-scene file while its node is read; the reader puts the file's root in its
// place (with the placeholder's position, rotation, scale, skew, tag and visibility).
class SceneFileNode : public Node {
public:
    static SceneFileNode* create();
    Node* getFileNode() const { return _fileNode; }
    // Retained.
    void setFileNode(Node* node);

protected:
    SceneFileNode() = default;
    ~SceneFileNode() override;

    Node* _fileNode = nullptr;
};

// Sub-scene files: "file".
class SceneFileLoader : public NodeLoader {
public:
    static SceneFileLoader* create();
    Node* createNode(Node* parent, SceneReader* reader) override;
    void handleSceneFileProperty(Node* node, Node* parent, const std::string& name, Node* fileRoot,
                                 SceneReader* reader) override;

protected:
    SceneFileLoader() = default;
};

// Quad particle systems: "emitterMode", "totalParticles" (integers); "emissionRate", "duration"
// (floats); "posVar", "gravity" (points); "life", "startSize", "endSize", "startSpin", "endSpin",
// "angle", "speed", "tangentialAccel", "radialAccel", "startRadius", "endRadius",
// "rotatePerSecond" (value and variance); "startColor", "endColor" (colour and variance);
// "blendFunc"; "texture" (a picture). A sprite frame sets the texture from the frame when it is
// "displayFrame" and EngineConfig::isCCBParticleUseTexturePlist() is on (other frame properties
// then go to the node's handling), or when it is "texture" and the switch is off (other frame
// properties are then ignored).
class ParticleSystemQuadLoader : public NodeLoader {
public:
    static ParticleSystemQuadLoader* create();
    Node* createNode(Node* parent, SceneReader* reader) override;
    void handleIntegerProperty(Node* node, Node* parent, const std::string& name, int value,
                               SceneReader* reader) override;
    void handleFloatProperty(Node* node, Node* parent, const std::string& name, float value,
                             SceneReader* reader) override;
    void handlePointProperty(Node* node, Node* parent, const std::string& name, const Vec2& point,
                             SceneReader* reader) override;
    void handleFloatVarProperty(Node* node, Node* parent, const std::string& name, float value,
                                float variance, SceneReader* reader) override;
    void handleColor4VarProperty(Node* node, Node* parent, const std::string& name, const Color4F& color,
                                 const Color4F& variance, SceneReader* reader) override;
    void handleBlendFuncProperty(Node* node, Node* parent, const std::string& name,
                                 const BlendFunc& blendFunc, SceneReader* reader) override;
    void handleTextureProperty(Node* node, Node* parent, const std::string& name, Texture2D* texture,
                               SceneReader* reader) override;
    void handleSpriteFrameProperty(Node* node, Node* parent, const std::string& name, SpriteFrame* frame,
                                   SceneReader* reader) override;

protected:
    ParticleSystemQuadLoader() = default;
};

}  // namespace engine
