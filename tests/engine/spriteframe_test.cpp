#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawables_support.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/EngineConfig.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

using engine::EngineConfig;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Texture2D;
using engine::TextureCache;
using engine::Vec2;

namespace {

// Both arguments are pasted in as raw XML, so they must already be well-formed key and value
// pairs. Empty metadata leaves out the metadata key altogether, which gives the format 0 case a
// sheet that names neither its format nor its texture.
std::string plist(const std::string& frames, const std::string& metadata) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict><key>frames</key><dict>" +
           frames + "</dict>" + (metadata.empty() ? "" : "<key>metadata</key><dict>" + metadata + "</dict>") +
           "</dict></plist>\n";
}

// An empty texture name omits textureFileName, for sheets added as text together with a texture
// from the caller.
std::string meta(int format, const std::string& texture) {
    return "<key>format</key><integer>" + std::to_string(format) + "</integer>" +
           (texture.empty() ? "" : "<key>textureFileName</key><string>" + texture + "</string>");
}

// std::to_string writes six decimals, so 1.5 becomes 1.500000. The values used here survive that
// without loss, which lets the tests compare exactly.
std::string realKey(const std::string& key, float value) {
    return "<key>" + key + "</key><real>" + std::to_string(value) + "</real>";
}

// Rects go through here as {{x,y},{w,h}}, points and sizes as {a,b}. Nothing is XML-escaped.
std::string strKey(const std::string& key, const std::string& value) {
    return "<key>" + key + "</key><string>" + value + "</string>";
}

// A property list boolean is an empty element without text, so strKey can't produce it.
std::string boolKey(const std::string& key, bool value) {
    return "<key>" + key + "</key>" + (value ? "<true/>" : "<false/>");
}

// What a lookup by name must give. rect has the upright width and height even when rotated is
// true, and original is the size before trimming.
struct ExpectedFrame {
    std::string name;
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size original;
};

// A sheet's text with the results it must give. label only names the case in failure messages.
struct SheetCase {
    const char* label;
    std::string text;
    std::string textureName;  // the picture the frames must be on
    std::vector<ExpectedFrame> frames;
};

// One plain frame and one trimmed frame per format; formats 2 and 3 also store the trimmed
// frame rotated, and format 3 gives it an alias.
std::vector<SheetCase> sheetCases() {
    std::vector<SheetCase> cases;
    // Format 0 stores each number under its own key. The sheet names no texture, so the loader has
    // to derive sheet.png from sheet.plist. The negative originalWidth is deliberate: -14 must
    // come out as 14.
    cases.push_back({"format 0, texture beside the sheet",
                     plist("<key>plain.png</key><dict>" + realKey("x", 0) + realKey("y", 0) +
                               realKey("width", 16) + realKey("height", 8) + realKey("offsetX", 0) +
                               realKey("offsetY", 0) + realKey("originalWidth", 16) +
                               realKey("originalHeight", 8) + "</dict><key>trim.png</key><dict>" +
                               realKey("x", 20) + realKey("y", 4) + realKey("width", 10) +
                               realKey("height", 12) + realKey("offsetX", 1.5f) + realKey("offsetY", -2) +
                               realKey("originalWidth", -14) + realKey("originalHeight", 18) + "</dict>",
                           ""),
                     "sheet.png",
                     {{"plain.png", Rect(0, 0, 16, 8), false, Vec2(0, 0), Size(16, 8)},
                      {"trim.png", Rect(20, 4, 10, 12), false, Vec2(1.5f, -2), Size(14, 18)}}});
    // Format 1 packs rect, offset and size into strings and names its texture. It has no rotation
    // key, so both frames must come out unrotated. The sheet is still called sheet.plist, and
    // expecting atlas.png shows that the named texture wins over the one derived from the sheet's
    // name.
    cases.push_back(
        {"format 1",
         plist("<key>plain.png</key><dict>" + strKey("frame", "{{0,0},{16,8}}") + strKey("offset", "{0,0}") +
                   strKey("sourceSize", "{16,8}") + "</dict><key>trim.png</key><dict>" +
                   strKey("frame", "{{20,4},{10,12}}") + strKey("offset", "{1.5,-2}") +
                   strKey("sourceColorRect", "{{3,1},{10,12}}") + strKey("sourceSize", "{14,18}") + "</dict>",
               meta(1, "atlas.png")),
         "atlas.png",
         {{"plain.png", Rect(0, 0, 16, 8), false, Vec2(0, 0), Size(16, 8)},
          {"trim.png", Rect(20, 4, 10, 12), false, Vec2(1.5f, -2), Size(14, 18)}}});
    // The rotated frame's rect still reads 10 x 12, the upright size, although it fills 12 x 10
    // texels in the picture. The loader must pass the numbers on unswapped and only set the flag.
    cases.push_back(
        {"format 2 with a rotated trimmed frame",
         plist("<key>plain.png</key><dict>" + strKey("frame", "{{0,0},{16,8}}") + strKey("offset", "{0,0}") +
                   boolKey("rotated", false) + strKey("sourceSize", "{16,8}") +
                   "</dict><key>rot.png</key><dict>" + strKey("frame", "{{40,8},{10,12}}") +
                   strKey("offset", "{1,-1}") + boolKey("rotated", true) +
                   strKey("sourceColorRect", "{{2,3},{10,12}}") + strKey("sourceSize", "{12,16}") + "</dict>",
               meta(2, "atlas.png")),
         "atlas.png",
         {{"plain.png", Rect(0, 0, 16, 8), false, Vec2(0, 0), Size(16, 8)},
          {"rot.png", Rect(40, 8, 10, 12), true, Vec2(1, -1), Size(12, 16)}}});
    // Format 3 uses other key names for the same values, such as textureRect for frame and
    // spriteSourceSize for sourceSize. An alias is a further name that must give the same rect,
    // rotation, offset and size as the frame listing it.
    cases.push_back({"format 3 with a rotated trimmed frame and an alias",
                     plist("<key>plain.png</key><dict>" + strKey("textureRect", "{{0,0},{16,8}}") +
                               boolKey("textureRotated", false) + strKey("spriteOffset", "{0,0}") +
                               strKey("spriteSize", "{16,8}") + strKey("spriteSourceSize", "{16,8}") +
                               "<key>aliases</key><array/></dict><key>rot.png</key><dict>" +
                               strKey("textureRect", "{{40,8},{10,12}}") + boolKey("textureRotated", true) +
                               strKey("spriteOffset", "{1,-1}") + strKey("spriteSize", "{10,12}") +
                               strKey("spriteSourceSize", "{12,16}") +
                               "<key>aliases</key><array><string>alias.png</string></array></dict>",
                           meta(3, "atlas.png")),
                     "atlas.png",
                     {{"plain.png", Rect(0, 0, 16, 8), false, Vec2(0, 0), Size(16, 8)},
                      {"rot.png", Rect(40, 8, 10, 12), true, Vec2(1, -1), Size(12, 16)},
                      {"alias.png", Rect(40, 8, 10, 12), true, Vec2(1, -1), Size(12, 16)}}});
    return cases;
}

