/*
 * Checks Sarn_UserDefault, which keeps one JSON document in memory and stores it as text under a
 * main key in UserDefault. Choosing the key loads the document; getters and setters then work on
 * the copy in memory, and flush writes it back when something has changed. The tests cover
 * scalars, lists and maps, including values of the wrong type. The last two cover number lists
 * packed as base-64 digits and the digit functions, which exist both as methods and as free
 * functions and must agree.
 */
#include <gtest/gtest.h>

#include <climits>

#include "TestSupport.h"
#include "foundation/DataFunctions.h"
#include "foundation/Sarn_UserDefault.h"

using foundation_test::eraseKeys;
using foundation_test::stored;
using json11::Json;

namespace {

const char* const kKey = "sarn_test_doc";

engine::UserDefault* store() {
    return engine::UserDefault::getInstance();
}

class SarnStore : public ::testing::Test {
protected:
    // Besides the test's own keys this clears "dat", the key a new store starts with and writes to
    // during set-up.
    void SetUp() override { eraseKeys({kKey, "dat", "sarn_other"}); }

    // A store bound to kKey holding `document`.
    static Sarn_UserDefault withDocument(const std::string& document) {
        store()->setStringForKey(kKey, document);
        Sarn_UserDefault s;
        s.setMainDataKey(kKey, false);
        return s;
    }
};

}  // namespace

TEST_F(SarnStore, SettingUpWritesTheEmptyDocumentUnderDat) {
    store()->setStringForKey(kKey, R"({"n":3})");
    Sarn_UserDefault s;
    EXPECT_EQ(s.getMainDataKey(), "dat");
    EXPECT_TRUE(s.isFresh());
    s.setMainDataKey(kKey, false);
    EXPECT_EQ(stored("dat"), "{}");
    // A document was found under the new key, so the store no longer counts as fresh. Further
    // down, "sarn_other" holds nothing and makes it fresh again.
    EXPECT_FALSE(s.isFresh());
    EXPECT_EQ(s.getIntegerForKey("n", 0), 3);

    // The same key again does not reload.
    store()->setStringForKey(kKey, R"({"n":4})");
    s.setMainDataKey(kKey, false);
    EXPECT_EQ(s.getIntegerForKey("n", 0), 3);

    // A new key flushes pending changes under the old one first.
    s.setIntegerForKey("n", 8);
    s.setMainDataKey("sarn_other", false);
    EXPECT_EQ(stored(kKey), R"({"n":8})");
    EXPECT_TRUE(s.isFresh());
    EXPECT_EQ(s.getIntegerForKey("n", 0), 8);  // the document is kept when nothing is stored
}

TEST_F(SarnStore, ScalarGettersAndSetters) {
    Sarn_UserDefault s = withDocument(R"({"b1":1,"b2":true,"i":2.9,"neg":-2.9,"f":0.5,"s":"t","n":null})");
    EXPECT_TRUE(s.getBoolForKey("b1", true));  // a number is not a bool
    EXPECT_FALSE(s.getBoolForKey("b1", false));
    EXPECT_TRUE(s.getBoolForKey("b2", false));
    // Numbers with a fraction are cut towards zero, so 2.9 gives 2 and -2.9 gives -2, not -3.
    EXPECT_EQ(s.getIntegerForKey("i", 0), 2);
    EXPECT_EQ(s.getIntegerForKey("neg", 0), -2);
    EXPECT_EQ(s.getIntegerForKey("s", 7), 7);
    EXPECT_FLOAT_EQ(s.getFloatForKey("f", 0.f), 0.5f);
    EXPECT_DOUBLE_EQ(s.getDoubleForKey("i", 0.0), 2.9);
    EXPECT_EQ(s.getStringForKey("s", "d"), "t");
    EXPECT_EQ(s.getStringForKey("i", "d"), "d");
    // A null value is treated like a missing key or a wrong type: the caller's default is
    // returned.
    EXPECT_EQ(s.getIntegerForKey("n", 4), 4);
    EXPECT_EQ(s.getIntegerForKey("missing", 5), 5);

    // Reads alone never write.
    s.flush();
    // The text must be untouched. A rewrite would show, because the getters have by now added
    // "missing" in memory and -2.9 would be printed with more digits.
    EXPECT_EQ(stored(kKey), R"({"b1":1,"b2":true,"i":2.9,"neg":-2.9,"f":0.5,"s":"t","n":null})");

    // The next write carries keys that getters inserted, as null.
    s.setBoolForKey("b1", false);
    s.setIntegerForKey("i", -7);
    s.setFloatForKey("f", 1.25f);
    s.setDoubleForKey("d", 0.1);
    s.setStringForKey("s", "u");
    s.flush();
    // Names come out sorted, and doubles are printed with 17 significant digits, enough to read
    // the same value back: 0.1 becomes 0.10000000000000001. 1.25 is exact in binary and stays
    // short.
    EXPECT_EQ(
        stored(kKey),
        R"({"b1":false,"b2":true,"d":0.10000000000000001,"f":1.25,"i":-7,"missing":null,"n":null,"neg":-2.8999999999999999,"s":"u"})");
}

