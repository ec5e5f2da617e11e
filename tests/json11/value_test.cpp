/*
 * Checks Json values built in code: typed reads, lookups, comparison, shape checks and copies. A
 * read of another kind gives an empty default, and a lookup that finds nothing gives a null shared
 * by all such lookups, so reads can be chained without checking each step. Comparison has to be a
 * strict total order, since values are also put in a std::set.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <set>
#include <string>

#include "json11/json11.hpp"

using json11::Json;

namespace {

// A row states the answer to each typed read, including those of other kinds. number and integer
// are separate because int_value() cuts off the fraction and is limited to the range of int.
struct ReadCase {
    const char* name;
    Json value;
    Json::Type type;
    double number;
    int integer;
    bool boolean;
    std::string text;
    std::size_t arraySize;
    std::size_t objectSize;
};

class TypedReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TypedReads, GiveTheValueOrTheEmptyDefault) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(c.value.type(), c.type);
    EXPECT_EQ(c.value.is_null(), c.type == Json::NUL);
    EXPECT_EQ(c.value.is_number(), c.type == Json::NUMBER);
    EXPECT_EQ(c.value.is_bool(), c.type == Json::BOOL);
    EXPECT_EQ(c.value.is_string(), c.type == Json::STRING);
    EXPECT_EQ(c.value.is_array(), c.type == Json::ARRAY);
    EXPECT_EQ(c.value.is_object(), c.type == Json::OBJECT);
    EXPECT_EQ(c.value.number_value(), c.number);
    EXPECT_EQ(c.value.int_value(), c.integer);
    EXPECT_EQ(c.value.bool_value(), c.boolean);
    EXPECT_EQ(c.value.string_value(), c.text);
    EXPECT_EQ(c.value.array_items().size(), c.arraySize);
    EXPECT_EQ(c.value.object_items().size(), c.objectSize);
}

// 2.9 reads as 2 and -2.9 as -2, so the cut is toward zero, not down. 1e10 does not fit an int,
// and a plain cast would be undefined, so INT_MAX or INT_MIN is expected. The text "12" is not
// converted: its number reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TypedReads,
    ::testing::Values(ReadCase{"null", Json(), Json::NUL, 0, 0, false, "", 0, 0},
                      ReadCase{"int", Json(-5), Json::NUMBER, -5, -5, false, "", 0, 0},
                      ReadCase{"double_truncates", Json(2.9), Json::NUMBER, 2.9, 2, false, "", 0, 0},
                      ReadCase{"negative_truncates_toward_zero", Json(-2.9), Json::NUMBER, -2.9, -2, false,
                               "", 0, 0},
                      ReadCase{"above_int_range", Json(1e10), Json::NUMBER, 1e10, INT_MAX, false, "", 0, 0},
                      ReadCase{"below_int_range", Json(-1e10), Json::NUMBER, -1e10, INT_MIN, false, "", 0, 0},
                      ReadCase{"bool", Json(true), Json::BOOL, 0, 0, true, "", 0, 0},
                      ReadCase{"numeric_text", Json("12"), Json::STRING, 0, 0, false, "12", 0, 0},
                      ReadCase{"array", Json(Json::array{1, 2}), Json::ARRAY, 0, 0, false, "", 2, 0},
                      ReadCase{"object", Json(Json::object{{"a", 1}}), Json::OBJECT, 0, 0, false, "", 0, 1}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// NaN compares false with both ends of the int range, so limiting the value by comparison does not
// catch it; it needs a case of its own.
TEST(TypedReads, NanReadsAsZeroInteger) {
    EXPECT_EQ(Json(std::numeric_limits<double>::quiet_NaN()).int_value(), 0);
}

TEST(Lookup, MissingMembersAndElementsGiveTheSharedNull) {
    const Json doc = Json::object{{"a", Json::array{10, "x"}}, {"n", nullptr}};
    EXPECT_EQ(doc["a"][0].int_value(), 10);
    EXPECT_EQ(doc["a"][1].string_value(), "x");

    const Json& missing = doc["nope"];
    EXPECT_TRUE(missing.is_null());
    // One shared null, whatever the lookup: a reference to it stays valid.
    EXPECT_EQ(&missing, &doc["a"][2]);
    EXPECT_EQ(&missing, &doc[0]);                // index on an object
    EXPECT_EQ(&missing, &doc["a"]["key"]);       // key on an array
    // Json(3) is gone at the end of the statement, but the address compared is that of the shared
    // null and not of something inside the temporary.
    EXPECT_EQ(&missing, &Json(3)["a"]["b"][4]);  // chains through scalars
    // This member exists and holds null. is_null() cannot tell it from a missing one.
    EXPECT_TRUE(doc["n"].is_null());
}

TEST(Compare, EqualityAndOrdering) {
    EXPECT_EQ(Json(1), Json(1.0));
    EXPECT_NE(Json(1), Json(true));
    EXPECT_NE(Json(0), Json());
    EXPECT_NE(Json(""), Json());
    std::string err;
    // The two objects list their members in different order and must still be equal.
    EXPECT_EQ(Json(Json::object{{"b", 1}, {"a", "x"}}), Json::parse("{\"a\":\"x\",\"b\":1}", err));
    EXPECT_NE(Json(Json::array{1, 2}), Json(Json::array{2, 1}));

    // Kinds order first, then values within a kind.
    const Json ordered[] = {Json(),
                            Json(-1),
                            Json(0.5),
                            Json(2),
                            Json(false),
                            Json(true),
                            Json("a"),
                            Json("b"),
                            Json(Json::array{1}),
                            Json(Json::array{1, 0}),
                            Json(Json::array{2}),
                            Json(Json::object{{"a", 1}}),
                            Json(Json::object{{"b", 0}})};
    const std::size_t n = sizeof ordered / sizeof ordered[0];
    // Compares each value with each, itself included, so the position in the array is the expected
    // order. [1] comes before [1,0] as its prefix, and [2] after both because elements decide
    // before length. {"a":1} comes before {"b":0} because the key is compared before the value.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " " << j;
            EXPECT_EQ(ordered[i] == ordered[j], i == j) << i << " " << j;
            EXPECT_EQ(ordered[i] >= ordered[j], i >= j) << i << " " << j;
        }
    }
    // The set drops values that are equivalent under operator<, so a full count means that no two
    // are.
    EXPECT_EQ(std::set<Json>(std::begin(ordered), std::end(ordered)).size(), n);
}

TEST(HasShape, ChecksMemberTypes) {
    const Json doc = Json::object{{"id", 3}, {"name", "x"}, {"list", Json::array{}}};
    struct Case {
        Json::shape shape;
        bool ok;
    };
    // The empty shape passes although doc has three members, so members that the shape leaves out
    // are not an error. A wrong type and a missing member both are.
    const Case cases[] = {
        {{}, true},
        {{{"id", Json::NUMBER}, {"name", Json::STRING}, {"list", Json::ARRAY}}, true},
        {{{"id", Json::STRING}}, false},
        {{{"id", Json::NUMBER}, {"missing", Json::OBJECT}}, false},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(doc.has_shape(c.shape, err), c.ok);
        EXPECT_EQ(err.empty(), c.ok) << err;
    }
    std::string err;
    // An array fails even against the empty shape: being an object is checked too.
    EXPECT_FALSE(Json(Json::array{}).has_shape({}, err));
    EXPECT_FALSE(err.empty());
}

TEST(Values, CopiesShareButNeverChange) {
    Json a = Json::object{{"k", Json::array{1, 2}}};
    const Json b = a;
    // Assigning gives a another value and must leave b with the old one, even where the two shared
    // it.
    a = Json(5);
    EXPECT_EQ(b.dump(), "{\"k\":[1,2]}");
    EXPECT_EQ(a.dump(), "5");
}

}  // namespace
