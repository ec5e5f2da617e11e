#include "framework/LumoParticleFrame.h"

#include "engine/base/Director.h"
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
    if (texture) {
        wide = static_cast<float>(texture->getPixelsWide());
        high = static_cast<float>(texture->getPixelsHigh());
    }
    if (wide > 0.f && high > 0.f) {
        const float left = pixels.origin.x / wide;
        const float top = pixels.origin.y / high;
        if (!rotated) {
            const float right = left + pixels.size.width / wide;
            const float bottom = top + pixels.size.height / high;
            picture.bl = engine::Tex2F(left, bottom);
            picture.br = engine::Tex2F(right, bottom);
            picture.tl = engine::Tex2F(left, top);
            picture.tr = engine::Tex2F(right, top);
        } else {
            const float right = left + pixels.size.height / wide;
            const float bottom = top + pixels.size.width / high;
            picture.bl = engine::Tex2F(left, top);
            picture.br = engine::Tex2F(left, bottom);
            picture.tl = engine::Tex2F(right, top);
            picture.tr = engine::Tex2F(right, bottom);
        }
    }
    const double w = rect.size.width, h = rect.size.height;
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