TEST_F(SarnStore, ListsAndMaps) {
    Sarn_UserDefault s = withDocument("{}");
    std::vector<int> ints{3, -1, 7};
    s.setIntArrayForKey("ints", ints);
    std::vector<std::string> texts{"a", ""};
    s.setStringArrayForKey("texts", texts);
    std::vector<engine::Vec2> points{{1.5f, -2.5f}, {3.f, 4.f}};
    // Points are stored as one flat list of x and y. With false the fractions are kept; with true
    // they are cut, so (1.5, -2.5) is written as 1, -2.
    s.setVec2ListForKey("pf", points, false);
    s.setVec2ListForKey("pi", points, true);
    std::vector<std::vector<int>> rows{{1, 2}, {}, {3}};
    s.setMultIntArrayForKey("rows", rows);
    std::map<std::string, Json> map{{"k", Json("v")}, {"n", Json(1)}};
    s.setMapForKey("map", map);
    std::map<int, int> intMap{{2, 7}, {10, 1}};
    // JSON names are text, so the int keys are written as strings and sorted as such, "10" before
    // "2".
    s.setMap_IntIntForKey("im", intMap);
    s.flush();
    EXPECT_EQ(
        stored(kKey),
        R"({"im":{"10":1,"2":7},"ints":[3,-1,7],"map":{"k":"v","n":1},"pf":[1.5,-2.5,3,4],"pi":[1,-2,3,4],)"
        R"("rows":[[1,2],[],[3]],"texts":["a",""]})");

    // The list starts with ten old values to show that this getter replaces the content rather
    // than adding to it.
    std::vector<int> gotInts(10, 9);
    s.getIntArrayForKey("ints", gotInts);
    EXPECT_EQ(gotInts, ints);
    EXPECT_EQ(s.getIntArrayForKey("ints"), ints);
    EXPECT_EQ(s.getStringArrayForKey("texts"), texts);
    std::vector<engine::Vec2> gotPoints{{9, 9}};
    s.getVec2ListForKey("pi", gotPoints);
    // Points are appended instead: the one already there plus two that were read make three.
    ASSERT_EQ(gotPoints.size(), 3u);
    EXPECT_EQ(gotPoints[1], engine::Vec2(1, -2));
    std::vector<std::vector<int>> gotRows;
    s.getMultIntArrayForKey("rows", gotRows);
    EXPECT_EQ(gotRows, rows);
    // "old" must be gone after the read, so this getter replaces the whole map.
    std::map<std::string, Json> gotMap{{"old", Json(0)}};
    s.getMapForKey("map", gotMap);
    EXPECT_EQ(gotMap, map);
    std::map<int, int> gotIntMap{{5, 5}, {2, 0}};
    s.getMap_IntIntForKey("im", gotIntMap);
    // The int map is merged: 5 keeps its value, 2 changes from 0 to 7, and 10 is added.
    EXPECT_EQ(gotIntMap, (std::map<int, int>{{2, 7}, {5, 5}, {10, 1}}));
}

TEST_F(SarnStore, ContainersOfTheWrongShapeStayAsTheyWere) {
    Sarn_UserDefault s = withDocument(
        R"({"num":4,"mixed":[1,"x",2.5,null],"odd":[1,2,3,4,5],"pts":[1,"a"],"rows":[[1,"b"],7],"obj":{"3x":"q","y":2}})");
    std::vector<int> list{1, 2};
    // A number where a list is expected leaves the caller's list as it was, while the form that
    // returns a list gives an empty one.
    s.getIntArrayForKey("num", list);
    EXPECT_EQ(list, (std::vector<int>{1, 2}));
    EXPECT_TRUE(s.getIntArrayForKey("num").empty());
    s.getIntArrayForKey("mixed", list);
    // An entry of the wrong type keeps its place as 0, so positions still match the document, and
    // 2.5 is cut to 2. The text getter does the same with empty strings.
    EXPECT_EQ(list, (std::vector<int>{1, 0, 2, 0}));
    EXPECT_EQ(s.getStringArrayForKey("mixed"), (std::vector<std::string>{"", "x", "", ""}));

    std::vector<engine::Vec2> points{{7, 7}};
    // Five numbers do not form whole pairs, so nothing is read. "pts" has an even count and yields
    // one point, with its text entry taken as 0.
    s.getVec2ListForKey("odd", points);
    EXPECT_EQ(points.size(), 1u);
    s.getVec2ListForKey("pts", points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1], engine::Vec2(1, 0));

    std::vector<std::vector<int>> rows{{9}};
    s.getMultIntArrayForKey("rows", rows);
    // Rows are appended after the existing {9}; the text inside a row becomes 0, and the 7, which
    // is no list, becomes an empty row.
    EXPECT_EQ(rows, (std::vector<std::vector<int>>{{9}, {1, 0}, {}}));
    s.getMultIntArrayForKey("num", rows);
    EXPECT_EQ(rows.size(), 3u);

    std::map<std::string, Json> map{{"keep", Json(true)}};
    s.getMapForKey("num", map);
    EXPECT_EQ(map.size(), 1u);
    std::map<int, int> intMap;
    s.getMap_IntIntForKey("obj", intMap);
    // The name "3x" is read as 3 and "y" as 0, while the text value "q" becomes 0.
    EXPECT_EQ(intMap, (std::map<int, int>{{0, 2}, {3, 0}}));
}

