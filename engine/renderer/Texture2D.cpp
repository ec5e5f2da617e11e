/*
 * Records a texture's id, size, format and sampling settings without copying pixels. Both image
 * overloads settle the pixel format and then go through initWithData(), which validates the input
 * and resets the alpha and mipmap flags. The default format and the id counter are shared by all
 * textures.
 */
#include "engine/renderer/Texture2D.h"

#include <atomic>

#include "engine/platform/Image.h"

namespace engine {

namespace {
// Ids start at 1 because a _name of 0 marks a texture that has not been initialised.
std::atomic<GLuint> s_nextName{1};
Texture2D::PixelFormat s_defaultAlphaPixelFormat = Texture2D::PixelFormat::RGBA8888;
}  // namespace

Texture2D::Texture2D() = default;
Texture2D::~Texture2D() = default;

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) {
    s_defaultAlphaPixelFormat = format;
}

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() {
    return s_defaultAlphaPixelFormat;
}

bool Texture2D::initWithImage(Image* image) {
    return initWithImage(image, PixelFormat::AUTO);
}

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image || !image->getData() || image->getWidth() <= 0 || image->getHeight() <= 0) return false;
    // The shared default applies only to images with alpha; opaque ones become RGB888.
    if (format == PixelFormat::AUTO)
        format = image->hasAlpha() ? s_defaultAlphaPixelFormat : PixelFormat::RGB888;
    // Still AUTO here when the default itself was set to AUTO.
    if (format == PixelFormat::AUTO) format = PixelFormat::RGBA8888;
    Size size(float(image->getWidth()), float(image->getHeight()));
    if (!initWithData(image->getData(), image->getDataLen(), format, image->getWidth(), image->getHeight(),
                      size))
        return false;
    bool straightFile = image->getFileType() != Image::Format::RAW_DATA;
    // Must follow initWithData(), which clears the flag. A decoded file with alpha ends up true
    // even if the image is not marked premultiplied; raw data with the same properties ends up
    // false.
    _hasPremultipliedAlpha = image->isPremultipliedAlpha() || (straightFile && image->hasAlpha());
    return true;
}

bool Texture2D::initWithData(const void* data, size_t dataLen, PixelFormat format, int pixelsWide,
                             int pixelsHigh, const Size& contentSize) {
    // Checked before any field is written, so a failed call on an existing texture leaves it as it
    // was.
    if (!data || dataLen == 0 || pixelsWide <= 0 || pixelsHigh <= 0) return false;
    if (format == PixelFormat::AUTO) format = s_defaultAlphaPixelFormat;
    if (format == PixelFormat::AUTO) format = PixelFormat::RGBA8888;
    // Initialising again keeps the id, so a reloaded texture stays the same one to code that
    // stored its name.
    if (_name == 0) _name = s_nextName++;
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _contentSize = contentSize;
    _pixelFormat = format;
    _hasPremultipliedAlpha = false;
    _hasMipmaps = false;
    return true;
}

void Texture2D::setTexParameters(const TexParams& params) {
    _texParams = params;
}

void Texture2D::setAntiAliasTexParameters() {
    // The mipmap flag is read at this moment; calling generateMipmap() afterwards does not change
    // the filter until this runs again.
    _texParams.minFilter = _hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
    _texParams.magFilter = GL_LINEAR;
}

void Texture2D::setAliasTexParameters() {
    _texParams.minFilter = _hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    _texParams.magFilter = GL_NEAREST;
}

int Texture2D::getBitsPerPixelForFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat::BGRA8888:
        case PixelFormat::RGBA8888:
            return 32;
        case PixelFormat::RGB888:
            return 24;
        case PixelFormat::RGB565:
        case PixelFormat::AI88:
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1:
            return 16;
        case PixelFormat::A8:
        case PixelFormat::I8:
            return 8;
        default:
            return 0;
    }
}

}  // namespace engine
