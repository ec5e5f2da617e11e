/*
 * Checks how the texture cache turns file names into shared textures, when it drops or reloads
 * them, and how background loading reports back. Pictures are written into a sandbox folder with a
 * different size for each, so the width of a texture tells which file it came from. Direct loads
 * return at once, while asynchronous ones deliver their callbacks from the director's main loop,
 * so those tests have to run frames. The cache, the settings and the default pixel format are
 * global, and the fixture restores them around each test.
 */
#include <gtest/gtest.h>
#include <webp/encode.h>

#include <chrono>
#include <thread>

#include "engine/base/Director.h"
#include "engine/base/EngineConfig.h"
#include "engine/base/Log.h"
#include "engine/platform/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "resource_test_support.h"

using engine::Director;
using engine::EngineConfig;
using engine::Image;
using engine::Texture2D;
using engine::TextureCache;
using resource_test::FileSandbox;

namespace {

// Saves a w x h picture (WebP for ".webp" names, JPEG or PNG otherwise); the size tells the
// pictures apart.
void writePicture(const std::string& path, int w, int h, bool jpeg = false) {
    // Each byte is 200, alpha included, so PNG and WebP pictures are translucent, while JPEG has
    // no alpha to keep.
    std::vector<unsigned char> pixels(size_t(w) * h * 4, 200);
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".webp") == 0) {
        uint8_t* out = nullptr;
        size_t size = WebPEncodeLosslessRGBA(pixels.data(), w, h, w * 4, &out);
        ASSERT_GT(size, 0u);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<char*>(out), std::streamsize(size));
        // The encoder allocates the output buffer itself, and WebPFree is its matching release.
        WebPFree(out);
        return;
    }
    Image image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), w, h, 8));
    // The picture is saved under a name with a picture extension and then renamed, so that a path
    // such as "plain", with no extension, can still hold a real PNG.
    std::string encoded = path + (jpeg ? ".jpg" : ".png");
    ASSERT_TRUE(image.saveToFile(encoded));
    std::filesystem::rename(encoded, path);
}

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        TextureCache::destroyInstance();
        // Fetched after the old instance is destroyed, so the pointer belongs to this test's
        // cache. A test that destroys the cache itself has to fetch it again.
        cache = TextureCache::getInstance();
        EngineConfig::setPictureReplaceWebp(false);
        EngineConfig::setDefaultEmptyPic("");
    }
    void TearDown() override {
        TextureCache::destroyInstance();
        EngineConfig::setPictureReplaceWebp(false);
        EngineConfig::setDefaultEmptyPic("");
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
        Director::getInstance()->reset();
    }

    // Writes the picture below the sandbox's asset folder and returns "assets/" plus the name, the
    // form in which the cache reports full paths. The path is joined without a separator, so the
    // sandbox path must end in one.
    std::string asset(const std::string& name, int w, int h, bool jpeg = false) {
        std::string path = sandbox.assets.path() + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writePicture(path, w, h, jpeg);
        return "assets/" + name;
    }

    // Runs frames until `done` holds; false when it never does.
    bool stepUntil(const std::function<bool()>& done) {
        // The condition is checked before each frame, so nothing runs if it already holds. The 1
        // ms sleeps give the loading thread time, at least 2 seconds over 2000 frames, and the
        // check after the loop sees the effect of the last frame.
        for (int frame = 0; frame < 2000; ++frame) {
            if (done()) return true;
            Director::getInstance()->mainLoop(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    FileSandbox sandbox;
    TextureCache* cache = nullptr;
};

TEST_F(TextureCacheTest, FileTexturesAreCachedByFullPath) {
    std::string full = asset("pics/hero.png", 6, 4);
    // With this search path "hero.png" and "assets/pics/hero.png" mean the same file, and both
    // must lead to one cache entry.
    sandbox.files()->addSearchPath("pics");

    Texture2D* texture = cache->addImage("hero.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 6);
    EXPECT_EQ(texture->getPixelsHigh(), 4);
    EXPECT_EQ(texture->getContentSize(), engine::Size(6, 4));
    EXPECT_EQ(texture->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_NE(texture->getName(), 0u);
    EXPECT_EQ(texture->getPath(), full);

    EXPECT_EQ(cache->addImage("hero.png"), texture);
    EXPECT_EQ(cache->addImage(full), texture);
    EXPECT_EQ(cache->getTextureForKey("hero.png"), texture);
    EXPECT_EQ(cache->getTextureForKey(full), texture);
    EXPECT_EQ(cache->getTextureFilePath(texture), full);
    EXPECT_EQ(cache->getTextureCount(), 1u);

    cache->removeTextureForKey("hero.png");
    EXPECT_EQ(cache->getTextureForKey(full), nullptr);
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, OpaquePicturesAndTheDefaultAlphaFormat) {
    asset("photo.jpg", 8, 8, true);
    Texture2D* photo = cache->addImage("photo.jpg");
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->getPixelFormat(), Texture2D::PixelFormat::RGB888);
    EXPECT_FALSE(photo->hasPremultipliedAlpha());

    // The setting affects pictures with alpha that are loaded from here on; the JPEG above came
    // out as RGB888 under the default.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    asset("alpha.png", 2, 2);
    EXPECT_EQ(cache->addImage("alpha.png")->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
}

TEST_F(TextureCacheTest, ImagesUnderAKeyAndSamplingParameters) {
    std::vector<unsigned char> pixels(3 * 5 * 4, 9);
    Image* image = new Image();
    ASSERT_TRUE(image->initWithRawData(pixels.data(), pixels.size(), 3, 5, 8));
    Texture2D* texture = cache->addImage(image, "level_INC_b.png");
    image->release();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsHigh(), 5);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(cache->getTextureForKey("level_INC_b.png"), texture);
    // No file stands behind this texture, so the key itself is reported as its path.
    EXPECT_EQ(cache->getTextureFilePath(texture), "level_INC_b.png");

    Image other;
    ASSERT_TRUE(other.initWithRawData(pixels.data(), pixels.size(), 3, 5, 8));
    EXPECT_EQ(cache->addImage(&other, "level_INC_b.png"), texture);  // the key is taken

    texture->setAliasTexParameters();
    EXPECT_EQ(texture->getTexParameters().minFilter, unsigned(GL_NEAREST));
    EXPECT_EQ(texture->getTexParameters().magFilter, unsigned(GL_NEAREST));
    EXPECT_EQ(texture->getTexParameters().wrapS, unsigned(GL_CLAMP_TO_EDGE));
    texture->setTexParameters({GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE});
    EXPECT_EQ(texture->getTexParameters().wrapS, unsigned(GL_REPEAT));
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(texture->getTexParameters().magFilter, unsigned(GL_LINEAR));

    cache->removeTexture(texture);
    EXPECT_EQ(cache->getTextureForKey("level_INC_b.png"), nullptr);
}

TEST_F(TextureCacheTest, RemoveUnusedKeepsHeldTexturesAndReloadKeepsTheObject) {
    asset("a.png", 1, 1);
    asset("b.png", 2, 2);
    Texture2D* a = cache->addImage("a.png");
    Texture2D* b = cache->addImage("b.png");
    ASSERT_TRUE(a && b);
    // Now b has a reference besides the cache's own, while a has none, which is what makes only a
    // count as unused.
    b->retain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("b.png"), b);

    asset("b.png", 7, 3);  // the file changes on disk
    EXPECT_TRUE(cache->reloadTexture("b.png"));
    // Reloading fills the same object with the new 7 x 3 picture, so pointers held elsewhere stay
    // valid and show the new content.
    EXPECT_EQ(cache->getTextureForKey("b.png"), b);
    EXPECT_EQ(b->getPixelsWide(), 7);
    EXPECT_FALSE(cache->reloadTexture("a.png"));  // not cached
    b->release();
}

TEST_F(TextureCacheTest, WebpSwitchAndFallbackPicture) {
    asset("only.webp", 3, 3);
    asset("plain", 1, 1);
    asset("plain.webp", 4, 4);
    asset("empty_for_crash.png", 5, 5);
    asset("spare.webp", 6, 6);
    asset("ui.v2/icon.webp", 2, 2);
    // The rows share one cache and repeat names on purpose: gone.png first gives the 5-pixel
    // fallback and later must give 6 or nothing, so a fallback must not be cached under the
    // missing name. The row with spare.png tries gone.png, gone.webp and spare.png, none of which
    // exists, and ends at spare.webp with width 6. For ui.v2/icon, cutting at the last point would
    // ask for ui.webp instead of ui.v2/icon.webp.
    struct Case {
        const char* what;
        bool webp;
        const char* fallback;
        const char* request;
        int expectedWidth;  // 0: no texture
    } cases[] = {
        {"missing, no switch, no fallback", false, "", "only.png", 0},
        {"switch tries .webp", true, "", "only.png", 3},
        {"existing file is taken as it is", true, "", "plain", 1},
        {"no point: .webp appended", true, "", "nothing", 0},
        {"a point in a folder name is not the extension", true, "", "ui.v2/icon", 2},
        {"fallback replaces a missing picture", false, "empty_for_crash.png", "gone.png", 5},
        {"fallback gets the .webp retry too", true, "spare.png", "gone.png", 6},
        {"fallback without the switch stays missing", false, "spare.png", "gone.png", 0},
        {"(null).tiff never falls back", true, "empty_for_crash.png", "(null).tiff", 0},
        {"empty fallback gives nothing", true, "", "gone.png", 0},
        {"missing fallback gives nothing", false, "absent.png", "gone.png", 0},
    };
    for (const auto& c : cases) {
        EngineConfig::setPictureReplaceWebp(c.webp);
        EngineConfig::setDefaultEmptyPic(c.fallback);
        engine::LogCapture quiet;
        Texture2D* texture = cache->addImage(c.request);
        if (c.expectedWidth == 0) {
            EXPECT_EQ(texture, nullptr) << c.what;
        } else {
            ASSERT_NE(texture, nullptr) << c.what;
            EXPECT_EQ(texture->getPixelsWide(), c.expectedWidth) << c.what;
        }
    }
    // With no point in the name, ".webp" is appended.
    asset("nothing.webp", 8, 8);
    EngineConfig::setPictureReplaceWebp(true);
    ASSERT_NE(cache->addImage("nothing"), nullptr);
    EXPECT_EQ(cache->addImage("nothing")->getPixelsWide(), 8);
}

TEST_F(TextureCacheTest, AsyncLoadsCallBackOnTheEngineThread) {
    asset("one.png", 1, 1);
    asset("two.png", 2, 2);
    asset("three.webp", 3, 3);
    sandbox.assets.write("broken.png", "not a picture");
    EngineConfig::setPictureReplaceWebp(true);
    EngineConfig::setDefaultEmptyPic("one.png");  // not used by background loads

    const auto engineThread = std::this_thread::get_id();
    struct Result {
        bool called = false;
        Texture2D* texture = nullptr;
        bool onEngineThread = false;
    };
    std::map<std::string, Result> results;
    const char* names[] = {"one.png", "two.png", "three.png", "missing.png", "broken.png"};
    engine::LogCapture quiet;
    for (const char* name : names) {
        // results and its entries are touched from the callback without a lock, which relies on
        // callbacks running on the engine thread.
        cache->addImageAsync(name, [&results, name, engineThread](Texture2D* texture) {
            Result& r = results[name];
            r.called = true;
            r.texture = texture;
            r.onEngineThread = std::this_thread::get_id() == engineThread;
        });
    }
    EXPECT_TRUE(results.empty());  // nothing is called back before a frame runs
    EXPECT_EQ(cache->getPendingAsyncCount(), 5);

    // Each callback adds its own name to the map, so five entries mean that all five loads have
    // reported, failures included.
    ASSERT_TRUE(stepUntil([&] { return results.size() == 5; }));
    for (const auto& kv : results) EXPECT_TRUE(kv.second.onEngineThread) << kv.first;
    ASSERT_NE(results["one.png"].texture, nullptr);
    EXPECT_EQ(results["two.png"].texture->getPixelsWide(), 2);
    ASSERT_NE(results["three.png"].texture, nullptr);
    EXPECT_EQ(results["three.png"].texture->getPixelsWide(), 3);  // the .webp retry
    EXPECT_EQ(results["missing.png"].texture, nullptr);           // no fallback in the background
    EXPECT_EQ(results["broken.png"].texture, nullptr);
    // The two failures are missing.png, with no file to read, and broken.png, whose content can't
    // be decoded.
    EXPECT_EQ(cache->getAsyncFailureCount(), 2);
    EXPECT_EQ(cache->getPendingAsyncCount(), 0);
    EXPECT_EQ(cache->getTextureForKey("two.png"), results["two.png"].texture);

    // A cached picture is handed over in a frame too, as the same texture.
    Texture2D* again = nullptr;
    bool called = false;
    cache->addImageAsync("two.png", [&](Texture2D* t) {
        called = true;
        again = t;
    });
    EXPECT_FALSE(called);
    ASSERT_TRUE(stepUntil([&] { return called; }));
    EXPECT_EQ(again, results["two.png"].texture);
}

TEST_F(TextureCacheTest, CallbackMayRemoveItsTexture) {
    asset("tmp.png", 2, 1);
    int width = 0;
    cache->addImageAsync("tmp.png", [&](Texture2D* t) {
        cache->removeTexture(t);
        // A failed load sets -1, so the wait below ends at once in that case too instead of
        // running out its 2000 frames.
        width = t ? t->getPixelsWide() : -1;  // still alive during the callback
    });
    ASSERT_TRUE(stepUntil([&] { return width != 0; }));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, DestroyingTheCacheWithLoadsPendingIsSafe) {
    for (int i = 0; i < 20; ++i) asset("p" + std::to_string(i) + ".png", 16, 16);
    int called = 0;
    for (int i = 0; i < 20; ++i)
        cache->addImageAsync("p" + std::to_string(i) + ".png", [&](Texture2D*) { ++called; });
    // Destroyed before any frame has run, so none of the 20 callbacks can have been delivered. The
    // frames after it would bring out a callback that outlived its cache, or a late result landing
    // in the new one.
    TextureCache::destroyInstance();
    cache = TextureCache::getInstance();
    for (int frame = 0; frame < 5; ++frame) Director::getInstance()->mainLoop(1.f / 60.f);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

}  // namespace
