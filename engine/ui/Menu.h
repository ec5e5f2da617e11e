#pragma once

#include "engine/2d/Layer.h"
#include "engine/base/Vector.h"
#include "engine/ui/MenuItem.h"

namespace engine {

// A full-window layer (centred on the window) holding menu items. It claims and swallows a touch
// that begins on an enabled, visible item (the front-most one), keeps the item under the finger
// selected while it moves, and activates the item under the finger when the touch is lifted.
class Menu : public Layer {
public:
    enum class State { WAITING, TRACKING_TOUCH };

    static Menu* create();
    // Menu::create(a, b, c) or with a trailing nullptr; the items up to the first null are added.
    template <typename... Rest>
    static Menu* create(MenuItem* first, Rest... rest) {
        Vector<MenuItem*> items;
        collect(items, first, rest...);
        return createWithArray(items);
    }
    static Menu* createWithArray(const Vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item);

    bool init() override;
    virtual bool initWithArray(const Vector<MenuItem*>& items);

    // A disabled menu claims no touches.
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    virtual bool isEnabled() const { return _enabled; }
    State getState() const { return _state; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;

protected:
    Menu() = default;
    ~Menu() override;

    static void collect(Vector<MenuItem*>&) {}
    template <typename... Rest>
    static void collect(Vector<MenuItem*>& items, MenuItem* item, Rest... rest) {
        if (!item) return;
        items.pushBack(item);
        collect(items, rest...);
    }
    // The front-most enabled, visible item under the touch, or null.
    virtual MenuItem* getItemForTouch(Touch* touch);
    void setSelectedItem(MenuItem* item);

    bool _enabled = true;
    State _state = State::WAITING;
    MenuItem* _selectedItem = nullptr;  // retained while tracking
};

}  // namespace engine
