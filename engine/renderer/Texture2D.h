#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/renderer/GLConstants.h"

namespace engine {

class Image;

// A texture as the renderer would hold it: an id, a size, a pixel format and its sampling
// parameters. Nothing is uploaded to a GPU; the pixels stay with the image they came from.
class Texture2D : public Ref {
public:
    enum class PixelFormat {
        AUTO,
        BGRA8888,
        RGBA8888,
        RGB888,
        RGB565,
        A8,
        I8,
        AI88,
        RGBA4444,
        RGB5A1,
        DEFAULT = AUTO
    };

    struct TexParams {
        GLuint minFilter = GL_LINEAR;
        GLuint magFilter = GL_LINEAR;
        GLuint wrapS = GL_CLAMP_TO_EDGE;
        GLuint wrapT = GL_CLAMP_TO_EDGE;
        bool operator==(const TexParams& o) const {
            return minFilter == o.minFilter && magFilter == o.magFilter && wrapS == o.wrapS &&
                   wrapT == o.wrapT;
        }
    };

    Texture2D();
    ~Texture2D() override;

    // Pixel format given to textures made from images (default RGBA8888).
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // Takes the image's size; the pixel format is the default one (AUTO) or `format`.
    // The texture counts as premultiplied when the image has alpha and is not stored straight:
    // decoded files with alpha are premultiplied on upload; raw data keeps the flag it was given.
    bool initWithImage(Image* image);
    bool initWithImage(Image* image, PixelFormat format);
    // A texture of `pixelsWide` x `pixelsHigh` pixels with the given content size in points.
    bool initWithData(const void* data, size_t dataLen, PixelFormat format, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);

    GLuint getName() const { return _name; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    // Size in points (pixels divided by the content scale factor, which is 1 here).
    const Size& getContentSize() const { return _contentSize; }
    Size getContentSizeInPixels() const { return Size(float(_pixelsWide), float(_pixelsHigh)); }
    PixelFormat getPixelFormat() const { return _pixelFormat; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    void setPremultipliedAlpha(bool premultiplied) { _hasPremultipliedAlpha = premultiplied; }
    // Texture coordinates of the image's far edge (always 1: images fill their texture).
    float getMaxS() const { return 1.f; }
    float getMaxT() const { return 1.f; }
    bool hasMipmaps() const { return _hasMipmaps; }
    void generateMipmap() { _hasMipmaps = true; }

    void setTexParameters(const TexParams& params);
    const TexParams& getTexParameters() const { return _texParams; }
    // Linear filtering.
    void setAntiAliasTexParameters();
    // Nearest-neighbour filtering.
    void setAliasTexParameters();

    // Path of the file it was loaded from ("" for images added under a key).
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }

    static int getBitsPerPixelForFormat(PixelFormat format);

private:
    GLuint _name = 0;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    Size _contentSize;
    PixelFormat _pixelFormat = PixelFormat::RGBA8888;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    TexParams _texParams;
    std::string _path;
};

}  // namespace engine
