#pragma once

#include "engine/reader/NodeLoader.h"

// The loaders of the widget kinds.

namespace engine {

// Control buttons. Per state (the suffix "Normal", "Highlighted", "Disabled" or "Selected"):
// "title<State>" (string), "titleColor<State>" (colour), "backgroundSpriteFrame<State>" (sprite
// frame). For all states: "fontName", "fontSize" (the normal state's, which the others inherit),
// "preferredSize", "labelAnchorPoint", "zoomOnTouchDown", "enabled", "selected", and "ccControl"
// (a control selector added for its events).
class ControlButtonLoader : public LayerLoader {
public:
    static ControlButtonLoader* create();
    Node* createNode(Node* parent, SceneReader* reader) override;
    void handleStringProperty(Node* node, Node* parent, const std::string& name, const std::string& value,
                              SceneReader* reader) override;
    void handleFloatProperty(Node* node, Node* parent, const std::string& name, float value,
                             SceneReader* reader) override;
    void handleColor3Property(Node* node, Node* parent, const std::string& name, const Color3B& color,
                              SceneReader* reader) override;
    void handleSpriteFrameProperty(Node* node, Node* parent, const std::string& name, SpriteFrame* frame,
                                   SceneReader* reader) override;
    void handleSizeProperty(Node* node, Node* parent, const std::string& name, const Size& size,
                            SceneReader* reader) override;
    void handlePointProperty(Node* node, Node* parent, const std::string& name, const Vec2& point,
                             SceneReader* reader) override;
    void handleCheckProperty(Node* node, Node* parent, const std::string& name, bool value,
                             SceneReader* reader) override;
    void handleControlSelectorProperty(Node* node, Node* parent, const std::string& name,
                                       const ControlSelector& selector, SceneReader* reader) override;

protected:
    ControlButtonLoader() = default;
};

// Scroll views: "viewSize", "container" (a sub-scene file that becomes the container),
// "direction" (-1 none, 0 horizontal, 1 vertical, 2 both), "clipsToBounds", "bounces",
// "touchEnabled". "contentSize" is the container's size; children go into the container.
class ScrollViewLoader : public LayerLoader {
public:
    static ScrollViewLoader* create();
    Node* createNode(Node* parent, SceneReader* reader) override;
    void handleSizeProperty(Node* node, Node* parent, const std::string& name, const Size& size,
                            SceneReader* reader) override;
    void handleIntegerProperty(Node* node, Node* parent, const std::string& name, int value,
                               SceneReader* reader) override;
    void handleCheckProperty(Node* node, Node* parent, const std::string& name, bool value,
                             SceneReader* reader) override;
    void handleSceneFileProperty(Node* node, Node* parent, const std::string& name, Node* fileRoot,
                                 SceneReader* reader) override;

protected:
    ScrollViewLoader() = default;
};

// Menus (the node properties only).
class MenuLoader : public LayerLoader {
public:
    static MenuLoader* create();
    Node* createNode(Node* parent, SceneReader* reader) override;

protected:
    MenuLoader() = default;
};

// Image menu items: "normalSpriteFrame", "selectedSpriteFrame", "disabledSpriteFrame",
// "isEnabled" and "block" (a menu selector).
class MenuItemImageLoader : public NodeLoader {
public:
    static MenuItemImageLoader* create();
    Node* createNode(Node* parent, SceneReader* reader) override;
    void handleSpriteFrameProperty(Node* node, Node* parent, const std::string& name, SpriteFrame* frame,
                                   SceneReader* reader) override;
    void handleCheckProperty(Node* node, Node* parent, const std::string& name, bool value,
                             SceneReader* reader) override;
    void handleMenuSelectorProperty(Node* node, Node* parent, const std::string& name,
                                    const MenuSelector& selector, SceneReader* reader) override;

protected:
    MenuItemImageLoader() = default;
};

// Registers the widget loaders the engine has in `library` (first registration of a name wins).
class NodeLoaderLibrary;
void registerWidgetNodeLoaders(NodeLoaderLibrary* library);

}  // namespace engine
