#pragma once

#include <functional>
#include <string>

#include "engine/2d/Node.h"

namespace engine {

class SpriteFrame;

using ccMenuCallback = std::function<void(Ref* sender)>;

// An entry of a Menu: a node with a callback that runs when a touch that began on the item is
// lifted on it. Disabled items are not picked and do not call back.
class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(const ccMenuCallback& callback);
    bool initWithCallback(const ccMenuCallback& callback);

    // The item's rectangle in its parent's space.
    Rect rect() const;
    // Calls the callback (with this item) when enabled.
    virtual void activate();
    // A touch is over the item / left it.
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return _selected; }
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return _enabled; }

    void setCallback(const ccMenuCallback& callback) { _callback = callback; }
    // Calls `selector` of `target` (not retained) with this item.
    void setTarget(Ref* target, SEL_MenuHandler selector);

protected:
    MenuItem() = default;
    ~MenuItem() override = default;

    ccMenuCallback _callback;
    bool _selected = false;
    bool _enabled = true;
};

// A label (or any node) as item: it zooms to 1.2 times its scale while selected and shows the
// disabled colour while disabled.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, const ccMenuCallback& callback = nullptr);
    bool initWithLabel(Node* label, const ccMenuCallback& callback);

    Node* getLabel() const { return _label; }
    void setLabel(Node* label);
    // Sets the text when the label is a Label; the item takes its new size.
    void setString(const std::string& text);
    const Color3B& getDisabledColor() const { return _disabledColor; }
    void setDisabledColor(const Color3B& color) { _disabledColor = color; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemLabel() = default;
    ~MenuItemLabel() override = default;

    static constexpr int ZOOM_ACTION_TAG = 0x00C0A1E1;

    Node* _label = nullptr;
    Color3B _colorBackup{255, 255, 255};
    Color3B _disabledColor{126, 126, 126};
    float _originalScale = 1.f;
};

// An item shown by a normal image, with optional images while selected and while disabled (the
// normal one stands in for a missing one). The item has the normal image's size.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite = nullptr,
                                  const ccMenuCallback& callback = nullptr);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, const ccMenuCallback& callback);
    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                              const ccMenuCallback& callback);

    Node* getNormalImage() const { return _normalImage; }
    void setNormalImage(Node* image);
    Node* getSelectedImage() const { return _selectedImage; }
    void setSelectedImage(Node* image);
    Node* getDisabledImage() const { return _disabledImage; }
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    ~MenuItemSprite() override = default;

    void replaceImage(Node*& slot, Node* image);
    void updateImagesVisibility();

    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

// A MenuItemSprite of picture files or sprite frames.
class MenuItemImage : public MenuItemSprite {
public:
    // No images yet (set them with the sprite-frame setters).
    static MenuItemImage* create();
    // Null when the normal picture cannot be loaded; a missing selected or disabled picture only
    // leaves that image out. Empty names are skipped.
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const ccMenuCallback& callback = nullptr);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const ccMenuCallback& callback = nullptr);
    bool init() override;
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const ccMenuCallback& callback);

    // Null frames are ignored.
    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);

protected:
    MenuItemImage() = default;
    ~MenuItemImage() override = default;
};

}  // namespace engine
