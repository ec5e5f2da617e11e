/*
 * Turns the properties of a scene file into setter calls on the engine's own node kinds. For each
 * kind, createNode() makes an empty node and the handlers then fill it in, one property at a time.
 * A handler compares the property name with those it knows, casts the node to the kind its own
 * createNode() made and calls the setter; other names mostly go on to the base class. The loaders
 * hold no state between calls, so one instance can serve any number of nodes, and what a handler
 * sets depends on its arguments, the reader and, for particle frames, an engine switch.
 */
#include "engine/reader/NodeLoaders.h"

#include <new>

#include "engine/2d/Label.h"
#include "engine/2d/Layer.h"
#include "engine/2d/ProgressTimer.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/EngineConfig.h"
#include "engine/base/Log.h"
#include "engine/particle/ParticleLoaderSupport.h"
#include "engine/particle/ParticleSystemQuad.h"
#include "engine/reader/SceneReader.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine {

// Defines create() for one loader class: the result is autoreleased, or null when the allocation
// fails. As the body is a member of the class, it can reach the protected constructor. A caller
// that keeps the loader must retain it, as the library does on registration.
#define ENGINE_LOADER_CREATE(Loader)                \
    Loader* Loader::create() {                      \
        auto* loader = new (std::nothrow) Loader(); \
        if (loader) loader->autorelease();          \
        return loader;                              \
    }

ENGINE_LOADER_CREATE(LayerColorLoader)
ENGINE_LOADER_CREATE(SpriteLoader)
ENGINE_LOADER_CREATE(LabelLoader)
ENGINE_LOADER_CREATE(LabelBMFontLoader)
ENGINE_LOADER_CREATE(Scale9SpriteLoader)
ENGINE_LOADER_CREATE(ProgressTimerLoader)
ENGINE_LOADER_CREATE(SceneFileLoader)
ENGINE_LOADER_CREATE(ParticleSystemQuadLoader)

#undef ENGINE_LOADER_CREATE

// --- colour layer ------------------------------------------------------------------------------

Node* LayerColorLoader::createNode(Node*, SceneReader*) {
    // The casts in this loader's handlers are unchecked and rely on the node being a LayerColor,
    // so a derived loader that overrides createNode() must return a LayerColor or a subclass of
    // it. The same bond between createNode() and the casts holds for the other loaders below.
    return LayerColor::create();
}

void LayerColorLoader::handleBlendFuncProperty(Node* node, Node* parent, const std::string& name,
                                               const BlendFunc& blendFunc, SceneReader* reader) {
    if (name == "blendFunc") {
        static_cast<LayerColor*>(node)->setBlendFunc(blendFunc);
    } else {
        // Goes through the direct base, so handling added to LayerLoader later would be reached
        // from here too.
        LayerLoader::handleBlendFuncProperty(node, parent, name, blendFunc, reader);
    }
}

// --- sprite ------------------------------------------------------------------------------------

Node* SpriteLoader::createNode(Node*, SceneReader*) {
    return Sprite::create();
}

void SpriteLoader::handleSpriteFrameProperty(Node* node, Node* parent, const std::string& name,
                                             SpriteFrame* frame, SceneReader* reader) {
    if (name == "displayFrame") {
        // A null frame leaves the sprite as it was created. The name still counts as handled, so a
        // missing picture is not passed on as an unknown property.
        if (frame) static_cast<Sprite*>(node)->setSpriteFrame(frame);
    } else {
        NodeLoader::handleSpriteFrameProperty(node, parent, name, frame, reader);
    }
}

void SpriteLoader::handleFlipProperty(Node* node, Node* parent, const std::string& name, bool flipX,
                                      bool flipY, SceneReader* reader) {
    if (name == "flip") {
        // Both axes are written each time, so a false value also clears a flip set earlier on that
        // axis.
        static_cast<Sprite*>(node)->setFlippedX(flipX);
        static_cast<Sprite*>(node)->setFlippedY(flipY);
    } else {
        NodeLoader::handleFlipProperty(node, parent, name, flipX, flipY, reader);
    }
}

void SpriteLoader::handleBlendFuncProperty(Node* node, Node* parent, const std::string& name,
                                           const BlendFunc& blendFunc, SceneReader* reader) {
    if (name == "blendFunc") {
        static_cast<Sprite*>(node)->setBlendFunc(blendFunc);
    } else {
        NodeLoader::handleBlendFuncProperty(node, parent, name, blendFunc, reader);
    }
}

// --- labels ------------------------------------------------------------------------------------

Node* LabelLoader::createNode(Node*, SceneReader*) {
    return Label::create();
}

