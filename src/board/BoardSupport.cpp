/*
 * Resolves a name to a sprite or a sprite frame, and draws outline children on nodes. Both lookups
 * ask the sprite-frame cache first and fall back to loading an image file through the texture
 * cache, so a cached frame hides an image file of the same name. An empty name gives null without
 * a lookup.
 */
#include "board/BoardSupport.h"

#include "engine/2d/DrawNode.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace board_detail {

namespace {

constexpr int kOutlineTag = -887;

engine::SpriteFrame* frameNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) return frame;
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(name);
    if (!texture) return nullptr;
    const engine::Size size = texture->getContentSize();
    // The frame spans the full texture, so a plain image can be set on a sprite like a cached
    // frame.
    return engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, size.width, size.height));
}

}  // namespace

engine::Sprite* spriteNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        return engine::Sprite::createWithSpriteFrame(frame);
    }
    // Loading the texture first turns a missing file into null before a sprite is made.
    if (!engine::TextureCache::getInstance()->addImage(name)) return nullptr;
    return engine::Sprite::create(name);
}

bool setSpriteNamed(engine::Sprite* sprite, const std::string& name) {
    if (!sprite) return false;
    engine::SpriteFrame* frame = frameNamed(name);
    if (!frame) return false;
    sprite->setSpriteFrame(frame);
    return true;
}

void outlineNode(engine::Node* node, const engine::Color4F& color) {
    if (!node) return;
    node->setCascadeOpacityEnabled(true);
    // Without this, repeated calls would stack outlines under one tag.
    if (node->getChildByTag(kOutlineTag)) node->removeChildByTag(kOutlineTag);
    engine::DrawNode* outline = engine::DrawNode::create(2.f);
    if (!outline) return;
    const engine::Size size = node->getContentSize();
    outline->drawRect(engine::Vec2(0, 0), engine::Vec2(size.width, size.height), color);
    outline->drawDot(node->getAnchorPointInPoints(), 2.f, color);
    node->addChild(outline, 0, kOutlineTag);
}

}  // namespace board_detail
