#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/platform/Image.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

class Sprite;

// An offscreen picture that nodes are drawn into between begin() and end(), shown by its sprite
// (flipped vertically, as GL textures run bottom-up).
//
// Headless, a render texture holds its clear colour: nothing is rasterised, so drawing between
// begin and end changes no pixel, and newImage() and saveToFile() give a picture filled with the
// colour of the last clear (transparent black before any).
class RenderTexture : public Node {
public:
    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;

    // nullptr for a size below 1 x 1.
    static RenderTexture* create(int width, int height,
                                 Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888,
                                 unsigned int depthStencilFormat = 0);
    bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                unsigned int depthStencilFormat = 0);

    // Starts drawing into the texture, keeping what it holds.
    void begin();
    // Starts drawing after clearing to the colour (components 0..1).
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depthValue);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    void end();
    bool isDrawing() const { return _drawing; }
    // beginWithClear then end.
    void clear(float r, float g, float b, float a);
    const Color4F& getClearColor() const { return _clearColor; }

    Sprite* getSprite() const { return _sprite; }
    // Retained; the texture's picture is shown by this sprite.
    void setSprite(Sprite* sprite);
    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }

    // A new picture of the texture's pixels (rows from the top when flipped, which is the
    // default); the caller releases it. nullptr on failure.
    Image* newImage(bool flipImage = true);
    // Saves under the writable path: PNG or JPEG by the name's extension (".png", ".jpg",
    // ".jpeg"); without alpha when !isRGBA. The callback, when given, runs after the file is
    // written, with the full path.
    bool saveToFile(const std::string& fileName, bool isRGBA = true, const SaveCallback& callback = nullptr);
    // As above in the given format (PNG or JPG) whatever the extension.
    bool saveToFile(const std::string& fileName, Image::Format format, bool isRGBA = true,
                    const SaveCallback& callback = nullptr);

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    RenderTexture() = default;
    ~RenderTexture() override;

    bool writeFile(const std::string& fullPath, Image::Format format, bool isRGBA);

    int _width = 0;
    int _height = 0;
    std::vector<unsigned char> _pixels;  // RGBA, rows from the top
    Color4F _clearColor;
    bool _drawing = false;
    Texture2D* _texture = nullptr;
    Sprite* _sprite = nullptr;
};

}  // namespace engine
