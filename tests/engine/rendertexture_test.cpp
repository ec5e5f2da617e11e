/*
 * Checks an offscreen drawing target: its pixels after clearing, saving it to image files, and
 * using its texture as a sprite sheet. The tests clear the target to a known colour, then read it
 * back through newImage() or through a saved file. No graphics output is needed, since the
 * expected pixels come from clears alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "drawables_support.h"
#include "engine/2d/RenderTexture.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/platform/Image.h"

using engine::Color4B;
using engine::Image;
using engine::RenderTexture;
using engine::Size;
using engine::Sprite;

namespace {

class RenderTextureTest : public drawables_test::DrawablesTest {};

TEST_F(RenderTextureTest, HoldsItsClearColour) {
    RenderTexture* rt = RenderTexture::create(8, 4);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getContentSize(), Size(8, 4));
    ASSERT_NE(rt->getSprite(), nullptr);
    EXPECT_TRUE(rt->getSprite()->isFlippedY());
    EXPECT_EQ(rt->getSprite()->getTexture()->getPixelsWide(), 8);
    EXPECT_TRUE(rt->getSprite()->getTexture()->hasPremultipliedAlpha());

    // newImage() hands its reference to the caller, so each image is released after use. A new
    // target reads back as fully transparent black.
    Image* blank = rt->newImage();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->getPixel(3, 2), Color4B(0, 0, 0, 0));
    blank->release();

    // The alpha is 128 / 255, so it reads back as 128. The colour stays 255 in the image; white
    // multiplied by that alpha would read 128.
    rt->beginWithClear(1, 1, 1, 0.5019608f);
    EXPECT_TRUE(rt->isDrawing());
    Sprite* drawn = Sprite::create(picture("red.png", 2, 2, Color4B(255, 0, 0, 255)));
    drawn->visit();  // drawing changes no pixel here
    rt->end();
    EXPECT_FALSE(rt->isDrawing());

    Image* image = rt->newImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 8);
    EXPECT_EQ(image->getHeight(), 4);
    EXPECT_EQ(image->getPixel(0, 0), Color4B(255, 255, 255, 128));
    EXPECT_EQ(image->getPixel(7, 3), Color4B(255, 255, 255, 128));
    image->release();

    rt->begin();  // no clear: the pixels stay
    rt->end();
    // Clearing also works outside a begin and end pair.
    rt->clear(0, 0, 1, 1);
    Image* blue = rt->newImage();
    EXPECT_EQ(blue->getPixel(4, 1), Color4B(0, 0, 255, 255));
    blue->release();
    EXPECT_EQ(RenderTexture::create(0, 4), nullptr);
}

TEST_F(RenderTextureTest, SavesPngAndJpegUnderTheWritablePath) {
    RenderTexture* rt = RenderTexture::create(6, 6);
    rt->beginWithClear(1, 0, 0, 1);
    rt->end();
    std::string calledWith;
    // The path is checked right after this call, so the callback has to run before saveToFile
    // returns. It gets the full path, not the short name passed in.
    ASSERT_TRUE(rt->saveToFile("pic.png", true, [&](RenderTexture* from, const std::string& path) {
        EXPECT_EQ(from, rt);
        calledWith = path;
    }));
    const std::string pngPath = sandbox->writable.path() + "pic.png";
    EXPECT_EQ(calledWith, pngPath);
    ASSERT_TRUE(rt->saveToFile("frame0.jpg"));
    // An explicit format wins over the extension, so this file holds JPEG data. Without one, an
    // extension such as "tiff" makes the save fail.
    ASSERT_TRUE(rt->saveToFile("forced.bin", Image::Format::JPG));
    EXPECT_FALSE(rt->saveToFile("picture.tiff"));

    struct Case {
        const char* name;
        Image::Format format;
    };
    for (const Case c : {Case{"pic.png", Image::Format::PNG}, Case{"frame0.jpg", Image::Format::JPG},
                         Case{"forced.bin", Image::Format::JPG}}) {
        SCOPED_TRACE(c.name);
        Image read;
        ASSERT_TRUE(read.initWithImageFile(sandbox->writable.path() + c.name));
        // "forced.bin" must come back as JPG, so the type cannot be taken from its name.
        EXPECT_EQ(read.getFileType(), c.format);
        EXPECT_EQ(read.getWidth(), 6);
        const Color4B px = read.getPixel(2, 2);
        // The margins allow for JPEG's lossy colours; the PNG case shares them.
        EXPECT_GE(px.r, 250);
        EXPECT_LE(px.g, 5);
        EXPECT_EQ(px.a, 255);
    }
}

TEST_F(RenderTextureTest, ItsTextureCarriesSheetFrames) {
    RenderTexture* rt = RenderTexture::create(16, 16);
    // Describes one unrotated 8 x 8 frame in the corner of the 16 x 16 target.
    const std::string sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
        "<key>level_1.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key>"
        "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>"
        "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>";
    auto* cache = engine::SpriteFrameCache::getInstance();
    // The texture is passed in directly, so the frame must use the target's own texture, as the
    // comparison below confirms.
    ASSERT_TRUE(cache->addSpriteFramesWithFileContent(sheet, rt->getSprite()->getTexture()));
    Sprite* piece = Sprite::createWithSpriteFrameName("level_1.png");
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->getTexture(), rt->getSprite()->getTexture());
    // Removal takes the same sheet text, which names the frames to drop.
    cache->removeSpriteFramesFromFileContent(sheet);
    EXPECT_EQ(cache->getSpriteFrameByName("level_1.png"), nullptr);
}

}  // namespace
