/*
 * Checks free helper functions, mostly with tables of inputs and expected results: number, time
 * and string texts, hex digits, random draws, colours, packed texts and file copies. The tests of
 * random helpers seed a generator, draw from it directly, seed it again with the same value and
 * expect the helper to follow the same sequence. The helper happen follows the C library's rand(),
 * the weighted draws follow the engine's generator, and each needs its own seeding call. Stored
 * A/B values outlast a run, so their keys are erased before use.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "foundation/DataFunctions.h"

TEST(DataFunctions, NumberTexts) {
    // Lengths that are a multiple of three are the delicate ones: 100000 must not begin with a
    // comma, and -999999 must not get one right after the sign.
    const std::pair<int, const char*> dotted[] = {
        {0, "0"},
        {-5, "-5"},
        {999, "999"},
        {1000, "1,000"},
        {-1000, "-1,000"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {-999999, "-999,999"},
        {INT_MAX, "2,147,483,647"},
    };
    for (const auto& [n, text] : dotted) EXPECT_EQ(number2dotstring(n), text) << n;
    EXPECT_EQ(to_string_int(-1), "-1");
    EXPECT_EQ(to_string_int(42), "42");
}

TEST(DataFunctions, TrimAndCase) {
    EXPECT_EQ(trim("  a b  "), "a b");
    EXPECT_EQ(lTrim("  a b  "), "a b  ");
    EXPECT_EQ(rTrim("  a b  "), "  a b");
    EXPECT_EQ(trim("    "), "");
    // Only spaces are trimmed; tabs and line ends stay.
    EXPECT_EQ(trim("\ta\n"), "\ta\n");
    // The two bytes in the middle are one UTF-8 letter outside ASCII. Case changes must leave them
    // as they are, or the text would no longer be valid UTF-8.
    std::string s = "Ab\xC3\xA9z";
    toUpper(s);
    EXPECT_EQ(s, "AB\xC3\xA9Z");
    toLower(s);
    EXPECT_EQ(s, "ab\xC3\xA9z");
}

TEST(DataFunctions, SplitPrefixReplaceAndPath) {
    using V = std::vector<std::string>;
    // Empty pieces are kept at the start and in the middle, but a separator at the very end adds
    // none. So "," gives one empty piece and "" gives no piece at all.
    EXPECT_EQ(strSplit("a,,b,", ','), (V{"a", "", "b"}));
    EXPECT_EQ(strSplit(",", ','), (V{""}));
    EXPECT_EQ(strSplit("", ','), V{});
    EXPECT_EQ(strSplit(",a", ','), (V{"", "a"}));

    EXPECT_TRUE(startsWith("abc", ""));
    EXPECT_TRUE(startsWith("abc", "ab"));
    EXPECT_FALSE(startsWith("ab", "abc"));
    EXPECT_FALSE(startsWith("abc", "b"));

    struct Case {
        std::string text, from, to, expected;
    };
    // Replaced text is not searched again: "aaa" with a to ba gives bababa, where a rescan would
    // find the new a for ever. An empty search text changes nothing.
    const Case cases[] = {
        {"aaa", "a", "ba", "bababa"},       {"a.b.c", ".", "", "abc"}, {"xyz", "q", "r", "xyz"},
        {"abab", "ab", "abab", "abababab"}, {"keep", "", "x", "keep"},
    };
    // Copies each case, because the function edits its argument in place and returns a reference
    // to that same string.
    for (auto c : cases) {
        std::string& result = string_replace_all(c.text, c.from, c.to);
        EXPECT_EQ(&result, &c.text);
        EXPECT_EQ(c.text, c.expected);
    }

    EXPECT_EQ(lastPathComponent("a/b/c.png"), "c.png");
    EXPECT_EQ(lastPathComponent("c.png"), "c.png");
    EXPECT_EQ(lastPathComponent("a/b/"), "");
}

TEST(DataFunctions, IntervalTexts) {
    struct Case {
        int seconds, type;
        const char* text;
    };
    // 3725 s is 1 h 2 min 5 s, or 62 min 5 s. Type 3 splits off the hours, type 2 lets the minutes
    // run past 59, and type 1 does the same behind a fixed 00.
    const Case cases[] = {{3725, 3, "01:02:05"}, {3725, 2, "62:05"}, {3725, 1, "00:62:05"},
                          {0, 3, "00:00:00"},    {59, 2, "00:59"},   {86399, 3, "23:59:59"}};
    for (const auto& c : cases) EXPECT_EQ(convertTimeIntervalToString(c.seconds, c.type), c.text);
}

TEST(DataFunctions, TimeStamps) {
    // Despite the name the result is not in seconds: a current time in seconds would be far below
    // this bound of 1.6e12.
    int64_t ms = getuSecond();
    EXPECT_GT(ms, int64_t(1600000000) * 1000);
    auto now = getCurrentDateTime();
    ASSERT_EQ(now.size(), 6u);
    // The year is given in full and months count from 1, unlike the fields of struct tm.
    EXPECT_GE(now[0], 2024);
    EXPECT_GE(now[1], 1);
    EXPECT_LE(now[1], 12);
}

TEST(DataFunctions, HappenFollowsRandModulo) {
    // With a fixed seed the draw is rand() % 10^digits < n.
    struct Case {
        int n, digits;
    };
    const Case cases[] = {{50, 2}, {5, 3}, {0, 2}, {100, 2}, {1, 1}};
    for (const auto& c : cases) {
        int modulus = 1;
        for (int i = 0; i < c.digits; ++i) modulus *= 10;
        srand(1234);
        std::vector<bool> expected;
        for (int i = 0; i < 200; ++i) expected.push_back(rand() % modulus < c.n);
        // The same seed replays the sequence, so each call of happen has to use exactly one
        // rand(). One draw more or less would shift all later results.
        srand(1234);
        int hits = 0;
        for (int i = 0; i < 200; ++i) {
            bool h = happen(c.n, c.digits);
            ASSERT_EQ(h, expected[i]) << c.n << "/" << c.digits << " draw " << i;
            hits += h;
        }
        if (c.n == 0) {
            EXPECT_EQ(hits, 0);
        }
        // A remainder of 100 is at most 99, so n = 100 with two digits hits on each draw.
        if (c.n >= modulus) {
            EXPECT_EQ(hits, 200);
        }
    }
}

TEST(DataFunctions, HexDigits) {
    const char* upper = "0123456789ABCDEF";
    for (int v = 0; v < 16; ++v) EXPECT_EQ(ToHexT(static_cast<unsigned char>(v)), upper[v]);
    // Letters count on past F up to Z = 35 in either case, and other characters give 0. The cast
    // below keeps 0xff from arriving as a negative value.
    const std::pair<char, int> digits[] = {{'0', 0},  {'9', 9},  {'A', 10}, {'F', 15}, {'Z', 35},
                                           {'a', 10}, {'z', 35}, {'%', 0},  {' ', 0},  {'\xff', 0}};
    for (const auto& [c, v] : digits) EXPECT_EQ(FromHexT(static_cast<unsigned char>(c)), v) << c;
}

#include <map>
#include <set>

#include "TestSupport.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"

TEST(DataFunctions, WeightedDraws) {
    engine::reseedRandom(11);
    EXPECT_EQ(randomByRate({}, {1, 2}), 0);
    std::map<int, int> counts;
    // A rate of 0 is never drawn. The other two expect about 1500 hits each, and with a standard
    // deviation near 27 the bound of 1300 leaves ample room.
    for (int i = 0; i < 3000; ++i) ++counts[randomByRate({0, 5, 5}, {7, 8, 9})];
    EXPECT_EQ(counts.count(7), 0u);
    EXPECT_GT(counts[8], 1300);
    EXPECT_GT(counts[9], 1300);
    // Here r lies in 1..3. The first running sum is 0 and cannot reach it, the second is 3 and
    // does so each time.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(randomByRate({0, 3, 0}, {1, 2, 3}), 2);

    // The draw r in 1..total picks the first running sum reaching it.
    engine::reseedRandom(5);
    const int r = engine::random(1, 10);
    engine::reseedRandom(5);
    EXPECT_EQ(randomByRate({4, 6}, {100, 200}), r <= 4 ? 100 : 200);

    // The numbers act as running upper bounds, not as separate weights: 1..3, 4..7 and 8..10 of a
    // range of 10. Added up as weights, the third item would start beyond 10 and never be seen.
    const std::vector<std::pair<std::vector<int>, int>> items = {{{1}, 3}, {{2, 2}, 7}, {{3}, 10}};
    std::set<std::vector<int>> seen;
    for (int i = 0; i < 200; ++i) seen.insert(getRandomWeightItem(items, 10));
    EXPECT_EQ(seen, (std::set<std::vector<int>>{{1}, {2, 2}, {3}}));
    // A draw from 100 can lie above the only bound, 3, so an empty result is accepted as well as
    // the item.
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(getRandomWeightItem({{{1}, 3}}, 100).size() <= 1);
    EXPECT_TRUE(getRandomWeightItem({}, 5).empty());
}

TEST(DataFunctions, AbTestValuesPersist) {
    foundation_test::eraseKeys({"ab_rate", "ab_uniform"});
    auto* store = engine::UserDefault::getInstance();
    int drawn = setAbTestGroupRate("ab_rate", {0, 1}, {4, 6}, 3);
    EXPECT_EQ(drawn, 6);
    EXPECT_EQ(store->getIntegerForKey("ab_rate", 0), 6);
    // With the rates swapped a new draw would have to give 4. The stored 6 wins.
    EXPECT_EQ(setAbTestGroupRate("ab_rate", {1, 0}, {4, 6}, 3), 6);

    for (int i = 0; i < 20; ++i) {
        foundation_test::eraseKeys({"ab_uniform"});
        int v = setAbTestGroup("ab_uniform", 3, 2, 20);
        // A fresh draw is the last argument plus 1 to 3. The repeat with 100 would give at least
        // 101 if it drew again.
        EXPECT_TRUE(v >= 21 && v <= 23) << v;
        EXPECT_EQ(setAbTestGroup("ab_uniform", 3, 2, 100), v);
    }
    setAbTestValue("ab_uniform", 0, 2);
    int redrawn = setAbTestGroup("ab_uniform", 1, 2, 40);
    EXPECT_EQ(redrawn, 41);  // a stored 0 counts as not drawn
}

TEST(DataFunctions, Colours) {
    engine::Color3B c = hex2c3b(0x12AB9F);
    EXPECT_EQ(c, engine::Color3B(0x12, 0xAB, 0x9F));
    EXPECT_EQ(hex2c3b(0xFFFFFF), engine::Color3B(255, 255, 255));

    engine::Sprite* sprite = engine::Sprite::create();
    ASSERT_NE(sprite, nullptr);
    spSetColor4b(sprite, engine::Color4B(1, 2, 3, 128));
    EXPECT_EQ(sprite->getColor(), engine::Color3B(1, 2, 3));
    EXPECT_EQ(sprite->getOpacity(), 128);
    // A null sprite has to be accepted without effect; the check is that the call returns.
    spSetColor4b(nullptr, engine::Color4B(1, 2, 3, 4));
}

TEST(DataFunctions, PackedTexts) {
    const std::string texts[] = {"", "a", "hello hello hello hello", std::string(5000, 'z') + "\xC3\xA9",
                                 "{\"k\":[1,2,3]}"};
    // The empty text also packs to something non-empty and comes back as "". Line breaks are ruled
    // out in the packed form, even for long input.
    for (const auto& t : texts) {
        std::string packed = zipContentBase64(t);
        EXPECT_FALSE(packed.empty());
        EXPECT_EQ(packed.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(unzipBase64Content(packed), t);
        EXPECT_TRUE(zipUnzipCheck(t));
    }
    // Known vector: zlib's compress() of "a" at the default level.
    EXPECT_EQ(zipContentBase64("a"), "eJxLBAAAYgBi");
    // Only the text up to the first zero byte is packed.
    EXPECT_EQ(unzipBase64Content(zipContentBase64(std::string("ab\0cd", 5))), "ab");
    // The check compares the unpacked "ab" with all five bytes, so a text with a zero byte inside
    // is reported as not surviving the trip.
    EXPECT_FALSE(zipUnzipCheck(std::string("ab\0cd", 5)));
    // Gzip framing is read too.
    EXPECT_EQ(unzipBase64Content("H4sIAAAAAAAAA0tMSgYAwkEkNQMAAAA="), "abc");
    // The last one has the same beginning as the packed "a" above but breaks off early. Failure
    // gives "", which a caller cannot tell from a packed empty text.
    for (const char* bad : {"not base64!", "YWJj", "", "eJxLBA=="})
        EXPECT_EQ(unzipBase64Content(bad), "") << bad;
}

TEST(DataFunctions, CopyFile) {
    const std::string dest = foundation_test::writableDir() + "copied.bin";
    ASSERT_TRUE(copy_file("copy_source.bin", dest.c_str()));
    // The 17 bytes include a zero byte, a CR LF pair and a byte above 127, so a copy made as text
    // or as a C string would differ.
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(dest),
              std::string("bin\0ary\r\ncontent\377", 17));
    EXPECT_FALSE(copy_file("no_such_source.bin", (foundation_test::writableDir() + "x.bin").c_str()));
    // Missing target directories are not created; the copy fails instead.
    EXPECT_FALSE(
        copy_file("copy_source.bin", (foundation_test::writableDir() + "no/such/dir/x.bin").c_str()));
}