TEST_F(SarnStore, DigitGroupLists) {
    Sarn_UserDefault s = withDocument(R"({"seven":"0000000","six":"00A00z","num":5})");
    struct Case {
        const char* key;
        int width;
        std::vector<int> appended;
    };
    // The text is cut into groups of the given width. "00A00z" gives 10 and 61 at width 3; at
    // width 2 the middle group "A0" is 10 * 64 = 640. Seven digits do not divide by 3, so nothing
    // is appended, and the same goes for a width of 0 or less and for a value that is not text.
    const Case cases[] = {{"seven", 3, {}}, {"six", 3, {10, 61}}, {"six", 2, {0, 640, 61}},
                          {"six", 0, {}},   {"num", 1, {}},       {"six", -1, {}}};
    for (const auto& c : cases) {
        std::vector<int> list{-5};
        s.getInt64ListForKey(c.key, list, c.width);
        std::vector<int> expected{-5};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(list, expected) << c.key << " width " << c.width;
    }

    std::vector<int> values{0, 63, 4095, 262143, 1234567};
    s.setInt64ListForKey("g", values, 4);
    // Four digits per value, padded with "0": 63 is "000_" and 4095 is "00__". 1234567 splits into
    // 4, 45, 26 and 7, which is "4jQ7".
    EXPECT_EQ(s.getStringForKey("g", ""), "0000000_00__0___4jQ7");
    std::vector<int> back;
    s.getInt64ListForKey("g", back, 4);
    EXPECT_EQ(back, values);
}

TEST_F(SarnStore, DigitFunctions) {
    Sarn_UserDefault s;
    // The position of a character is its digit value, so "-" is 62 and "_" is 63.
    const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";
    for (int n = 0; n < 64; ++n) {
        EXPECT_EQ(s.to64Char(n), alphabet[n]);
        EXPECT_EQ(to64Char(n), alphabet[n]);
        EXPECT_EQ(s.to64Int(alphabet[n]), n);
        EXPECT_EQ(to64Int(alphabet[n]), n);
    }
    // "+" and "/" are also read as 62 and 63, though they are not written for those values. The
    // other two characters tested count as 0.
    const std::pair<char, int> extra[] = {{'+', 62}, {'/', 63}, {'=', 0}, {' ', 0}};
    for (const auto& [c, v] : extra) {
        EXPECT_EQ(s.to64Int(c), v);
        EXPECT_EQ(to64Int(c), v);
    }

    struct Case {
        int value, width;
        std::string text;
    };
    // The first digit takes whatever is left of the value and is not reduced: 64 at width 1 leaves
    // 64, shown as ".", and 262144 at width 3 does the same. Negative digits show as ",", so -65
    // splits into -1 and -1. INT_MAX fills six digits, "1_____", and at width 8 the extra places
    // must become "0".
    const Case cases[] = {{4095, 2, "__"},          {64, 1, "."},      {0, 3, "000"},
                          {10, 3, "00A"},           {64, 2, "10"},     {-1, 2, "0,"},
                          {-65, 2, ",,"},           {5, 0, ""},        {INT_MAX, 6, "1_____"},
                          {INT_MAX, 8, "001_____"}, {262144, 3, ".00"}};
    for (const auto& c : cases) {
        // Digits out of range print a message, so the output is captured and dropped to keep the
        // test log readable.
        testing::internal::CaptureStdout();
        EXPECT_EQ(s.to64Str(c.value, c.width), c.text) << c.value << "/" << c.width;
        EXPECT_EQ(to64Str(c.value, c.width), c.text) << c.value << "/" << c.width;
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(s.to64Int(std::string("10")), 64);
    EXPECT_EQ(to64Int(std::string("")), 0);
    EXPECT_EQ(to64Int(std::string("1_____")), INT_MAX);

    testing::internal::CaptureStdout();
    EXPECT_EQ(to64Char(64), '.');
    EXPECT_EQ(s.to64Char(-1), ',');
    std::string out = testing::internal::GetCapturedStdout();
    // Both forms print the same message with the rejected number and no line break, which is why
    // the two texts follow each other directly.
    EXPECT_EQ(out,
              std::string("============error======{num = 64}====") + "============error======{num = -1}====");
}
