/*
 * Checks the basic building blocks of the engine: random numbers, the variant Value, logging, the
 * Application object, reference counting and geometry. The tests are independent and use no
 * fixture, but several touch global state: the shared generator is reseeded, while the language,
 * the URL handler and the pool stack are put back at the end of their tests.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Application.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/base/Value.h"

using namespace engine;

TEST(RandomTest, SharedGeneratorIsTheStandardTwisterWithPortableRanges) {
    // 5489 is the standard default seed of MT19937, for which the C++ standard fixes the 10000th
    // output; the loop keeps only the last value.
    reseedRandom(5489);
    uint32_t x = 0;
    for (int i = 0; i < 10000; ++i) x = randomRaw();
    EXPECT_EQ(x, 4123659995u);  // the defined 10000th output of MT19937

    reseedRandom(42);
    std::vector<int> first;
    for (int i = 0; i < 12; ++i) first.push_back(random(23, 25));
    reseedRandom(42);
    std::vector<int> again;
    for (int i = 0; i < 12; ++i) again.push_back(random(23, 25));
    EXPECT_EQ(first, again);
    // Fixed by the generator and our own reduction, not by the standard library.
    EXPECT_EQ(first, (std::vector<int>{23, 25, 24, 24, 23, 25, 24, 25, 24, 25, 24, 24}));

    // Both bounds are inclusive, so three values are possible and about 1000 hits each are
    // expected. The limit of 850 leaves wide room, and the fixed seed above makes the outcome the
    // same on each run.
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 3000; ++i) {
        const int v = random(23, 25);
        ASSERT_GE(v, 23);
        ASSERT_LE(v, 25);
        ++seen[v - 23];
    }
    for (int s : seen) EXPECT_GT(s, 850);

    EXPECT_EQ(random(7, 7), 7);
    // Bounds in the wrong order are accepted and still give a value between them.
    const int swapped = random(10, 5);
    EXPECT_TRUE(swapped >= 5 && swapped <= 10);
    // This range has 2^32 values, one more than a 32-bit count can hold.
    random(INT_MIN, INT_MAX);  // full range: no overflow (checked under the sanitizer)
    for (int i = 0; i < 1000; ++i) {
        // The range is half open: 0 may occur, 1 may not.
        const float f = rand_0_1();
        ASSERT_GE(f, 0.f);
        ASSERT_LT(f, 1.f);
    }
}

TEST(ValueTest, ConversionsBetweenKinds) {
    struct Case {
        Value value;
        int asInt;
        double asDouble;
        bool asBool;
        std::string asString;
    };
    // Conversion to int cuts towards zero, so -2.9 becomes -2, and a value beyond the int range
    // gives 0. The text "42" must stay a string: taken as a bool it would read 1 and "true". The
    // float -2.9f keeps its rounding error as a double but prints short.
    const Case cases[] = {
        {Value(12), 12, 12.0, true, "12"},
        {Value(2.9), 2, 2.9, true, "2.9"},
        {Value(-2.9f), -2, -2.9000000953674316, true, "-2.9"},
        {Value("42"), 42, 42.0, true, "42"},
        {Value("0"), 0, 0.0, false, "0"},
        {Value(true), 1, 1.0, true, "true"},
        {Value(1e30), 0, 1e30, true, "1e+30"},  // out of int range
        {Value(), 0, 0.0, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.asInt(), c.asInt) << c.asString;
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble) << c.asString;
        EXPECT_EQ(c.value.asBool(), c.asBool) << c.asString;
        EXPECT_EQ(c.value.asString(), c.asString);
    }

    ValueMap map;
    map["list"] = Value(ValueVector{Value(1), Value("two")});
    map["n"] = Value(3);
    Value copy(map);
    Value moved(std::move(copy));
    // Moving out of a Value leaves it null, not merely empty.
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(moved.asValueMap().at("list").asValueVector().at(1).asString(), "two");
    EXPECT_EQ(moved, Value(map));
    // Asking for a kind that the value does not hold gives an empty container.
    EXPECT_TRUE(Value(5).asValueMap().empty());
    ValueMapIntKey byInt{{7, Value("seven")}};
    EXPECT_EQ(Value(byInt).asIntKeyMap().at(7).asString(), "seven");
}

TEST(LogTest, CaptureSeesBothLogsWithTagAndPriority) {
    LogCapture capture;
    // The plain log carries no tag or priority to check, only its formatted text; the second call
    // goes to the Android log with both.
    engine::log("g_gameType: %d ABTestGroup:%d", 31, 24);
    androidLog(ANDROID_LOG_ERROR, "main", "bind %s failed", "_button");
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].android);
    EXPECT_EQ(records[0].text, "g_gameType: 31 ABTestGroup:24");
    EXPECT_TRUE(records[1].android);
    EXPECT_EQ(records[1].priority, ANDROID_LOG_ERROR);
    EXPECT_EQ(records[1].tag, "main");
    EXPECT_EQ(records[1].text, "bind _button failed");
    EXPECT_TRUE(capture.contains("ABTestGroup"));
}

TEST(ApplicationTest, LanguageCodes) {
    struct TestApp : Application {
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
    } app;
    // Constructing the object is enough to make it the current instance.
    EXPECT_EQ(Application::getInstance(), &app);
    const struct {
        const char* system;
        const char* code;
        LanguageType type;
    } cases[] = {
        {"zh_CN", "zh", LanguageType::CHINESE},   {"en", "en", LanguageType::ENGLISH},
        {"nb_NO", "nb", LanguageType::NORWEGIAN}, {"tl", "tl", LanguageType::TAGALOG},
        {"xx", "xx", LanguageType::ENGLISH},
    };
    // The code is the part before the underscore, "zh" for "zh_CN". An unknown code such as "xx"
    // is still returned as it is, but its language falls back to English.
    for (const auto& c : cases) {
        Application::setCurrentLanguageCode(c.system);
        EXPECT_STREQ(app.getCurrentLanguageCode(), c.code);
        EXPECT_EQ(app.getCurrentLanguage(), c.type) << c.system;
    }
    // Pins the numeric value, which would shift if an enumerator were inserted before it.
    EXPECT_EQ(static_cast<int>(LanguageType::TAGALOG), 24);
    Application::setCurrentLanguageCode("en");

    std::string opened;
    Application::setOpenURLHandler([&](const std::string& url) {
        opened = url;
        // The handler's answer is passed through as the result of openURL(), so false is expected
        // there.
        return false;
    });
    EXPECT_FALSE(app.openURL("market://details"));
    EXPECT_EQ(opened, "market://details");
    // The handler refers to a local string and must not stay installed after this test.
    Application::setOpenURLHandler(nullptr);
}

TEST(RefTest, AutoreleasePoolReleasesOncePerAutorelease) {
    struct Probe : Ref {
        explicit Probe(bool* freed) : freed(freed) {}
        ~Probe() override { *freed = true; }
        // Points outside the object, since the test reads the flag after the object is gone.
        bool* freed;
    };
    bool freed = false;
    AutoreleasePool pool;
    // Makes this the current pool, so that autorelease() below registers the object here. It lives
    // on the stack and must be popped before the test returns.
    PoolManager::getInstance()->push(&pool);
    auto* p = new Probe(&freed);
    p->autorelease();
    // The count goes from 1 to 2; autorelease() only promised a later release. Clearing the pool
    // brings it back to 1 and the last release() to 0, which deletes the object.
    p->retain();
    EXPECT_TRUE(pool.contains(p));
    pool.clear();
    EXPECT_FALSE(freed);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->release();
    EXPECT_TRUE(freed);
    PoolManager::getInstance()->pop();
}

TEST(GeometryTest, RectsAndTransforms) {
    const Rect r(0, 0, 10, 20);
    EXPECT_TRUE(r.containsPoint(Vec2(10, 20)));  // edges are inside
    EXPECT_FALSE(r.containsPoint(Vec2(10.01f, 5)));
    // Rectangles that share only a corner count as intersecting.
    EXPECT_TRUE(r.intersectsRect(Rect(10, 20, 5, 5)));
    EXPECT_FALSE(r.intersectsRect(Rect(11, 0, 5, 5)));
    // In x the two cover -5 to 10, a width of 15; in y they cover 0 to 35.
    EXPECT_EQ(r.unionWithRect(Rect(-5, 5, 10, 30)), Rect(-5, 0, 15, 35));

    // Scaling differs by axis and is followed by a rotation and a shift, so an inverse that
    // mishandled any of these would miss the starting point.
    const AffineTransform t =
        AffineTransformRotate(AffineTransformScale(AffineTransformMakeIdentity(), 2, 3), 0.5f);
    const AffineTransform moved = AffineTransformConcat(t, AffineTransformMake(1, 0, 0, 1, 7, -4));
    const Vec2 p(3, 5);
    const Vec2 q =
        PointApplyAffineTransform(PointApplyAffineTransform(p, moved), AffineTransformInvert(moved));
    EXPECT_NEAR(q.x, p.x, 1e-4f);
    EXPECT_NEAR(q.y, p.y, 1e-4f);
    const Mat4 m(moved);
    const Vec2 viaMat = m.getInversed().transformPoint(m.transformPoint(p));
    EXPECT_NEAR(viaMat.x, p.x, 1e-4f);
    EXPECT_NEAR(viaMat.y, p.y, 1e-4f);
    // 0.5 * 255 = 127.5 is rounded up to 128, not cut to 127.
    EXPECT_EQ(Color4B(Color4F(1.f, 0.5f, 0.f, 1.f)), Color4B(255, 128, 0, 255));
}
