/*
 * Checks lookup and editing of values inside json11 documents by a path, reading and writing such
 * documents as files, and a few string helpers. A path step written "_N_" picks array element N,
 * other steps pick an object member. findJsonPair follows the path, while modifyMapPair changes
 * the entry `key` in the container at its end, in place on the root. Results are mostly compared
 * as dumped text, in which object keys come out sorted.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/platform/FileUtils.h"
#include "foundation/KolvJson.h"

using json11::Json;
using namespace kolv::json;

namespace {
Json parse(const std::string& text) {
    std::string err;
    Json v = Json::parse(text, err);
    EXPECT_TRUE(err.empty()) << text;
    return v;
}
}  // namespace

TEST(KolvJson, FindJsonPair) {
    const Json doc = parse(R"({"a":[10,20,30],"b":{"c":{"d":"x"}},"e":[[1,2],[3]],"_1_":"member"})");
    struct Case {
        KeyPath path;
        std::string expected;  // dump of the result
    };
    // An empty path gives the whole document. {"e", "_0_", "_1_"} goes from [[1,2],[3]] to [1,2]
    // to 2. A step that can't be followed gives null instead of throwing, even with an index too
    // large for an integer type.
    const Case cases[] = {
        {{}, doc.dump()},
        {{"a", "_1_"}, "20"},
        {{"a", "_0_"}, "10"},
        {{"b", "c", "d"}, "\"x\""},
        {{"e", "_0_", "_1_"}, "2"},
        {{"_1_"}, "null"},     // an index step on an object finds nothing
        {{"a", "1"}, "null"},  // "1" is a member step, and an array has no members
        {{"a", "_1"}, "null"},
        {{"a", "_3_"}, "null"},  // outside the array
        {{"a", "_99999999999999999999999_"}, "null"},
        {{"b", "missing"}, "null"},
        {{"b", "c", "d", "deeper"}, "null"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& s : c.path) joined += "/" + s;
        EXPECT_EQ(findJsonPair(doc, c.path).dump(), c.expected) << joined;
    }
    EXPECT_TRUE(findJsonPair(Json(), {}).is_null());
    EXPECT_TRUE(findJsonPair(Json(), {"a"}).is_null());
}

TEST(KolvJson, CompareJsonPair) {
    const Json a = parse(R"({"x":{"y":1},"z":[1]})");
    const Json b = parse(R"({"x":{"y":1},"z":[1.5]})");
    EXPECT_TRUE(compareJsonPair(a, b, {"x"}));
    EXPECT_FALSE(compareJsonPair(a, b, {"z"}));
    EXPECT_FALSE(compareJsonPair(a, b, {}));
    // Both lookups come back null, and two nulls count as equal, so a path absent on both sides
    // compares true.
    EXPECT_TRUE(compareJsonPair(a, b, {"nowhere"}));
}

TEST(KolvJson, EditsAtAPath) {
    struct Case {
        const char* name;
        std::string doc;
        KeyPath path;
        std::string key;
        Json value;
        // Decides only whether an existing object member is replaced. The cases that replace an
        // array element or delete a member pass false and still take effect.
        bool overwrite;
        std::string expected;
    };
    const Json del(kDeleteValue);
    // In an array a negative key appends a value, or empties the array on a delete. Other keys are
    // read as an index with or without underscores, so "_2_" and " 1" both work. An index past the
    // end changes nothing: "_2_" on [1,2] does not append. A root that isn't an object is replaced
    // by a new one, but further down no containers are created: a path that stops at a number, an
    // absent member or an outside index leaves the document as it was.
    const Case cases[] = {
        {"append to array",
         R"({"m":{"arr":[10,20]}})",
         {"m", "arr"},
         "-1",
         Json(40),
         true,
         R"({"m":{"arr":[10,20,40]}})"},
        {"delete element 0",
         R"({"m":{"arr":[10,20,40]}})",
         {"m", "arr"},
         "_0_",
         del,
         true,
         R"({"m":{"arr":[20,40]}})"},
        {"negative key empties",
         R"({"m":{"arr":[20,40]}})",
         {"m", "arr"},
         "-1",
         del,
         true,
         R"({"m":{"arr":[]}})"},
        {"replace element", R"({"arr":[1,2,3]})", {"arr"}, "_2_", Json("z"), false, R"({"arr":[1,2,"z"]})"},
        {"key without underscores", R"({"arr":[1,2,3]})", {"arr"}, " 1", Json(9), true, R"({"arr":[1,9,3]})"},
        {"element past the end", R"({"arr":[1,2]})", {"arr"}, "_2_", Json(9), true, R"({"arr":[1,2]})"},
        {"delete past the end", R"({"arr":[1,2]})", {"arr"}, "7", del, true, R"({"arr":[1,2]})"},
        {"keep existing member", R"({"o":{"k":1}})", {"o"}, "k", Json(2), false, R"({"o":{"k":1}})"},
        {"overwrite member", R"({"o":{"k":1}})", {"o"}, "k", Json(2), true, R"({"o":{"k":2}})"},
        {"add member", R"({"o":{"k":1}})", {"o"}, "n", Json(true), false, R"({"o":{"k":1,"n":true}})"},
        {"delete member at root", R"({"a":1,"b":2,"c":3})", {}, "b", del, false, R"({"a":1,"c":3})"},
        {"store at root", R"({"a":1})", {}, "a", Json(5), true, R"({"a":5})"},
        {"keep at root", R"({"a":1})", {}, "a", Json(5), false, R"({"a":1})"},
        {"root not an object", R"([1,2])", {}, "a", Json(5), true, R"({"a":5})"},
        {"path ends at a number", R"({"n":{"v":4}})", {"n", "v"}, "k", Json(1), true, R"({"n":{"v":4}})"},
        {"through array elements",
         R"({"rows":[{"id":1},{"id":2}]})",
         {"rows", "_1_"},
         "id",
         Json(7),
         true,
         R"({"rows":[{"id":1},{"id":7}]})"},
        {"nested arrays",
         R"({"g":[[1,2],[3,4]]})",
         {"g", "_0_"},
         "_1_",
         Json(0),
         true,
         R"({"g":[[1,0],[3,4]]})"},
        {"missing member on the path",
         R"({"a":{"b":1}})",
         {"a", "x"},
         "k",
         Json(1),
         true,
         R"({"a":{"b":1}})"},
        {"index outside on the path",
         R"({"a":[{"b":1}]})",
         {"a", "_1_"},
         "b",
         Json(2),
         true,
         R"({"a":[{"b":1}]})"},
        {"index step at the root", R"({"a":1})", {"_0_"}, "b", Json(2), true, R"({"a":1})"},
    };
    for (const auto& c : cases) {
        Json root = parse(c.doc);
        modifyMapPair(root, c.path, c.key, c.value, c.overwrite);
        EXPECT_EQ(root.dump(), c.expected) << c.name;
    }
}

TEST(KolvJson, AppendAndDeleteWrappers) {
    Json root = parse(R"({"list":[10,20]})");
    appendMapPair(root, {"list"}, "-1", Json(40));
    EXPECT_EQ(root.dump(), R"({"list":[10,20,40]})");
    deleteJsonPair(root, {"list"}, "_0_");
    EXPECT_EQ(root.dump(), R"({"list":[20,40]})");
    appendMapPair(root, {}, "x", Json("y"));
    // The wrapper overwrites: this second store under "x" replaces "y" with "z".
    appendMapPair(root, {}, "x", Json("z"));
    EXPECT_EQ(root.dump(), R"({"list":[20,40],"x":"z"})");
    deleteJsonPair(root, {}, "list");
    EXPECT_EQ(root.dump(), R"({"x":"z"})");
    deleteJsonPair(root, {}, "absent");
    EXPECT_EQ(root.dump(), R"({"x":"z"})");
}

TEST(KolvJson, FilesRoundTrip) {
    const std::string path = foundation_test::writableDir() + "kolv_json_test.json";
    Json doc = parse(R"({"b":[1,2],"a":"t"})");
    writeJsonToFile(doc, path);
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(path), R"({"a":"t","b":[1,2]})");
    Json back;
    EXPECT_TRUE(readJsonFromFile(back, path));
    EXPECT_EQ(back, doc);

    struct Case {
        std::string content;
        bool ok;
    };
    // A file holding the valid text null is reported as a failure, like broken or empty text,
    // while an array or a bare number is accepted as the root.
    const Case cases[] = {{"null", false}, {"{bad", false}, {"", false}, {"[1]", true}, {"3", true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(c.content, path));
        // Starts as 5, so the null check proves that a failed read clears the output instead of
        // leaving the old value.
        Json v(5);
        EXPECT_EQ(readJsonFromFile(v, path), c.ok) << c.content;
        if (!c.ok) {
            EXPECT_TRUE(v.is_null()) << c.content;
        }
    }
    Json missing(1);
    EXPECT_FALSE(readJsonFromFile(missing, foundation_test::writableDir() + "no_such_file.json"));
    EXPECT_TRUE(missing.is_null());
}

TEST(KolvStr, SplitAndRemove) {
    using V = std::vector<std::string>;
    // Empty fields at the start or in the middle are kept, the one after a final separator is
    // dropped.
    EXPECT_EQ(kolv::str::split_str("a,,b,", ','), (V{"a", "", "b"}));
    EXPECT_EQ(kolv::str::split_str(",a", ','), (V{"", "a"}));
    EXPECT_EQ(kolv::str::split_str("", ','), V{});

    struct Case {
        std::string text, expected;
    };
    const Case png[] = {
        {"tile.png", "tile"}, {"a.png.bak", "a.png"}, {"png", "png"}, {"x.jpg", "x.jpg"}, {".png", ""}};
    for (const auto& c : png) EXPECT_EQ(kolv::str::str_remove_png(c.text), c.expected) << c.text;
    EXPECT_EQ(kolv::str::str_remove_plist("sheet.plist"), "sheet");
    EXPECT_EQ(kolv::str::str_remove_plist("sheet.png"), "sheet.png");
    EXPECT_EQ(kolv::str::str_remove_subStr("abc", ""), "abc");
}

TEST(KolvStr, RegexReplaceInOrder) {
    // Rules run one after another on the result so far: "a-b-z" becomes "a+b+z", in which the
    // second rule then finds "+z".
    EXPECT_EQ(kolv::str::str_regex_replace("a-b-z", {{"-", "+"}, {"\\+z", ""}}), "a+b");
    EXPECT_EQ(kolv::str::str_regex_replace("2021-07-23", {{"(\\d+)-(\\d+)-(\\d+)", "$3/$2/$1"}}),
              "23/07/2021");
    EXPECT_EQ(kolv::str::str_regex_replace("keep", {}), "keep");
    // "(" alone is not a valid regular expression: that rule is skipped and the next one still
    // runs.
    EXPECT_EQ(kolv::str::str_regex_replace("a(b", {{"(", "x"}, {"a", "A"}}), "A(b");
}