void LabelLoader::handleStringProperty(Node* node, Node* parent, const std::string& name,
                                       const std::string& value, SceneReader* reader) {
    auto* label = static_cast<Label*>(node);
    // Text and font name arrive as separate calls in file order, so neither branch can assume that
    // the other has already run.
    if (name == "string") {
        label->setString(value);
    } else if (name == "fontName") {
        label->setSystemFontName(value);
    } else {
        NodeLoader::handleStringProperty(node, parent, name, value, reader);
    }
}

void LabelLoader::handleFloatProperty(Node* node, Node* parent, const std::string& name, float value,
                                      SceneReader* reader) {
    if (name == "fontSize") {
        static_cast<Label*>(node)->setSystemFontSize(value);
    } else {
        NodeLoader::handleFloatProperty(node, parent, name, value, reader);
    }
}

void LabelLoader::handleSizeProperty(Node* node, Node* parent, const std::string& name, const Size& size,
                                     SceneReader* reader) {
    // Distinct from "contentSize", which falls through to the base class: this is the label's own
    // layout box.
    if (name == "dimensions") {
        static_cast<Label*>(node)->setDimensions(size.width, size.height);
    } else {
        NodeLoader::handleSizeProperty(node, parent, name, size, reader);
    }
}

void LabelLoader::handleIntegerProperty(Node* node, Node* parent, const std::string& name, int value,
                                        SceneReader* reader) {
    auto* label = static_cast<Label*>(node);
    if (name == "horizontalAlignment") {
        // Values outside the known range fall back to the left: 1 gives CENTER, 2 gives RIGHT,
        // while 0, 3 or -1 give LEFT.
        label->setHorizontalAlignment(value == 1   ? TextHAlignment::CENTER
                                      : value == 2 ? TextHAlignment::RIGHT
                                                   : TextHAlignment::LEFT);
    } else if (name == "verticalAlignment") {
        // Same scheme with the top as fallback: 2 gives BOTTOM, 0 or 5 give TOP.
        label->setVerticalAlignment(value == 1   ? TextVAlignment::CENTER
                                    : value == 2 ? TextVAlignment::BOTTOM
                                                 : TextVAlignment::TOP);
    } else {
        NodeLoader::handleIntegerProperty(node, parent, name, value, reader);
    }
}

Node* LabelBMFontLoader::createNode(Node*, SceneReader*) {
    // The same node class as for system-font labels, but this loader derives from NodeLoader and
    // not from LabelLoader. Names such as "fontSize" or "dimensions" are therefore not handled for
    // bitmap-font labels and go to the base class.
    return Label::create();
}

void LabelBMFontLoader::handleStringProperty(Node* node, Node* parent, const std::string& name,
                                             const std::string& value, SceneReader* reader) {
    auto* label = static_cast<Label*>(node);
    if (name == "fntFile") {
        // Plain concatenation with no separator added: root "ui/" and value "main.fnt" give
        // "ui/main.fnt", but root "ui" would give "uimain.fnt". Without a reader the value is used
        // as the whole path.
        const std::string path = (reader ? reader->getRootPath() : std::string()) + value;
        // A font that fails to load is logged and reading goes on, so the node stays in the scene
        // and still receives its remaining properties.
        if (!label->setBMFontFilePath(path)) {
            log("scene file %s: bitmap font \"%s\" cannot be loaded",
                reader ? reader->getCurrentFileName().c_str() : "", path.c_str());
        }
    } else if (name == "string") {
        label->setString(value);
    } else {
        NodeLoader::handleStringProperty(node, parent, name, value, reader);
    }
}

// --- nine-slice sprite -------------------------------------------------------------------------

Node* Scale9SpriteLoader::createNode(Node*, SceneReader*) {
    return ui::Scale9Sprite::create();
}

void Scale9SpriteLoader::handleSpriteFrameProperty(Node* node, Node* parent, const std::string& name,
                                                   SpriteFrame* frame, SceneReader* reader) {
    if (name == "displayFrame") {
        // The insets are separate properties applied in file order, so a frame that comes after
        // them is set on a sprite that already has insets. A null frame changes nothing.
        if (frame) static_cast<ui::Scale9Sprite*>(node)->setSpriteFrame(frame);
    } else {
        NodeLoader::handleSpriteFrameProperty(node, parent, name, frame, reader);
    }
}

void Scale9SpriteLoader::handleSizeProperty(Node* node, Node* parent, const std::string& name,
                                            const Size& size, SceneReader* reader) {
    if (name == "preferredSize") {
        // Only "preferredSize" is taken here; a "contentSize" in the file goes to the base class
        // and is applied as for a plain node.
        static_cast<ui::Scale9Sprite*>(node)->setPreferredSize(size);
    } else {
        NodeLoader::handleSizeProperty(node, parent, name, size, reader);
    }
}

