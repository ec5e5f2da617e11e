/*
 * Builds the layout of one picture on a particle's box from a texture rectangle given in points.
 * The rectangle is scaled to pixels for the texture coordinates, while the corner factors come
 * from the sizes in points, so the two results do not depend on each other.
 */
#include "framework/LumoParticleFrame.h"

#include "engine/base/Director.h"
#include "engine/particle/ParticleSupport.h"
#include "engine/renderer/Texture2D.h"

LumoParticlePicture makeLumoParticlePicture(engine::Texture2D* texture, const engine::Rect& rect,
                                            bool rotated, const engine::Vec2& offset,
                                            const engine::Size& untrimmedSize) {
    LumoParticlePicture picture;
    const float scale = engine::Director::getInstance()->getContentScaleFactor();
    const engine::Rect pixels(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale,
                              rect.size.height * scale);
    float wide = rect.size.width;
    float high = rect.size.height;
    // Without a texture, the rectangle's own size stands in for the texture's size.
    if (texture) {
        wide = static_cast<float>(texture->getPixelsWide());
        high = static_cast<float>(texture->getPixelsHigh());
    }
    const engine::ParticleTexCoords coords = engine::particleTexCoords(pixels, wide, high, rotated);
    picture.bl = coords.bl;
    picture.br = coords.br;
    picture.tl = coords.tl;
    picture.tr = coords.tr;
    const double w = rect.size.width, h = rect.size.height;
    // With an untrimmed width of 100, a trimmed width of 60 and offset.x 10, left is (30 - 10) * 2
    // / 100 = 0.4 and right is 0.8.
    if (untrimmedSize.width > 0.f) {
        picture.left = static_cast<float>((w / 2 - offset.x) * 2 / untrimmedSize.width);
        picture.right = static_cast<float>((w / 2 + offset.x) * 2 / untrimmedSize.width);
    }
    if (untrimmedSize.height > 0.f) {
        picture.bottom = static_cast<float>((h / 2 - offset.y) * 2 / untrimmedSize.height);
        picture.top = static_cast<float>((h / 2 + offset.y) * 2 / untrimmedSize.height);
    }
    return picture;
}
