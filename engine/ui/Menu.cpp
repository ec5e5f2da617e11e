/*
 * Routes one touch at a time to the menu's items through two states. A touch that begins on an
 * item moves the menu from WAITING to TRACKING_TOUCH; lifting, cancelling or leaving the scene
 * moves it back. The other touch handlers return at once unless a touch is being tracked, so
 * onTouchBegan has to claim it first. While tracking, _selectedItem holds a reference to the
 * highlighted item and is null when the finger is over none.
 */
#include "engine/ui/Menu.h"

#include "engine/base/Director.h"
#include "engine/base/Touch.h"

namespace engine {

Menu* Menu::create() {
    return createWithArray(Vector<MenuItem*>());
}

Menu* Menu::createWithItem(MenuItem* item) {
    Vector<MenuItem*> items;
    if (item) items.pushBack(item);
    return createWithArray(items);
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    menu->release();
    return nullptr;
}

Menu::~Menu() {
    safeRelease(_selectedItem);
}

bool Menu::init() {
    return initWithArray(Vector<MenuItem*>());
}

bool Menu::initWithArray(const Vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    _enabled = true;
    _state = State::WAITING;
    const Size win = Director::getInstance()->getWinSize();
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(win);
    setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    int z = 0;
    for (MenuItem* item : items) addChild(item, z++);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void Menu::setSelectedItem(MenuItem* item) {
    if (item == _selectedItem) return;
    safeRetain(item);
    safeRelease(_selectedItem);
    _selectedItem = item;
}

MenuItem* Menu::getItemForTouch(Touch* touch) {
    const Vec2 location = touch->getLocation();
    // The reverse walk below finds the front-most item only if the children are in drawing order,
    // so they are sorted first.
    sortAllChildren();
    const auto& children = _children.data();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Testing in the item's own space takes its scale and rotation into account.
        const Vec2 local = item->convertToNodeSpace(location);
        const Size& size = item->getContentSize();
        if (Rect(0, 0, size.width, size.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    if (_state != State::WAITING || !_visible || !_enabled) return false;
    // A hidden ancestor does not change this menu's own _visible flag, so the whole parent chain
    // is checked.
    for (Node* p = _parent; p; p = p->getParent())
        if (!p->isVisible()) return false;
    MenuItem* item = getItemForTouch(touch);
    if (!item) return false;
    setSelectedItem(item);
    _state = State::TRACKING_TOUCH;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (_state != State::TRACKING_TOUCH) return;
    MenuItem* current = getItemForTouch(touch);
    if (current == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    setSelectedItem(current);
    if (_selectedItem) _selectedItem->selected();
}

void Menu::onTouchEnded(Touch* touch, Event* event) {
    if (_state != State::TRACKING_TOUCH) return;
    onTouchMoved(touch, event);  // the item under the lifted finger
    retain();                    // the item's callback may remove the menu
    MenuItem* item = _selectedItem;
    // The reference held by _selectedItem passes to the local item and is released after the
    // callback. Selection and state are cleared first, so if the callback removes the menu, onExit
    // finds nothing to undo.
    _selectedItem = nullptr;
    _state = State::WAITING;
    if (item) {
        item->unselected();
        item->activate();
        item->release();
    }
    release();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (_state != State::TRACKING_TOUCH) return;
    if (_selectedItem) _selectedItem->unselected();
    setSelectedItem(nullptr);
    _state = State::WAITING;
}

void Menu::onExit() {
    if (_state == State::TRACKING_TOUCH) {
        if (_selectedItem) _selectedItem->unselected();
        setSelectedItem(nullptr);
        _state = State::WAITING;
    }
    Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
    // A removed item must not be activated when the finger lifts. Tracking goes on, and a later
    // move can select another item.
    if (child && child == _selectedItem) setSelectedItem(nullptr);
    Layer::removeChild(child, cleanup);
}

}  // namespace engine