void Scale9SpriteLoader::handleFloatProperty(Node* node, Node* parent, const std::string& name, float value,
                                             SceneReader* reader) {
    // The cast is made before the name is known, which is fine because it depends only on the
    // node's kind; the original pointer is what the base class gets.
    auto* sprite = static_cast<ui::Scale9Sprite*>(node);
    // Each side is set alone, so a file may give any subset of the four and the others keep their
    // current values.
    if (name == "insetLeft") {
        sprite->setInsetLeft(value);
    } else if (name == "insetTop") {
        sprite->setInsetTop(value);
    } else if (name == "insetRight") {
        sprite->setInsetRight(value);
    } else if (name == "insetBottom") {
        sprite->setInsetBottom(value);
    } else {
        NodeLoader::handleFloatProperty(node, parent, name, value, reader);
    }
}

// --- progress timer ----------------------------------------------------------------------------

Node* ProgressTimerLoader::createNode(Node*, SceneReader*) {
    // The timer is built around an empty sprite because its picture is only known later, when
    // "displayFrame" is read. If that property is absent or its frame is null, the timer keeps
    // this empty sprite.
    return ProgressTimer::create(Sprite::create());
}

void ProgressTimerLoader::handleSpriteFrameProperty(Node* node, Node* parent, const std::string& name,
                                                    SpriteFrame* frame, SceneReader* reader) {
    if (name == "displayFrame") {
        if (frame) static_cast<ProgressTimer*>(node)->setSpriteFrame(frame);
    } else {
        NodeLoader::handleSpriteFrameProperty(node, parent, name, frame, reader);
    }
}

void ProgressTimerLoader::handleIntegerProperty(Node* node, Node* parent, const std::string& name, int value,
                                                SceneReader* reader) {
    if (name == "barType") {
        // Only 1 selects the bar; 0, 2 or a negative number give RADIAL, so an unknown value still
        // leaves a defined type.
        static_cast<ProgressTimer*>(node)->setType(value == 1 ? ProgressTimer::Type::BAR
                                                              : ProgressTimer::Type::RADIAL);
    } else {
        NodeLoader::handleIntegerProperty(node, parent, name, value, reader);
    }
}

void ProgressTimerLoader::handlePointProperty(Node* node, Node* parent, const std::string& name,
                                              const Vec2& point, SceneReader* reader) {
    auto* timer = static_cast<ProgressTimer*>(node);
    if (name == "midpoint") {
        // The point is passed on unscaled, as is the change rate below; neither is converted here.
        timer->setMidpoint(point);
    } else if (name == "barChangeRate") {
        timer->setBarChangeRate(point);
    } else {
        NodeLoader::handlePointProperty(node, parent, name, point, reader);
    }
}

void ProgressTimerLoader::handleFloatProperty(Node* node, Node* parent, const std::string& name, float value,
                                              SceneReader* reader) {
    if (name == "percentage") {
        // No clamping happens here, so the file's number reaches the timer as it stands.
        static_cast<ProgressTimer*>(node)->setPercentage(value);
    } else {
        NodeLoader::handleFloatProperty(node, parent, name, value, reader);
    }
}

void ProgressTimerLoader::handleCheckProperty(Node* node, Node* parent, const std::string& name, bool value,
                                              SceneReader* reader) {
    if (name == "reverseDirection") {
        static_cast<ProgressTimer*>(node)->setReverseDirection(value);
    } else {
        NodeLoader::handleCheckProperty(node, parent, name, value, reader);
    }
}

// --- sub-scene file ----------------------------------------------------------------------------

