#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/ui/Control.h"

namespace engine {

class Node;
class SceneReader;
class SpriteFrame;
class Texture2D;

// A menu-item selector of a scene file, resolved to its target's handler.
struct MenuSelector {
    std::string name;
    Ref* target = nullptr;  // the document root or the owner (not retained)
    SEL_MenuHandler selector = nullptr;
};

// A control selector of a scene file, resolved to its target's handler, with the events (bits of
// extension::Control::EventType) it is registered for.
struct ControlSelector {
    std::string name;
    Ref* target = nullptr;  // the document root or the owner (not retained)
    extension::Control::Handler selector = nullptr;
    int events = 0;
};

// Creates the nodes of one kind for the scene-file reader and applies their properties. The
// reader calls createNode(), then one handler per property in file order (after converting the
// value to the property's type). Each handler takes the names it knows and passes the others to
// its base class; what reaches NodeLoader unknown is logged and skipped. Program loaders derive
// from the loader of the kind they extend and override createNode() and the handlers they need.
class NodeLoader : public Ref {
public:
    // The loader of plain nodes.
    static NodeLoader* create();

    // A new node (autoreleased) for `parent` (null for the root of a file); null on failure.
    virtual Node* createNode(Node* parent, SceneReader* reader);

    // --- property handlers ----------------------------------------------------------------------
    // "position" (in the parent's points, already resolved from its corner and units).
    virtual void handlePositionProperty(Node* node, Node* parent, const std::string& name,
                                        const Vec2& position, SceneReader* reader);
    // "anchorPoint", "skew".
    virtual void handlePointProperty(Node* node, Node* parent, const std::string& name, const Vec2& point,
                                     SceneReader* reader);
    // "contentSize" (in points, already resolved from its units).
    virtual void handleSizeProperty(Node* node, Node* parent, const std::string& name, const Size& size,
                                    SceneReader* reader);
    // "scale" (x and y).
    virtual void handleScaleProperty(Node* node, Node* parent, const std::string& name, const Vec2& scale,
                                     SceneReader* reader);
    // "rotation", "rotationX", "rotationY".
    virtual void handleFloatProperty(Node* node, Node* parent, const std::string& name, float value,
                                     SceneReader* reader);
    // "tag".
    virtual void handleIntegerProperty(Node* node, Node* parent, const std::string& name, int value,
                                       SceneReader* reader);
    // "opacity".
    virtual void handleByteProperty(Node* node, Node* parent, const std::string& name, unsigned char value,
                                    SceneReader* reader);
    // "visible", "ignoreAnchorPointForPosition".
    virtual void handleCheckProperty(Node* node, Node* parent, const std::string& name, bool value,
                                     SceneReader* reader);
    virtual void handleFloatVarProperty(Node* node, Node* parent, const std::string& name, float value,
                                        float variance, SceneReader* reader);
    // "color".
    virtual void handleColor3Property(Node* node, Node* parent, const std::string& name, const Color3B& color,
                                      SceneReader* reader);
    virtual void handleColor4VarProperty(Node* node, Node* parent, const std::string& name,
                                         const Color4F& color, const Color4F& variance, SceneReader* reader);
    virtual void handleFlipProperty(Node* node, Node* parent, const std::string& name, bool flipX, bool flipY,
                                    SceneReader* reader);
    virtual void handleBlendFuncProperty(Node* node, Node* parent, const std::string& name,
                                         const BlendFunc& blendFunc, SceneReader* reader);
    // `frame` is null when the file's frame could not be found (nor the fallback picture).
    virtual void handleSpriteFrameProperty(Node* node, Node* parent, const std::string& name,
                                           SpriteFrame* frame, SceneReader* reader);
    // `texture` is null when the picture could not be loaded.
    virtual void handleTextureProperty(Node* node, Node* parent, const std::string& name, Texture2D* texture,
                                       SceneReader* reader);
    virtual void handleStringProperty(Node* node, Node* parent, const std::string& name,
                                      const std::string& value, SceneReader* reader);
    // Called only for a selector that resolved.
    virtual void handleMenuSelectorProperty(Node* node, Node* parent, const std::string& name,
                                            const MenuSelector& selector, SceneReader* reader);
    // Called only for a selector that resolved.
    virtual void handleControlSelectorProperty(Node* node, Node* parent, const std::string& name,
                                               const ControlSelector& selector, SceneReader* reader);
    // `fileRoot` is the root of the sub-scene file (not yet added anywhere).
    virtual void handleSceneFileProperty(Node* node, Node* parent, const std::string& name, Node* fileRoot,
                                         SceneReader* reader);

protected:
    NodeLoader() = default;
    ~NodeLoader() override = default;

    // Logs a property this loader does not know (naming the file being read).
    void unexpectedProperty(const std::string& name, SceneReader* reader) const;
};

// The loader of layers.
class LayerLoader : public NodeLoader {
public:
    static LayerLoader* create();
    Node* createNode(Node* parent, SceneReader* reader) override;

protected:
    LayerLoader() = default;
};

}  // namespace engine
