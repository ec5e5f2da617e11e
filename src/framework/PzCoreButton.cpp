/*
 * Creates autoreleased button layers and gives their icon sprites a common frame, looking up each
 * entry of iconNames by name and skipping those that have no sprite.
 */
#include "framework/PzCoreButton.h"

#include <new>

#include "engine/2d/Sprite.h"
#include "foundation/NodeHelpers.h"

PzCoreButton* PzCoreButton::create() {
    auto* button = new (std::nothrow) PzCoreButton();
    if (!button) return nullptr;
    if (!button->init()) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

void PzCoreButton::setBtnIcon(const std::string& frameName) {
    for (const std::string& name : iconNames) {
        if (engine::Sprite* icon = getSprite(name)) setSpriteU(icon, frameName);
    }
}