class SpriteFrameCacheTest : public drawables_test::DrawablesTest {};

TEST_F(SpriteFrameCacheTest, ReadsEachSheetFormat) {
    for (const auto& c : sheetCases()) {
        SCOPED_TRACE(c.label);
        // The cases reuse sheet.plist and frame names such as plain.png. Names already cached keep
        // their old frame, so without this reset a later case would be checked against frames of
        // an earlier one.
        resetCaches();
        // Both pictures exist in each case, so picking the wrong one shows up as a different
        // texture and not as a failed load.
        picture("sheet.png", 64, 32);
        picture("atlas.png", 64, 32);
        asset("sheet.plist", c.text);
        auto* cache = SpriteFrameCache::getInstance();
        ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
        Texture2D* expectedTexture = TextureCache::getInstance()->getTextureForKey(c.textureName);
        ASSERT_NE(expectedTexture, nullptr);
        for (const auto& e : c.frames) {
            SCOPED_TRACE(e.name);
            SpriteFrame* frame = cache->getSpriteFrameByName(e.name);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->getRect(), e.rect);
            EXPECT_EQ(frame->getRectInPixels(), e.rect);
            EXPECT_EQ(frame->isRotated(), e.rotated);
            EXPECT_EQ(frame->getOffset(), e.offset);
            EXPECT_EQ(frame->getOriginalSize(), e.original);
            EXPECT_EQ(frame->getTexture(), expectedTexture);
        }
    }
}

