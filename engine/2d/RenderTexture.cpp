/*
 * Keeps an RGBA byte buffer in memory, fills it with a colour on each clear, and turns it into
 * images or files. The bytes also seed a texture when the node is initialised, and a sprite on
 * that texture is shown when the node is visited. begin() and end() only switch a flag, while the
 * other beginWithClear() overloads and clear() lead to the four-float form, which writes the
 * pixels. Saving runs from saveToFile() through writeFile() to newImage(), which works on a copy,
 * so the buffer stays as it was.
 */
#include "engine/2d/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// Clamps first, so that a component above 1 cannot wrap in the cast, then rounds to the nearest
// value: 0.5 gives 127.5 and so 128.
unsigned char toByte(float c) {
    return static_cast<unsigned char>(std::lround(clampf(c, 0.f, 1.f) * 255.f));
}

// Gives the extension with its dot in lower case: "Shot.PNG" yields ".png". A dot before the last
// slash belongs to a directory, so "dir.v1/shot" yields an empty string.
std::string lowerExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format,
                                     unsigned int depthStencilFormat) {
    auto* rt = new (std::nothrow) RenderTexture();
    if (rt && rt->initWithWidthAndHeight(width, height, format, depthStencilFormat)) {
        rt->autorelease();
        return rt;
    }
    delete rt;
    return nullptr;
}

RenderTexture::~RenderTexture() {
    safeRelease(_sprite);
    safeRelease(_texture);
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                           unsigned int depthStencilFormat) {
    (void)depthStencilFormat;
    if (width < 1 || height < 1 || !Node::init()) return false;
    _width = width;
    _height = height;
    // The width is widened to size_t before the product is taken, so a large size does not
    // overflow int. Zero bytes match the transparent black set as the clear colour.
    _pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    _clearColor = Color4F(0.f, 0.f, 0.f, 0.f);

    auto* texture = new (std::nothrow) Texture2D();
    const float f = Director::getInstance()->getContentScaleFactor();
    // The last argument is the size in points: 200 pixels at a content scale factor of 2 make 100.
    if (!texture || !texture->initWithData(_pixels.data(), _pixels.size(), format, width, height,
                                           Size(width / f, height / f))) {
        delete texture;
        return false;
    }
    // Must come before the sprite is made, because Sprite reads this flag to pick its blend
    // function when it takes the texture.
    texture->setPremultipliedAlpha(true);
    // From here on the destructor releases the texture, so the failure return below needs no
    // delete of its own.
    _texture = texture;

    Sprite* sprite = Sprite::createWithTexture(_texture);
    if (!sprite) return false;
    sprite->setFlippedY(true);
    sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    sprite->setOpacityModifyRGB(true);
    setSprite(sprite);
    setContentSize(Size(width / f, height / f));
    return true;
}

void RenderTexture::setSprite(Sprite* sprite) {
    if (_sprite == sprite) return;
    // The sprite is not a child, so this reference is what keeps it for the node. A null sprite is
    // accepted; visit() then skips it.
    safeRetain(sprite);
    safeRelease(_sprite);
    _sprite = sprite;
}

void RenderTexture::begin() {
    _drawing = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // Kept as passed, without clamping; only the bytes written below are clamped.
    _clearColor = Color4F(r, g, b, a);
    const unsigned char px[4] = {toByte(r), toByte(g), toByte(b), toByte(a)};
    // The buffer holds four bytes per pixel, so the last copy ends exactly at its end.
    for (size_t i = 0; i < _pixels.size(); i += 4) std::copy(px, px + 4, _pixels.begin() + i);
    begin();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    (void)depthValue;
    beginWithClear(r, g, b, a);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
    (void)depthValue;
    (void)stencilValue;
    beginWithClear(r, g, b, a);
}

void RenderTexture::end() {
    _drawing = false;
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

// With a height of 3 and no flip, row 0 of the result comes from row 2 of the buffer and row 2
// from row 0.
Image* RenderTexture::newImage(bool flipImage) {
    std::vector<unsigned char> rows(_pixels.size());
    const size_t stride = static_cast<size_t>(_width) * 4;
    for (int y = 0; y < _height; ++y) {
        // The pixels are kept top row first; unflipped, a GL read gives the bottom row first.
        const int from = flipImage ? y : _height - 1 - y;
        std::copy(_pixels.begin() + from * stride, _pixels.begin() + (from + 1) * stride,
                  rows.begin() + y * stride);
    }
    auto* image = new (std::nothrow) Image();
    if (!image || !image->initWithRawData(rows.data(), rows.size(), _width, _height, 8, true)) {
        delete image;
        return nullptr;
    }
    return image;
}

bool RenderTexture::writeFile(const std::string& fullPath, Image::Format format, bool isRGBA) {
    Image* image = newImage(true);
    if (!image) return false;
    bool ok = false;
    const std::string ext = lowerExtension(fullPath);
    const bool extMatches = format == Image::Format::PNG ? ext == ".png" : (ext == ".jpg" || ext == ".jpeg");
    if (extMatches) {
        ok = image->saveToFile(fullPath, !isRGBA);
    } else {
        // The picture is encoded by extension: write under a fitting name, then move it.
        const std::string temp = fullPath + (format == Image::Format::PNG ? ".tmp.png" : ".tmp.jpg");
        ok = image->saveToFile(temp, !isRGBA) && FileUtils::getInstance()->renameFile(temp, fullPath);
        // Reached after a failed encode as well as a failed rename, so a partly written temporary
        // is not left behind.
        if (!ok) FileUtils::getInstance()->removeFile(temp);
    }
    // newImage() hands over a reference of our own, which is given back whether or not the save
    // worked.
    image->release();
    return ok;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA, const SaveCallback& callback) {
    const std::string ext = lowerExtension(fileName);
    Image::Format format;
    if (ext == ".png") {
        format = Image::Format::PNG;
    } else if (ext == ".jpg" || ext == ".jpeg") {
        format = Image::Format::JPG;
    } else {
        log("RenderTexture: only .png and .jpg files are saved: %s", fileName.c_str());
        return false;
    }
    return saveToFile(fileName, format, isRGBA, callback);
}

bool RenderTexture::saveToFile(const std::string& fileName, Image::Format format, bool isRGBA,
                               const SaveCallback& callback) {
    if (fileName.empty() || (format != Image::Format::PNG && format != Image::Format::JPG)) return false;
    auto* files = FileUtils::getInstance();
    const std::string fullPath =
        files->isAbsolutePath(fileName) ? fileName : files->getWritablePath() + fileName;
    if (!writeFile(fullPath, format, isRGBA)) {
        log("RenderTexture: cannot save %s", fullPath.c_str());
        return false;
    }
    // Runs before this function returns, and not at all when the write failed.
    if (callback) callback(this, fullPath);
    return true;
}

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    if (_sprite) {
        // The sprite is outside the child list, so this node's transform is applied to it here.
        // The dirty flag tells it that its parent transform may have changed even when parentFlags
        // does not say so.
        const Mat4 self = parentTransform * getNodeToParentTransform();
        _sprite->visit(renderer, self, parentFlags | FLAGS_TRANSFORM_DIRTY);
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

}  // namespace engine
