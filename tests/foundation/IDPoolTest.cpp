/*
 * Checks a pool of active and deprecated IDs: stepping to the next ID, counted steps, random
 * replacements, and one choice per device kept in UserDefault. The pool reports bad input on
 * standard output, so the tests capture that text and compare it exactly. Tests of random choices
 * seed the engine's generator first.
 */
#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "engine/base/Random.h"
#include "foundation/IDPool.h"

using kolv::jar::IDPool;

namespace {
const char* const kKey = "idpool_test_choice";
const int kUnset = -99;

// Google Test allows one stdout capture at a time, so f must not start another.
std::string captureStdout(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}
}  // namespace

TEST(IDPool, NextActiveIDs) {
    IDPool pool(kKey, kUnset);
    pool.resetActiveIDs({3, 1, 2});
    EXPECT_EQ(pool.getNextActiveID(1), 2);
    EXPECT_EQ(pool.getNextActiveID(3), 1);
    int missing = 0;
    EXPECT_EQ(captureStdout([&] { missing = pool.getNextActiveID(7); }), "\n 未找到当前GroupID:7\n");
    EXPECT_EQ(missing, -1);

    // Order is that of the list 3, 1, 2, not of size: 2 stays at 2 because it is last, while 3,
    // the largest, moves on to 1.
    const std::pair<int, int> limited[] = {{1, 2}, {2, 2}, {3, 1}};
    for (const auto& [id, next] : limited) EXPECT_EQ(pool.getNextActiveIDLimitedToMax(id), next) << id;
    testing::internal::CaptureStdout();
    EXPECT_EQ(pool.getNextActiveIDLimitedToMax(8), -1);
    testing::internal::GetCapturedStdout();
}

TEST(IDPool, AdvanceCountersPerKey) {
    IDPool pool(kKey, kUnset);
    pool.resetActiveIDs({1, 2, 3});
    // With a threshold of 2 the first two calls give the ID after 1, and later ones give the limit
    // value 99. The second argument selects the counter, so 6 starts afresh below.
    const int expected[] = {2, 2, 99, 99, 99};
    for (int e : expected) EXPECT_EQ(pool.getNextActiveIDByThreshold8Limit(1, 5, 2, 99), e);
    EXPECT_EQ(pool.getNextActiveIDByThreshold8Limit(1, 6, 2, 99), 2);
    EXPECT_EQ(pool.getNextActiveIDByThreshold8Limit(3, 7, 0, 42), 42);
    EXPECT_EQ(pool.getNextActiveIDByThreshold8Limit(3, 7, 1, 42), 1);  // a threshold of 0 made no counter
}

TEST(IDPool, LegalityMessages) {
    struct Case {
        std::vector<int> active, deprecated;
        std::string printed;
    };
    // The overlap message goes by sizes: {1,2} and {2,5} hold 4 entries but only 3 different
    // values. A repeat within one list lowers that number too, so {1,1,2} prints both messages.
    const Case cases[] = {
        {{1, 2}, {2, 5}, "activeGroups集合与deprecatedGroups集合交叉"},
        {{1, 2}, {1, 2, 5}, ""},
        {{1, 1, 2}, {}, "activeGroups中有重复值activeGroups集合与deprecatedGroups集合交叉"},
        {{1}, {4, 4}, "deprecatedGroups中有重复值"},  // the union has the deprecated length
        {{1, 5}, {4, 4, 7}, "deprecatedGroups中有重复值activeGroups集合与deprecatedGroups集合交叉"},
        {{1, 2}, {3, 4}, ""},
    };
    for (const auto& c : cases) {
        IDPool pool(kKey, kUnset);
        EXPECT_EQ(captureStdout([&] { pool.set_active8deprecated_IDs(c.active, c.deprecated); }), c.printed);
    }
}

TEST(IDPool, RandomChoicesAvoidDeprecatedIDs) {
    engine::reseedRandom(7);
    IDPool pool(kKey, kUnset);
    pool.set_active8deprecated_IDs({10, 20, 30}, {5});
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(pool.getOneActiveIDByCheckDeprecated(5));
    EXPECT_EQ(seen, (std::set<int>{10, 20, 30}));
    // Only deprecated IDs are exchanged for a random active one. An ID in neither list, like 77,
    // comes back unchanged.
    EXPECT_EQ(pool.getOneActiveIDByCheckDeprecated(77), 77);
    EXPECT_EQ(pool.getOneActiveIDByCheckDeprecated(20), 20);

    IDPool single(kKey, kUnset);
    single.resetActiveIDs({4});
    engine::reseedRandom(7);
    const uint32_t firstDraw = engine::randomRaw();
    engine::reseedRandom(7);
    EXPECT_EQ(single.getOneActiveID(), 4);
    EXPECT_EQ(engine::randomRaw(), firstDraw);  // one active ID takes no draw
}

TEST(IDPool, OneChoicePerDevice) {
    // A choice left by an earlier run would be returned as it is, and isNew would be false.
    foundation_test::eraseKeys({kKey});
    IDPool pool(kKey, kUnset);
    pool.resetActiveIDs({11, 12, 13});
    int calls = 0;
    bool isNew = false;
    int id = pool.getOneAcitveIDFromUserDefault([&] { ++calls; }, &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(id >= 11 && id <= 13);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(kKey, kUnset), id);

    // Stands for a later start with other lists. The stored choice holds although it is now
    // deprecated and no longer active, and the callback is not run again.
    IDPool later(kKey, kUnset);
    later.set_active8deprecated_IDs({14}, {id});
    EXPECT_EQ(later.getOneAcitveIDFromUserDefault([&] { ++calls; }, &isNew), id);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(later.getOneAcitveIDFromUserDefault(nullptr, nullptr), id);
}
