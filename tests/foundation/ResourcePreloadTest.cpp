/*
 * Checks the helpers that load textures, sprite sheets, numbered animations and particles ahead of
 * use. The fixture points FileUtils either at the game's assets or at a temporary folder with
 * files made by the test, and empties the shared caches before and after. Results are mostly read
 * back from those caches, not from return values. Texture loading runs in the background and
 * reports from the main loop, so that test has to step frames, while the other helpers are checked
 * right after the call.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/2d/Animation.h"
#include "engine/2d/AnimationCache.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/EngineConfig.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/resource_test_support.h"
#include "foundation/ResourcePreload.h"
#include "framework/LumoParticleSystemQuad.h"

using engine::EngineConfig;
using engine::FileUtils;

namespace {

// Runs with the asset folder at `folder` and fresh caches; the previous folder comes back after.
class PreloadTest : public ::testing::Test {
protected:
    // Changing the folder is not enough: entries FileUtils cached for the old folder are purged
    // too, so that a name is looked up afresh in the new one.
    void useAssets(const std::string& folder) {
        FileUtils::getInstance()->setAssetsPath(folder);
        FileUtils::getInstance()->purgeCachedEntries();
    }
    void SetUp() override {
        // The folder must be noted before a test changes it, because TearDown puts it back for
        // later tests in the same process.
        previousAssets = FileUtils::getInstance()->getAssetsPath();
        engine::Director::getInstance()->reset();
        resetCaches();
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        resetCaches();
        // This flag is global and is switched on by the particle test, so it is turned off here
        // for whatever runs next.
        EngineConfig::setAutoAddSingleImage2Cache(false);
        useAssets(previousAssets);
    }
    static void resetCaches() {
        engine::SpriteFrameCache::destroyInstance();
        engine::AnimationCache::destroyInstance();
        engine::TextureCache::destroyInstance();
    }

    // Frames until `done`, the background decoder having a moment between them.
    static bool stepUntil(const std::function<bool()>& done) {
        // The limit of 2000 frames makes a load that never finishes fail the test instead of
        // hanging it. The condition is asked once more at the end, so success on the very last
        // frame still counts.
        for (int frame = 0; frame < 2000 && !done(); ++frame) {
            engine::Director::getInstance()->mainLoop(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    void writePng(const std::string& name, int w, int h) {
        // Four bytes per pixel. The width is widened to size_t first, so the product is not
        // computed in int.
        std::vector<unsigned char> pixels(size_t(w) * h * 4, 128);
        engine::Image image;
        // A failed ASSERT leaves only this helper, not the calling test, which goes on without the
        // picture.
        ASSERT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), w, h, 8));
        temp.write(name, "");
        ASSERT_TRUE(image.saveToFile(temp.path() + name));
    }

    std::string previousAssets;
    resource_test::TempFolder temp;
};

TEST_F(PreloadTest, ImageListCompletesOnceAfterEveryLoadOverTheHostAssets) {
    useAssets(GAME_ASSETS_DIR "/");
    int done = 0;
    // Starts at -1, a value the pending count does not take, so the later check for 0 also proves
    // that the callback ran.
    int pendingWhenDone = -1;
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    // The extension is added to the names, so the textures are cached as "particles/spark.png" and
    // so on. The missing picture must count as finished too, or the callback would never come.
    preloadMultiTexturesAsync(
        {"particles/spark", "particles/missing", "particles/star_1"},
        [&] {
            ++done;
            pendingWhenDone = cache->getPendingAsyncCount();
        },
        ".png");
    // Completion must not happen inside the call itself; it arrives with a later frame.
    EXPECT_EQ(done, 0);
    ASSERT_TRUE(stepUntil([&] { return cache->getPendingAsyncCount() == 0; }));
    // One more frame after the last load gives a second, unwanted completion the chance to show up
    // in the count.
    engine::Director::getInstance()->mainLoop(1.f / 60.f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(pendingWhenDone, 0);  // called after the third callback
    EXPECT_NE(cache->getTextureForKey("particles/spark.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("particles/star_1.png"), nullptr);

    // An empty list starts nothing and never completes.
    preloadMultiTexturesAsync(
        {}, [&] { ++done; }, ".png");
    EXPECT_EQ(cache->getPendingAsyncCount(), 0);
    engine::Director::getInstance()->mainLoop(1.f / 60.f);
    EXPECT_EQ(done, 1);
}

TEST_F(PreloadTest, SheetsAreCachedAndDroppedByList) {
    useAssets(temp.path());
    writePng("pack.png", 8, 8);
    // The sheet describes a single 4 by 4 frame, "pack_a.png", in the corner of the 8 by 8
    // picture, and names that picture in its metadata.
    temp.write(
        "pack.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
        "<key>pack_a.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key>"
        "<string>{0,0}</string><key>sourceSize</key><string>{4,4}</string></dict></dict>"
        "<key>metadata</key><dict><key>format</key><integer>1</integer><key>textureFileName</key>"
        "<string>pack.png</string></dict></dict></plist>");
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    struct Case {
        std::string name;
        bool withExtension;
    } cases[] = {{"pack", false}, {"pack.plist", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the flag false, ".plist" is added to the name; with true, the name is used as it
        // stands. The first round drops its frame again, so the second has to load the sheet by
        // itself to pass.
        cachePlists({c.name}, c.withExtension, "test");
        EXPECT_NE(frames->getSpriteFrameByName("pack_a.png"), nullptr);
        unCachePlists({c.name}, c.withExtension, "test");
        EXPECT_EQ(frames->getSpriteFrameByName("pack_a.png"), nullptr);
    }
}

TEST_F(PreloadTest, NumberedFramesWrapFromTheStartNumber) {
    useAssets(temp.path());
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // The test owns the reference made by new and gives it back at the end with release.
    engine::Texture2D* texture = new engine::Texture2D();
    std::vector<unsigned char> pixels(4 * 4 * 4, 0);
    texture->initWithData(pixels.data(), pixels.size(), engine::Texture2D::PixelFormat::RGBA8888, 4, 4,
                          engine::Size(4, 4));
    std::vector<engine::SpriteFrame*> made;
    for (int i = 0; i < 4; ++i) {
        // The four frames differ in their x position, but the comparison below is by pointer, so
        // it shows exactly which cached frame was used.
        made.push_back(engine::SpriteFrame::createWithTexture(texture, engine::Rect(float(i), 0, 1, 1)));
        cache->addSpriteFrame(made.back(), "run_" + std::to_string(i) + ".png");
    }
    // Frame k has the number (start + k) modulo count, kept non-negative: -5 with count 4 gives 3,
    // then 0, 1, 2. The largest int also begins at 3 and must go on to 0 without overflowing. A
    // count of 0 still caches an animation, one without frames.
    struct Case {
        int count, start;
        std::vector<int> numbers;
    } cases[] = {
        {4, 1, {1, 2, 3, 0}},          {4, 0, {0, 1, 2, 3}}, {4, -5, {3, 0, 1, 2}},
        {4, 2147483647, {3, 0, 1, 2}}, {0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " from " << c.start);
        // The rounds reuse the name "run", so each call has to replace the animation cached by the
        // one before.
        cacheAnimationAni("run_%d.png", c.count, c.start, 0.1f, "run", 3);
        engine::Animation* animation = engine::AnimationCache::getInstance()->getAnimation("run");
        ASSERT_NE(animation, nullptr);
        ASSERT_EQ(animation->getFrames().size(), c.numbers.size());
        for (size_t k = 0; k < c.numbers.size(); ++k)
            EXPECT_EQ(animation->getFrames().at(k)->getSpriteFrame(), made[size_t(c.numbers[k])]) << k;
        EXPECT_EQ(animation->getLoops(), 3u);
    }
    // A picture file stands in for a frame that is not cached.
    writePng("solo_0.png", 2, 2);
    // No cached frame is called "solo_0.png", so the single frame of this animation must come from
    // the file just written.
    cacheAnimationAni("solo_%d.png", 1, 0, 0.5f, "solo", 1);
    ASSERT_EQ(engine::AnimationCache::getInstance()->getAnimation("solo")->getFrames().size(), 1u);
    texture->release();
}

TEST_F(PreloadTest, ParticlesFromJsonFilesGetTheirFramesOrPicture) {
    useAssets(GAME_ASSETS_DIR "/");
    EngineConfig::setAutoAddSingleImage2Cache(true);

    LumoParticleSystemQuad* spark = createLumoParticle("particles/spark.json");
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->getFrameCount(), 1);  // the whole picture of "bb_imagePath"
    ASSERT_NE(spark->getTexture(), nullptr);
    // A width of 4 pixels shows that the real picture was loaded, not just that some texture was
    // set.
    EXPECT_EQ(spark->getTexture()->getPixelsWide(), 4);

    // "particles/star_1.png" with 1 to 2: particles/star_1.png and particles/star_2.png.
    LumoParticleSystemQuad* stars = createLumoParticle("particles/stars.json");
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->getFrameCount(), 2);
    EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("particles/star_2.png"), nullptr);

    useAssets(temp.path());
    // These are the inputs that give no particle system: a frame name without an underscore, so
    // without a number to count from, then JSON that breaks off, and below also a file that does
    // not exist.
    temp.write("plain.json", R"({"maxParticles": 3, "bb_spriteFrameName": "nounderscore.png"})");
    temp.write("broken.json", R"({"maxParticles": )");
    temp.write("wide.json", R"({"maxParticles": 3, "bb_spriteFrameName": "x_1.png",
                                "bb_minIndex": 0, "bb_maxIndex": 2000000000})");
    EXPECT_EQ(createLumoParticle("plain.json"), nullptr);
    EXPECT_EQ(createLumoParticle("broken.json"), nullptr);
    EXPECT_EQ(createLumoParticle("missing.json"), nullptr);
    // A huge frame range tries no more names than the frame table holds.
    engine::LogCapture log;
    LumoParticleSystemQuad* wide = createLumoParticle("wide.json");
    ASSERT_NE(wide, nullptr);
    // None of the numbered pictures exists, yet the particle system is still returned, with zero
    // frames. Counting from 0, "x_99.png" is the hundredth and last name tried, far short of the
    // 2000000000 in the file.
    EXPECT_EQ(wide->getFrameCount(), 0);
    EXPECT_TRUE(log.contains("x_99.png"));
    EXPECT_FALSE(log.contains("x_100.png"));
}

}  // namespace