TEST_F(SpriteFrameCacheTest, FindsTheTextureNamedInTheSheetBesideIt) {
    // The two pictures differ in width, 32 against 8, so the width read at the end tells which of
    // them was taken.
    picture("ui/pics.png", 32, 32);
    picture("pics.png", 8, 8);  // same name elsewhere: must not be taken
    asset("ui/sheet.plist", plist("<key>a.png</key><dict>" + strKey("frame", "{{0,0},{4,4}}") +
                                      strKey("offset", "{0,0}") + strKey("sourceSize", "{4,4}") + "</dict>",
                                  meta(2, "pics.png")));
    // This sheet gives its texture under realTextureFileName alone, and the name must be resolved
    // beside the sheet in the same way.
    asset("ui/real.plist",
          plist("<key>b.png</key><dict>" + strKey("frame", "{{0,0},{4,4}}") + strKey("offset", "{0,0}") +
                    strKey("sourceSize", "{4,4}") + "</dict>",
                "<key>format</key><integer>2</integer>" + strKey("realTextureFileName", "pics.png")));
    auto* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("ui/sheet.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("ui/real.plist"));
    for (const char* name : {"a.png", "b.png"}) {
        SpriteFrame* frame = cache->getSpriteFrameByName(name);
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_EQ(frame->getTexture()->getPixelsWide(), 32) << name;
    }
}

TEST_F(SpriteFrameCacheTest, SheetWithoutItsTextureAddsNothing) {
    // The sheet itself is valid and only its picture is missing. The load must then fail as a
    // whole: no frame is cached and the file is not marked as loaded, so a later attempt is not
    // taken for a repeat.
    asset("lonely.plist", plist("<key>a.png</key><dict>" + strKey("frame", "{{0,0},{4,4}}") +
                                    strKey("offset", "{0,0}") + strKey("sourceSize", "{4,4}") + "</dict>",
                                meta(2, "missing.png")));
    auto* cache = SpriteFrameCache::getInstance();
    EXPECT_FALSE(cache->addSpriteFramesWithFile("lonely.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("no_such_sheet.plist"));
    EXPECT_EQ(cache->getSpriteFrameByName("a.png"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("lonely.plist"));
}

TEST_F(SpriteFrameCacheTest, RemovesByFileAndByText) {
    picture("atlas.png", 64, 32);
    const std::string first = plist("<key>a.png</key><dict>" + strKey("frame", "{{0,0},{4,4}}") +
                                        strKey("offset", "{0,0}") + strKey("sourceSize", "{4,4}") +
                                        "</dict><key>b.png</key><dict>" + strKey("frame", "{{4,0},{4,4}}") +
                                        strKey("offset", "{0,0}") + strKey("sourceSize", "{4,4}") + "</dict>",
                                    meta(2, "atlas.png"));
    // No texture is named here, so the frames can only go on the texture passed along with the
    // text.
    const std::string second =
        plist("<key>c.png</key><dict>" + strKey("frame", "{{8,0},{4,4}}") + strKey("offset", "{0,0}") +
                  strKey("sourceSize", "{4,4}") + "</dict>",
              meta(2, ""));
    asset("first.plist", first);
    auto* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("first.plist"));
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("first.plist"));

    // Text with a texture of the caller's: frames on that texture.
    Texture2D* other = TextureCache::getInstance()->addImage(picture("other.png", 16, 16));
    ASSERT_TRUE(cache->addSpriteFramesWithFileContent(second, other));
    ASSERT_NE(cache->getSpriteFrameByName("c.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("c.png")->getTexture(), other);
    EXPECT_EQ(cache->getSpriteFrameByName("c.png")->getRect(), Rect(8, 0, 4, 4));

    // Removal by text reads the frame names from the text again, so only c.png goes and the frames
    // from first.plist stay.
    cache->removeSpriteFramesFromFileContent(second);
    EXPECT_EQ(cache->getSpriteFrameByName("c.png"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("a.png"), nullptr);

    cache->removeSpriteFramesFromFile("first.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("a.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("b.png"), nullptr);
    // Removing the file's frames must also clear its loaded mark, not just the frames.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("first.plist"));
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
}

TEST_F(SpriteFrameCacheTest, CachedNamesKeepTheirFrameAndSingleFramesComeAndGo) {
    Texture2D* texture = TextureCache::getInstance()->addImage(picture("atlas.png", 64, 32));
    auto* cache = SpriteFrameCache::getInstance();
    // The rect differs from the one the sheet gives for the same name. The sheet still loads with
    // success, but its a.png must not replace this frame.
    SpriteFrame* own = SpriteFrame::createWithTexture(texture, Rect(1, 2, 3, 4));
    cache->addSpriteFrame(own, "a.png");
    ASSERT_TRUE(cache->addSpriteFramesWithFileContent(
        plist("<key>a.png</key><dict>" + strKey("frame", "{{0,0},{4,4}}") + strKey("offset", "{0,0}") +
                  strKey("sourceSize", "{4,4}") + "</dict>",
              meta(2, "")),
        texture));
    EXPECT_EQ(cache->getSpriteFrameByName("a.png"), own);

    cache->removeSpriteFrameByName("a.png");
    EXPECT_EQ(cache->getSpriteFrameByName("a.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, RemovesUnusedFramesOnly) {
    Texture2D* texture = TextureCache::getInstance()->addImage(picture("atlas.png", 64, 32));
    auto* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 4, 4)), "used.png");
    cache->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(4, 0, 4, 4)), "unused.png");
    Sprite* sprite = Sprite::createWithSpriteFrameName("used.png");
    ASSERT_NE(sprite, nullptr);
    // The sprite is autoreleased as well, so it needs its own reference to outlive the frame run
    // next. Without that run the pool would still hold unused.png, and the frame would not count
    // as unused.
    sprite->retain();
    engine::Director::getInstance()->mainLoop(1.f / 60.f);  // drains the autoreleased frames
    cache->removeUnusedSpriteFrames();
    EXPECT_NE(cache->getSpriteFrameByName("used.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("unused.png"), nullptr);
    sprite->release();
}

// Frames by name for sprites: a name that is not cached loads the picture of that name only
// while single images count as frames.
TEST_F(SpriteFrameCacheTest, FrameByNameFollowsTheSingleImageSwitch) {
    picture("single.png", 24, 12);
    struct Case {
        bool singleImages;
        bool expectFrame;
    };
    // The switch-off case comes first. Frames are cleared before each case, so the answer depends
    // on the switch and not on what was cached before.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.singleImages ? "switch on" : "switch off");
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        EngineConfig::setAutoAddSingleImage2Cache(c.singleImages);

        Sprite* created = Sprite::createWithSpriteFrameName("single.png");
        EXPECT_EQ(created != nullptr, c.expectFrame);
        Sprite* existing = Sprite::create(picture("base.png", 4, 4));
        ASSERT_NE(existing, nullptr);
        existing->setSpriteFrame("single.png");
        // A failed lookup leaves the sprite at the 4 x 4 of its first picture. A successful one
        // gives it the whole single picture, 24 x 12.
        EXPECT_EQ(existing->getContentSize(), c.expectFrame ? Size(24, 12) : Size(4, 4));

        SpriteFrame* cached = SpriteFrameCache::getInstance()->getSpriteFrameByName("single.png");
        EXPECT_EQ(cached != nullptr, c.expectFrame);
        if (cached) {
            EXPECT_EQ(cached->getRect(), Rect(0, 0, 24, 12));
            EXPECT_FALSE(cached->isRotated());
            // Creating the sprite put the frame in the cache; the later lookup must return that
            // same object, not an equal second one.
            EXPECT_EQ(created->getSpriteFrame(), cached);
        }
        // No picture either way: no frame, sprite unchanged.
        EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing.png"), nullptr);
        existing->setSpriteFrame("nothing.png");
        EXPECT_EQ(existing->getContentSize(), c.expectFrame ? Size(24, 12) : Size(4, 4));
    }
}

TEST_F(SpriteFrameCacheTest, StandInPictureIsNotCachedUnderTheMissingName) {
    picture("empty_for_crash.png", 2, 2);
    EngineConfig::setDefaultEmptyPic("empty_for_crash.png");
    EngineConfig::setAutoAddSingleImage2Cache(true);
    auto* cache = SpriteFrameCache::getInstance();

    Sprite* sprite = Sprite::createWithSpriteFrameName("later.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(2, 2));
    EXPECT_EQ(cache->getSpriteFrameByName("later.png"), nullptr);

    // Once the picture exists, the name gives it.
    picture("later.png", 6, 6);
    // Drops the cached file entries from the first, failed request before the name is asked for
    // again.
    engine::FileUtils::getInstance()->purgeCachedEntries();
    Sprite* again = Sprite::createWithSpriteFrameName("later.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getContentSize(), Size(6, 6));
    EXPECT_NE(cache->getSpriteFrameByName("later.png"), nullptr);
}

TEST(SpriteFrameTest, KeepsPointsAndPixelsApartUnderAContentScale) {
    // This test has no fixture, and the content scale is global, so the director is reset before
    // and after.
    engine::Director::getInstance()->reset();
    engine::Director::getInstance()->setContentScaleFactor(2.f);
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(nullptr, Rect(1, 2, 3, 4), true, Vec2(5, -6), Size(7, 8));
    ASSERT_NE(frame, nullptr);
    // The frame is created in points, and the pixel values are those times the scale of 2: (1, 2,
    // 3, 4) becomes (2, 4, 6, 8). No texture is needed for this.
    EXPECT_EQ(frame->getRectInPixels(), Rect(2, 4, 6, 8));
    EXPECT_EQ(frame->getOffsetInPixels(), Vec2(10, -12));
    EXPECT_EQ(frame->getOriginalSizeInPixels(), Size(14, 16));
    SpriteFrame* copy = frame->clone();
    // The clone must still read in points; taking the pixel values over by mistake would give (2,
    // 4, 6, 8).
    EXPECT_EQ(copy->getRect(), Rect(1, 2, 3, 4));
    EXPECT_TRUE(copy->isRotated());
    EXPECT_EQ(copy->getOffset(), Vec2(5, -6));
    engine::Director::getInstance()->reset();
}

}  // namespace