SceneFileNode* SceneFileNode::create() {
    // Two-step creation: the node enters the autorelease pool only once init() has succeeded. On
    // failure it can then be deleted directly, whereas a node already in the pool would be
    // released again after its deletion.
    auto* node = new (std::nothrow) SceneFileNode();
    if (!node) return nullptr;
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SceneFileNode::~SceneFileNode() {
    // Gives back the reference taken in setFileNode(). Code that has taken the root through
    // getFileNode() must hold a reference of its own if it outlives this placeholder.
    safeRelease(_fileNode);
}

void SceneFileNode::setFileNode(Node* node) {
    // The new node is retained before the old one is released, so setting the node already held
    // works: with a count of 1 it goes to 2 and back to 1. In the reverse order it would reach 0
    // and be destroyed before being stored.
    safeRetain(node);
    safeRelease(_fileNode);
    _fileNode = node;
}

Node* SceneFileLoader::createNode(Node*, SceneReader*) {
    return SceneFileNode::create();
}

void SceneFileLoader::handleSceneFileProperty(Node* node, Node* parent, const std::string& name,
                                              Node* fileRoot, SceneReader* reader) {
    if (name == "file") {
        // The root is only stored, not added as a child. It stays outside the node tree, kept
        // alive by the placeholder's reference, until it is fetched with getFileNode().
        static_cast<SceneFileNode*>(node)->setFileNode(fileRoot);
    } else {
        NodeLoader::handleSceneFileProperty(node, parent, name, fileRoot, reader);
    }
}

// --- particle system ---------------------------------------------------------------------------

Node* ParticleSystemQuadLoader::createNode(Node*, SceneReader*) {
    return ParticleSystemQuad::create();
}

void ParticleSystemQuadLoader::handleIntegerProperty(Node* node, Node* parent, const std::string& name,
                                                     int value, SceneReader* reader) {
    auto* system = static_cast<ParticleSystemQuad*>(node);
    if (name == "emitterMode") {
        // Only 1 selects RADIUS; any other number, such as 0 or 2, gives GRAVITY.
        system->setEmitterMode(value == 1 ? ParticleSystem::Mode::RADIUS : ParticleSystem::Mode::GRAVITY);
    } else if (name == "totalParticles") {
        system->setTotalParticles(value);
    } else {
        NodeLoader::handleIntegerProperty(node, parent, name, value, reader);
    }
}

void ParticleSystemQuadLoader::handleFloatProperty(Node* node, Node* parent, const std::string& name,
                                                   float value, SceneReader* reader) {
    // The helper's result decides the route: true means that it took the property, false sends the
    // same name and value to the node's handling, where "rotation" for instance is applied. The
    // next three handlers work the same way, so a new particle property of these types belongs in
    // the helpers.
    if (!setParticleFloatProperty(static_cast<ParticleSystemQuad*>(node), name, value))
        NodeLoader::handleFloatProperty(node, parent, name, value, reader);
}

void ParticleSystemQuadLoader::handlePointProperty(Node* node, Node* parent, const std::string& name,
                                                   const Vec2& point, SceneReader* reader) {
    // Names the helper declines, such as "anchorPoint", are still applied as for a plain node.
    if (!setParticlePointProperty(static_cast<ParticleSystemQuad*>(node), name, point))
        NodeLoader::handlePointProperty(node, parent, name, point, reader);
}

void ParticleSystemQuadLoader::handleFloatVarProperty(Node* node, Node* parent, const std::string& name,
                                                      float value, float variance, SceneReader* reader) {
    // The value and its variance travel as a pair, so one property in the file sets both.
    if (!setParticleFloatVarProperty(static_cast<ParticleSystemQuad*>(node), name, value, variance))
        NodeLoader::handleFloatVarProperty(node, parent, name, value, variance, reader);
}

void ParticleSystemQuadLoader::handleColor4VarProperty(Node* node, Node* parent, const std::string& name,
                                                       const Color4F& color, const Color4F& variance,
                                                       SceneReader* reader) {
    if (!setParticleColorVarProperty(static_cast<ParticleSystemQuad*>(node), name, color, variance))
        NodeLoader::handleColor4VarProperty(node, parent, name, color, variance, reader);
}

void ParticleSystemQuadLoader::handleBlendFuncProperty(Node* node, Node* parent, const std::string& name,
                                                       const BlendFunc& blendFunc, SceneReader* reader) {
    if (name == "blendFunc") {
        static_cast<ParticleSystemQuad*>(node)->setBlendFunc(blendFunc);
    } else {
        NodeLoader::handleBlendFuncProperty(node, parent, name, blendFunc, reader);
    }
}

void ParticleSystemQuadLoader::handleTextureProperty(Node* node, Node* parent, const std::string& name,
                                                     Texture2D* texture, SceneReader* reader) {
    if (name == "texture") {
        // A picture that could not be loaded leaves the system's current texture in place, and the
        // name still counts as handled.
        if (texture) static_cast<ParticleSystemQuad*>(node)->setTexture(texture);
    } else {
        NodeLoader::handleTextureProperty(node, parent, name, texture, reader);
    }
}

void ParticleSystemQuadLoader::handleSpriteFrameProperty(Node* node, Node* parent, const std::string& name,
                                                         SpriteFrame* frame, SceneReader* reader) {
    // Read again for each frame property, so changing the switch affects the next property read,
    // even within the same node.
    const bool fromDisplayFrame = EngineConfig::isCCBParticleUseTexturePlist();
    const char* textureProperty = fromDisplayFrame ? "displayFrame" : "texture";
    // Compares text, not addresses, because the left side is a std::string. With the switch on,
    // "displayFrame" matches and "texture" goes to the base class; with it off, "texture" matches
    // and "displayFrame" ends here without reaching the base class or its log.
    if (name == textureProperty) {
        if (frame) static_cast<ParticleSystemQuad*>(node)->setDisplayFrame(frame);
    } else if (fromDisplayFrame) {
        NodeLoader::handleSpriteFrameProperty(node, parent, name, frame, reader);
    }
}

}  // namespace engine
