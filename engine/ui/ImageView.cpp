/*
 * Fills a sprite with one picture and remembers where it came from. The factory that takes a name
 * runs init and then loadTexture, which looks the name up in the texture cache or the sprite frame
 * cache; a found frame goes on to the overload for frames. Name and type are stored after the
 * picture is in place, so a failed load leaves them as they were.
 */
#include "engine/ui/ImageView.h"

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine::ui {

ImageView* ImageView::create() {
    auto* view = new ImageView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    view->release();
    return nullptr;
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType) {
    auto* view = new ImageView();
    if (view->init(imageFileName, texType)) {
        view->autorelease();
        return view;
    }
    view->release();
    return nullptr;
}

bool ImageView::init() {
    return Sprite::init();
}

bool ImageView::init(const std::string& imageFileName, TextureResType texType) {
    return Sprite::init() && loadTexture(imageFileName, texType);
}

bool ImageView::loadTexture(const std::string& fileName, TextureResType texType) {
    if (fileName.empty()) return false;
    if (texType == TextureResType::PLIST) {
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameForSprite(fileName);
        if (!loadTexture(frame)) return false;
    } else {
        Texture2D* texture = TextureCache::getInstance()->addImage(fileName);
        if (!texture) return false;
        setTexture(texture);
        // The rect covers the whole new texture: a 64 by 32 picture gives (0, 0, 64, 32).
        setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
    }
    _textureFile = fileName;
    _textureType = texType;
    return true;
}

bool ImageView::loadTexture(SpriteFrame* frame) {
    if (!frame) return false;
    setSpriteFrame(frame);
    _textureType = TextureResType::PLIST;
    return true;
}

}  // namespace engine::ui
