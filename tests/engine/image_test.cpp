/*
 * Checks image decoding and saving by producing pictures in memory or in a temporary sandbox and
 * comparing pixels after a load. PNG and lossless WebP must return the same bytes, while JPEG only
 * has to come close. Whatever the source format, a loaded picture is read as four bytes per pixel,
 * with alpha 255 where the source had none. Broken input must fail and leave the image empty.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <webp/encode.h>

#include <cstdlib>
#include <vector>

#include "engine/platform/Image.h"
#include "resource_test_support.h"

using engine::Color4B;
using engine::Image;
using resource_test::FileSandbox;

namespace {

// 4 x 3 pixels: every pixel different, alpha from opaque to clear.
std::vector<unsigned char> samplePixels() {
    // No channel leaves the range 0 to 255, so the casts lose nothing. The last pixel (3, 2)
    // becomes 180, 200, 255 - 60 - 20 = 175 and alpha 255 - 11 * 21 = 24, the values the tests
    // look for.
    std::vector<unsigned char> p;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            p.push_back(static_cast<unsigned char>(x * 60));
            p.push_back(static_cast<unsigned char>(y * 100));
            p.push_back(static_cast<unsigned char>(255 - x * 20 - y * 10));
            p.push_back(static_cast<unsigned char>(255 - (y * 4 + x) * 21));
        }
    return p;
}

// Encodes with libpng's simplified API in two passes: the first only asks for the size, the second
// writes. A row stride of 0 means tightly packed rows. The checks are `EXPECT` because a fatal
// assertion cannot be used in a function that returns a value.
std::vector<unsigned char> encodeSimplePng(const std::vector<unsigned char>& pixels, int w, int h,
                                           png_uint_32 format, const unsigned char* colormap = nullptr,
                                           int colormapEntries = 0) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colormapEntries);
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, colormap));
    std::vector<unsigned char> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, colormap));
    // The second call stores the number of bytes really written in `size`, so the buffer is cut to
    // that.
    out.resize(size);
    return out;
}

class ImageTest : public ::testing::Test {
protected:
    FileSandbox sandbox;
    // Gives the full path of a file in the sandbox's writable folder, so that saving and loading
    // by this name do not depend on how relative names are resolved.
    std::string at(const std::string& name) const { return sandbox.writable.path() + name; }
};

// A round trip through a file: raw pixels are saved, loaded and compared byte by byte. The source
// has partly clear pixels, so colours multiplied by their alpha on the way would fail the
// comparison.
TEST_F(ImageTest, PngKeepsEveryPixelAndItsAlpha) {
    auto pixels = samplePixels();
    Image source;
    ASSERT_TRUE(source.initWithRawData(pixels.data(), pixels.size(), 4, 3, 8));
    ASSERT_TRUE(source.saveToFile(at("sample.png")));

    Image loaded;
    ASSERT_TRUE(loaded.initWithImageFile(at("sample.png")));
    EXPECT_EQ(loaded.getFileType(), Image::Format::PNG);
    EXPECT_EQ(loaded.getWidth(), 4);
    EXPECT_EQ(loaded.getHeight(), 3);
    EXPECT_TRUE(loaded.hasAlpha());
    EXPECT_FALSE(loaded.isPremultipliedAlpha());
    EXPECT_EQ(loaded.getBitPerPixel(), 32);
    ASSERT_EQ(loaded.getDataLen(), pixels.size());
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), loaded.getData()));
    EXPECT_EQ(loaded.getPixel(3, 2), Color4B(180, 200, 175, 255 - 11 * 21));
    EXPECT_EQ(loaded.getFilePath(), at("sample.png"));

    // Saved as RGB, the alpha is dropped.
    ASSERT_TRUE(source.saveToFile(at("rgb.PNG"), true));
    Image rgb;
    ASSERT_TRUE(rgb.initWithImageFile(at("rgb.PNG")));
    EXPECT_FALSE(rgb.hasAlpha());
    // The colours are those of the source and alpha reads 255 instead of 24: dropping the channel
    // does not blend the pixel. The upper-case extension also has to be recognised as PNG.
    EXPECT_EQ(rgb.getPixel(3, 2), Color4B(180, 200, 175, 255));
}

// Feeds 2 x 2 pictures of three PNG colour types through the decoder. Pixel (1, 0) is the second
// one in memory, so gray expects 128 in all three colours, gray with alpha expects the pair 200,
// 0, and the palette picture expects entry 1, the clear green.
TEST_F(ImageTest, PngColourTypesAllBecomeRgba) {
    const std::vector<unsigned char> gray = {0, 128, 255, 64};
    const std::vector<unsigned char> grayAlpha = {10, 255, 200, 0, 30, 128, 40, 60};
    const unsigned char palette[] = {255, 0, 0, 255, 0, 255, 0, 0};  // RGBA entries: red opaque, green clear
    const std::vector<unsigned char> indices = {0, 1, 1, 0};
    struct Case {
        const char* what;
        std::vector<unsigned char> png;
        bool alpha;
        Color4B pixel1;  // pixel (1, 0)
    } cases[] = {
        {"gray", encodeSimplePng(gray, 2, 2, PNG_FORMAT_GRAY), false, Color4B(128, 128, 128, 255)},
        {"gray+alpha", encodeSimplePng(grayAlpha, 2, 2, PNG_FORMAT_GA), true, Color4B(200, 200, 200, 0)},
        {"palette with transparency", encodeSimplePng(indices, 2, 2, PNG_FORMAT_RGBA_COLORMAP, palette, 2),
         true, Color4B(0, 255, 0, 0)},
    };
    for (const auto& c : cases) {
        Image image;
        ASSERT_TRUE(image.initWithImageData(c.png.data(), c.png.size())) << c.what;
        // 2 x 2 pixels of 4 bytes, whatever the size of the source pixels was.
        EXPECT_EQ(image.getDataLen(), 16u) << c.what;
        EXPECT_EQ(image.hasAlpha(), c.alpha) << c.what;
        EXPECT_EQ(image.getPixel(1, 0), c.pixel1) << c.what;
    }
}

TEST_F(ImageTest, JpegIsSavedAsRgbAndDecodesClose) {
    // Two flat 8 x 8 blocks survive compression nearly unchanged.
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            bool left = x < 8;
            // The alpha of 77 is there to be lost: the loaded picture must report 255, so a value
            // carried over from the source would be noticed.
            unsigned char px[] = {static_cast<unsigned char>(left ? 200 : 20),
                                  static_cast<unsigned char>(left ? 40 : 180),
                                  static_cast<unsigned char>(left ? 40 : 90), 77};
            pixels.insert(pixels.end(), px, px + 4);
        }
    Image source;
    ASSERT_TRUE(source.initWithRawData(pixels.data(), pixels.size(), 16, 8, 8));
    ASSERT_TRUE(source.saveToFile(at("photo.jpg"), false));  // JPEG ignores the alpha request

    Image loaded;
    ASSERT_TRUE(loaded.initWithImageFile(at("photo.jpg")));
    EXPECT_EQ(loaded.getFileType(), Image::Format::JPG);
    EXPECT_EQ(loaded.getWidth(), 16);
    EXPECT_FALSE(loaded.hasAlpha());
    // Lossy compression shifts colours slightly, so each may differ by up to 6, while alpha must
    // match exactly.
    auto near = [](Color4B a, Color4B b) {
        return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6 && a.a == b.a;
    };
    EXPECT_TRUE(near(loaded.getPixel(3, 4), Color4B(200, 40, 40, 255)));
    EXPECT_TRUE(near(loaded.getPixel(12, 4), Color4B(20, 180, 90, 255)));
}

TEST_F(ImageTest, WebpDecodesWithAndWithoutAlpha) {
    auto pixels = samplePixels();
    uint8_t* lossless = nullptr;
    // The stride is 4 pixels of 4 bytes. The lossless encoder may by default change the colours of
    // fully clear pixels, so the byte comparison below depends on the sample's alpha never
    // reaching 0.
    size_t losslessSize = WebPEncodeLosslessRGBA(pixels.data(), 4, 3, 16, &lossless);
    ASSERT_GT(losslessSize, 0u);
    sandbox.writable.write("a.webp", std::string(reinterpret_cast<char*>(lossless), losslessSize));
    // The encoder allocated this buffer. It can be freed now because the string written to the
    // file holds its own copy.
    WebPFree(lossless);

    Image withAlpha;
    ASSERT_TRUE(withAlpha.initWithImageFile(at("a.webp")));
    EXPECT_EQ(withAlpha.getFileType(), Image::Format::WEBP);
    EXPECT_TRUE(withAlpha.hasAlpha());
    ASSERT_EQ(withAlpha.getDataLen(), pixels.size());
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), withAlpha.getData()));

    std::vector<unsigned char> rgb(4 * 3 * 3, 90);
    uint8_t* lossy = nullptr;
    size_t lossySize = WebPEncodeRGB(rgb.data(), 4, 3, 12, 90.f, &lossy);
    ASSERT_GT(lossySize, 0u);
    Image opaque;
    ASSERT_TRUE(opaque.initWithImageData(lossy, lossySize));
    WebPFree(lossy);
    EXPECT_FALSE(opaque.hasAlpha());
    EXPECT_EQ(opaque.getPixel(0, 0).a, 255);
}

// Bad data, bad arguments and impossible saves must all return false. The source is a valid
// picture, so the failed saves and loads further down can be blamed on the one argument that is
// wrong.
TEST_F(ImageTest, BadInputIsRejected) {
    auto pixels = samplePixels();
    Image source;
    ASSERT_TRUE(source.initWithRawData(pixels.data(), pixels.size(), 4, 3, 8));
    ASSERT_TRUE(source.saveToFile(at("ok.png")));
    ASSERT_TRUE(source.saveToFile(at("ok.jpg")));
    const std::string png = sandbox.writable.read("ok.png");
    const std::string jpg = sandbox.writable.read("ok.jpg");

    // The PNG and JPEG are cut short in the middle of real data. The WebP header contains zero
    // bytes, so its length of 16 is given explicitly; without it the string would end at the first
    // zero.
    const std::string inputs[] = {
        "",
        "plain text, not a picture",
        png.substr(0, png.size() / 2),
        jpg.substr(0, 40),
        std::string("RIFF\x10\0\0\0WEBPVP8 ", 16),
    };
    for (const auto& bytes : inputs) {
        Image image;
        EXPECT_FALSE(
            image.initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        // A failed load must not leave half a picture behind: no data, no width and no pixel
        // depth.
        EXPECT_EQ(image.getData(), nullptr);
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_EQ(image.getBitPerPixel(), 0);
    }

    Image image;
    EXPECT_FALSE(image.initWithImageFile("no-such-file.png"));
    EXPECT_FALSE(image.initWithRawData(pixels.data(), pixels.size(), 4, 3, 16));     // 8 bits only
    EXPECT_FALSE(image.initWithRawData(pixels.data(), pixels.size() - 1, 4, 3, 8));  // too short
    EXPECT_FALSE(image.initWithRawData(pixels.data(), pixels.size(), 0, 3, 8));
    EXPECT_FALSE(source.saveToFile(at("picture.bmp")));
    EXPECT_FALSE(Image().saveToFile(at("empty.png")));
    EXPECT_EQ(source.getPixel(-1, 0), Color4B(0, 0, 0, 0));
    // The width is 4, so x = 4 is the first column outside. Reads beyond the edge give a fully
    // clear colour instead of touching memory.
    EXPECT_EQ(source.getPixel(4, 0), Color4B(0, 0, 0, 0));
}

// Saves under a bare file name and looks for the result in the sandbox's writable folder. It also
// checks that the last argument of `initWithRawData` is kept as the premultiplied flag.
TEST_F(ImageTest, RelativeSaveGoesToTheWritableFolder) {
    auto pixels = samplePixels();
    Image source;
    ASSERT_TRUE(source.initWithRawData(pixels.data(), pixels.size(), 4, 3, 8, true));
    EXPECT_TRUE(source.isPremultipliedAlpha());
    ASSERT_TRUE(source.saveToFile("paint_7.jpg"));
    EXPECT_TRUE(sandbox.writable.exists("paint_7.jpg"));
}

}  // namespace
