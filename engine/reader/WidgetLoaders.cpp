/*
 * Turns widget properties read from a scene file into setter calls on buttons, scroll views, menus
 * and image menu items. For each widget a loader makes an empty node in createNode, and its
 * handlers then receive that node with one property at a time, already converted to a typed value.
 * A handler compares the property name with the ones it knows and passes anything else to its base
 * class, so common properties still reach the shared code. The loaders keep no per-node data here;
 * the results live in the node. The registration function at the end makes them available to a
 * library under their class names.
 */
#include "engine/reader/WidgetLoaders.h"

#include <new>

#include "engine/reader/NodeLoaderLibrary.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"

namespace engine {

namespace {

using extension::Control;
using extension::ControlButton;
using extension::ScrollView;

// "title" + "Highlighted" -> HIGH_LIGHTED; false when `name` is not `prefix` + a state.
bool stateOf(const std::string& name, const std::string& prefix, Control::State& state) {
    // compare() clamps the length to what the name has, so a name shorter than the prefix simply
    // compares unequal. Past this line the name has at least prefix.size() characters, which
    // substr needs in order not to throw.
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string suffix = name.substr(prefix.size());
    // The rest must match a state exactly, including case. With prefix "title", "titleNormal"
    // leaves "Normal" and matches, while "titleColorNormal" leaves "ColorNormal" and a bare
    // "title" leaves an empty string, so both fail.
    if (suffix == "Normal") {
        state = Control::State::NORMAL;
    } else if (suffix == "Highlighted") {
        state = Control::State::HIGH_LIGHTED;
    } else if (suffix == "Disabled") {
        state = Control::State::DISABLED;
    } else if (suffix == "Selected") {
        state = Control::State::SELECTED;
    } else {
        // The output argument is not written on this path, so callers may read it only after a
        // true result.
        return false;
    }
    return true;
}

}  // namespace

// Returns an autoreleased loader, so a caller that wants to keep it beyond the current pool must
// retain it, or hand it to something that does. Null when the allocation fails.
ControlButtonLoader* ControlButtonLoader::create() {
    auto* loader = new (std::nothrow) ControlButtonLoader();
    if (loader) loader->autorelease();
    return loader;
}

// The handlers below cast the node to ControlButton without checking, so whatever is created for
// this loader must be a ControlButton or derive from it.
Node* ControlButtonLoader::createNode(Node*, SceneReader*) {
    return ControlButton::create();
}

void ControlButtonLoader::handleStringProperty(Node* node, Node* parent, const std::string& name,
                                               const std::string& value, SceneReader* reader) {
    auto* button = static_cast<ControlButton*>(node);
    // Left unset on purpose: stateOf fills it before the only branch that reads it.
    Control::State state;
    if (stateOf(name, "title", state)) {
        button->setTitleForState(value, state);
    } else if (name == "fontName") {
        // The font name carries no state suffix, so it is set for NORMAL alone; fontSize is
        // treated the same way.
        button->setTitleTTFForState(value, Control::State::NORMAL);
    } else {
        LayerLoader::handleStringProperty(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::handleFloatProperty(Node* node, Node* parent, const std::string& name, float value,
                                              SceneReader* reader) {
    if (name == "fontSize") {
        static_cast<ControlButton*>(node)->setTitleTTFSizeForState(value, Control::State::NORMAL);
    } else {
        LayerLoader::handleFloatProperty(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::handleColor3Property(Node* node, Node* parent, const std::string& name,
                                               const Color3B& color, SceneReader* reader) {
    Control::State state;
    // The prefix includes "Color", so "titleColorDisabled" leaves "Disabled" and sets the colour
    // of the DISABLED title.
    if (stateOf(name, "titleColor", state)) {
        static_cast<ControlButton*>(node)->setTitleColorForState(color, state);
    } else {
        LayerLoader::handleColor3Property(node, parent, name, color, reader);
    }
}

void ControlButtonLoader::handleSpriteFrameProperty(Node* node, Node* parent, const std::string& name,
                                                    SpriteFrame* frame, SceneReader* reader) {
    Control::State state;
    if (stateOf(name, "backgroundSpriteFrame", state)) {
        // A picture that could not be loaded arrives as null; the button then keeps the background
        // it has for that state. The property still counts as handled and is not passed to the
        // base class.
        if (frame) static_cast<ControlButton*>(node)->setBackgroundSpriteFrameForState(frame, state);
    } else {
        LayerLoader::handleSpriteFrameProperty(node, parent, name, frame, reader);
    }
}

void ControlButtonLoader::handleSizeProperty(Node* node, Node* parent, const std::string& name,
                                             const Size& size, SceneReader* reader) {
    if (name == "preferredSize") {
        static_cast<ControlButton*>(node)->setPreferredSize(size);
    } else {
        LayerLoader::handleSizeProperty(node, parent, name, size, reader);
    }
}

void ControlButtonLoader::handlePointProperty(Node* node, Node* parent, const std::string& name,
                                              const Vec2& point, SceneReader* reader) {
    if (name == "labelAnchorPoint") {
        static_cast<ControlButton*>(node)->setLabelAnchorPoint(point);
    } else {
        LayerLoader::handlePointProperty(node, parent, name, point, reader);
    }
}

void ControlButtonLoader::handleCheckProperty(Node* node, Node* parent, const std::string& name, bool value,
                                              SceneReader* reader) {
    auto* button = static_cast<ControlButton*>(node);
    if (name == "zoomOnTouchDown") {
        button->setZoomOnTouchDown(value);
    } else if (name == "enabled") {
        button->setEnabled(value);
    } else if (name == "selected") {
        button->setSelected(value);
    } else {
        LayerLoader::handleCheckProperty(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::handleControlSelectorProperty(Node* node, Node* parent, const std::string& name,
                                                        const ControlSelector& selector,
                                                        SceneReader* reader) {
    if (name == "ccControl") {
        // The event set comes in as a plain number, so it is masked to the bits that Control
        // defines before the cast. Bits outside ALL_EVENTS are dropped, and one registration
        // covers all the events that remain.
        static_cast<ControlButton*>(node)->addTargetWithActionForControlEvents(
            selector.target, selector.selector,
            static_cast<Control::EventType>(selector.events & Control::ALL_EVENTS));
    } else {
        LayerLoader::handleControlSelectorProperty(node, parent, name, selector, reader);
    }
}

// --- scroll view -------------------------------------------------------------------------------

ScrollViewLoader* ScrollViewLoader::create() {
    auto* loader = new (std::nothrow) ScrollViewLoader();
    if (loader) loader->autorelease();
    return loader;
}

// As with the button, the handlers cast to ScrollView unchecked and depend on this type.
Node* ScrollViewLoader::createNode(Node*, SceneReader*) {
    return ScrollView::create();
}

void ScrollViewLoader::handleSizeProperty(Node* node, Node* parent, const std::string& name, const Size& size,
                                          SceneReader* reader) {
    if (name == "viewSize") {
        static_cast<ScrollView*>(node)->setViewSize(size);
    } else {
        LayerLoader::handleSizeProperty(node, parent, name, size, reader);
    }
}

void ScrollViewLoader::handleIntegerProperty(Node* node, Node* parent, const std::string& name, int value,
                                             SceneReader* reader) {
    if (name == "direction") {
        // The file stores the direction as a number, mapped here by hand so that the format does
        // not depend on the enum's own values. For example, 1 gives VERTICAL, while 3 or -1 falls
        // through to NONE.
        const auto direction = value == 0   ? ScrollView::Direction::HORIZONTAL
                               : value == 1 ? ScrollView::Direction::VERTICAL
                               : value == 2 ? ScrollView::Direction::BOTH
                                            : ScrollView::Direction::NONE;
        static_cast<ScrollView*>(node)->setDirection(direction);
    } else {
        LayerLoader::handleIntegerProperty(node, parent, name, value, reader);
    }
}

void ScrollViewLoader::handleCheckProperty(Node* node, Node* parent, const std::string& name, bool value,
                                           SceneReader* reader) {
    auto* view = static_cast<ScrollView*>(node);
    if (name == "clipsToBounds") {
        view->setClippingToBounds(value);
    } else if (name == "bounces") {
        view->setBounceable(value);
    } else if (name == "touchEnabled") {
        view->setTouchEnabled(value);
    } else {
        LayerLoader::handleCheckProperty(node, parent, name, value, reader);
    }
}

void ScrollViewLoader::handleSceneFileProperty(Node* node, Node* parent, const std::string& name,
                                               Node* fileRoot, SceneReader* reader) {
    if (name == "container") {
        // The root of a sub-scene file becomes the scrolled content. When that root is null, the
        // view keeps its current container.
        if (fileRoot) static_cast<ScrollView*>(node)->setContainer(fileRoot);
    } else {
        LayerLoader::handleSceneFileProperty(node, parent, name, fileRoot, reader);
    }
}

// --- menus -------------------------------------------------------------------------------------

MenuLoader* MenuLoader::create() {
    auto* loader = new (std::nothrow) MenuLoader();
    if (loader) loader->autorelease();
    return loader;
}

// Menu has no handlers of its own in this code, so its properties go through the inherited ones.
Node* MenuLoader::createNode(Node*, SceneReader*) {
    return Menu::create();
}

MenuItemImageLoader* MenuItemImageLoader::create() {
    auto* loader = new (std::nothrow) MenuItemImageLoader();
    if (loader) loader->autorelease();
    return loader;
}

Node* MenuItemImageLoader::createNode(Node*, SceneReader*) {
    return MenuItemImage::create();
}

void MenuItemImageLoader::handleSpriteFrameProperty(Node* node, Node* parent, const std::string& name,
                                                    SpriteFrame* frame, SceneReader* reader) {
    auto* item = static_cast<MenuItemImage*>(node);
    if (name == "normalSpriteFrame") {
        // The null test sits inside the name match, so a missing picture leaves the item's current
        // image alone and the name does not fall through to the base class. The other two images
        // follow the same rule.
        if (frame) item->setNormalSpriteFrame(frame);
    } else if (name == "selectedSpriteFrame") {
        if (frame) item->setSelectedSpriteFrame(frame);
    } else if (name == "disabledSpriteFrame") {
        if (frame) item->setDisabledSpriteFrame(frame);
    } else {
        // Menu items fall back to NodeLoader directly, not to LayerLoader as the button and scroll
        // view do.
        NodeLoader::handleSpriteFrameProperty(node, parent, name, frame, reader);
    }
}

void MenuItemImageLoader::handleCheckProperty(Node* node, Node* parent, const std::string& name, bool value,
                                              SceneReader* reader) {
    if (name == "isEnabled") {
        // The name differs from the button's "enabled"; the two loaders do not accept each other's
        // spelling.
        static_cast<MenuItemImage*>(node)->setEnabled(value);
    } else {
        NodeLoader::handleCheckProperty(node, parent, name, value, reader);
    }
}

void MenuItemImageLoader::handleMenuSelectorProperty(Node* node, Node* parent, const std::string& name,
                                                     const MenuSelector& selector, SceneReader* reader) {
    if (name == "block") {
        // Target and selector are passed on together as one pair, so this replaces both at once.
        static_cast<MenuItemImage*>(node)->setTarget(selector.target, selector.selector);
    } else {
        NodeLoader::handleMenuSelectorProperty(node, parent, name, selector, reader);
    }
}

// Call this on a library before reading files that use these widgets. A null library is ignored.
void registerWidgetNodeLoaders(NodeLoaderLibrary* library) {
    if (!library) return;
    // The strings are the class names looked up for nodes in a scene file, so changing one breaks
    // the files that use it.
    library->registerNodeLoader("ControlButton", ControlButtonLoader::create());
    library->registerNodeLoader("ScrollView", ScrollViewLoader::create());
    library->registerNodeLoader("Menu", MenuLoader::create());
    library->registerNodeLoader("MenuItemImage", MenuItemImageLoader::create());
}

}  // namespace engine
