/*
 * Turns properties read from a scene file into setter calls on a freshly made node. A loader first
 * makes the node, then each typed handler compares the property name with the ones it knows and
 * passes the value to the node. A name that no branch matches goes to one shared logging method
 * and leaves the node as it was, so an unknown property does not stop the handler's caller. The
 * handlers keep no state between calls, so a property given twice is simply set twice.
 */
#include "engine/reader/NodeLoader.h"

#include <new>

#include "engine/2d/Layer.h"
#include "engine/2d/Node.h"
#include "engine/base/Log.h"
#include "engine/reader/SceneReader.h"

namespace engine {

// Gives null when the allocation fails, as the non-throwing new does not raise. The loader is
// autoreleased, so a caller that keeps it beyond the current pool must retain it.
NodeLoader* NodeLoader::create() {
    auto* loader = new (std::nothrow) NodeLoader();
    if (loader) loader->autorelease();
    return loader;
}

// Both arguments are ignored: the new node is not attached to the node passed in, which is left to
// the caller.
Node* NodeLoader::createNode(Node*, SceneReader*) {
    return Node::create();
}

// Accepts a null reader and then logs an empty file name. It only logs, so the handlers return
// normally after it.
void NodeLoader::unexpectedProperty(const std::string& name, SceneReader* reader) const {
    log("scene file %s: unexpected property \"%s\" skipped",
        reader ? reader->getCurrentFileName().c_str() : "", name.c_str());
}

// The value is passed on unconverted, so percentages or other corners must be resolved before the
// call. The node must not be null when the name matches.
void NodeLoader::handlePositionProperty(Node* node, Node*, const std::string& name, const Vec2& position,
                                        SceneReader* reader) {
    if (name == "position") {
        node->setPosition(position);
    } else {
        unexpectedProperty(name, reader);
    }
}

// Serves two unrelated properties that share the point type. For skew the components are
// independent angles: (10, 0) sets skew X to 10 and skew Y to 0.
void NodeLoader::handlePointProperty(Node* node, Node*, const std::string& name, const Vec2& point,
                                     SceneReader* reader) {
    if (name == "anchorPoint") {
        node->setAnchorPoint(point);
    } else if (name == "skew") {
        node->setSkewX(point.x);
        node->setSkewY(point.y);
    } else {
        unexpectedProperty(name, reader);
    }
}

void NodeLoader::handleSizeProperty(Node* node, Node*, const std::string& name, const Size& size,
                                    SceneReader* reader) {
    if (name == "contentSize") {
        node->setContentSize(size);
    } else {
        unexpectedProperty(name, reader);
    }
}

// Sets the axes separately so that they may differ: (2, 0.5) gives scale X 2 and scale Y 0.5.
void NodeLoader::handleScaleProperty(Node* node, Node*, const std::string& name, const Vec2& scale,
                                     SceneReader* reader) {
    if (name == "scale") {
        node->setScaleX(scale.x);
        node->setScaleY(scale.y);
    } else {
        unexpectedProperty(name, reader);
    }
}

// Names are compared exactly and with case, so "rotationx" matches no branch and is logged.
void NodeLoader::handleFloatProperty(Node* node, Node*, const std::string& name, float value,
                                     SceneReader* reader) {
    if (name == "rotation") {
        node->setRotation(value);
    } else if (name == "rotationX") {
        node->setRotationSkewX(value);
    } else if (name == "rotationY") {
        node->setRotationSkewY(value);
    } else {
        unexpectedProperty(name, reader);
    }
}

void NodeLoader::handleIntegerProperty(Node* node, Node*, const std::string& name, int value,
                                       SceneReader* reader) {
    if (name == "tag") {
        node->setTag(value);
    } else {
        unexpectedProperty(name, reader);
    }
}

// The value's type already limits opacity to 0 to 255, so no clamping is needed.
void NodeLoader::handleByteProperty(Node* node, Node*, const std::string& name, unsigned char value,
                                    SceneReader* reader) {
    if (name == "opacity") {
        node->setOpacity(value);
    } else {
        unexpectedProperty(name, reader);
    }
}

void NodeLoader::handleCheckProperty(Node* node, Node*, const std::string& name, bool value,
                                     SceneReader* reader) {
    if (name == "visible") {
        node->setVisible(value);
    } else if (name == "ignoreAnchorPointForPosition") {
        node->ignoreAnchorPointForPosition(value);
    } else {
        unexpectedProperty(name, reader);
    }
}

// No name is accepted for this type, so even "position" or "scale" is logged here and both numbers
// are dropped.
void NodeLoader::handleFloatVarProperty(Node*, Node*, const std::string& name, float, float,
                                        SceneReader* reader) {
    unexpectedProperty(name, reader);
}

void NodeLoader::handleColor3Property(Node* node, Node*, const std::string& name, const Color3B& color,
                                      SceneReader* reader) {
    if (name == "color") {
        node->setColor(color);
    } else {
        unexpectedProperty(name, reader);
    }
}

void NodeLoader::handleColor4VarProperty(Node*, Node*, const std::string& name, const Color4F&,
                                         const Color4F&, SceneReader* reader) {
    unexpectedProperty(name, reader);
}

void NodeLoader::handleFlipProperty(Node*, Node*, const std::string& name, bool, bool, SceneReader* reader) {
    unexpectedProperty(name, reader);
}

void NodeLoader::handleBlendFuncProperty(Node*, Node*, const std::string& name, const BlendFunc&,
                                         SceneReader* reader) {
    unexpectedProperty(name, reader);
}

// The frame is not touched, so its reference count stays the same.
void NodeLoader::handleSpriteFrameProperty(Node*, Node*, const std::string& name, SpriteFrame*,
                                           SceneReader* reader) {
    unexpectedProperty(name, reader);
}

void NodeLoader::handleTextureProperty(Node*, Node*, const std::string& name, Texture2D*,
                                       SceneReader* reader) {
    unexpectedProperty(name, reader);
}

void NodeLoader::handleStringProperty(Node*, Node*, const std::string& name, const std::string&,
                                      SceneReader* reader) {
    unexpectedProperty(name, reader);
}

void NodeLoader::handleMenuSelectorProperty(Node*, Node*, const std::string& name, const MenuSelector&,
                                            SceneReader* reader) {
    unexpectedProperty(name, reader);
}

void NodeLoader::handleControlSelectorProperty(Node*, Node*, const std::string& name, const ControlSelector&,
                                               SceneReader* reader) {
    unexpectedProperty(name, reader);
}

// The loaded node is neither added to the tree nor retained here; its lifetime stays with the
// caller.
void NodeLoader::handleSceneFileProperty(Node*, Node*, const std::string& name, Node*, SceneReader* reader) {
    unexpectedProperty(name, reader);
}

LayerLoader* LayerLoader::create() {
    auto* loader = new (std::nothrow) LayerLoader();
    if (loader) loader->autorelease();
    return loader;
}

// Differs from the plain loader's version only in the class of the node made.
Node* LayerLoader::createNode(Node*, SceneReader*) {
    return Layer::create();
}

}  // namespace engine
