/*
 * Compares the text written by Json::dump byte for byte with the expected output, so number
 * format, escaping and key order all count. Scalars, strings and containers are tables of cases
 * that share one parameterized test body. Two separate tests cover appending to a string and
 * dumping numbers that came from the parser.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "json11/json11.hpp"

using json11::Json;

namespace {

// A user type that Json accepts through its to_json method. A vector of points is converted
// element by element, so {1, 2} is written as [1,2].
struct Point {
    int x;
    int y;
    Json to_json() const { return Json::array{x, y}; }
};

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique within its table.
struct DumpCase {
    const char* name;
    Json value;
    std::string expected;
};

class DumpVectors : public ::testing::TestWithParam<DumpCase> {};

TEST_P(DumpVectors, WritesExactText) {
    const DumpCase& c = GetParam();
    EXPECT_EQ(c.value.dump(), c.expected);
}

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Doubles are written with 17 significant digits, enough to read the same value back: 0.1 gives
// 0.10000000000000001, while 3.0 loses its point and gives 3. 1e16 has 17 digits and is written in
// full, but 1e17 needs 18 and switches to an exponent. JSON has no NaN or infinity, so these
// become null.
INSTANTIATE_TEST_SUITE_P(
    Scalars, DumpVectors,
    ::testing::Values(DumpCase{"null", Json(), "null"}, DumpCase{"nullptr", Json(nullptr), "null"},
                      DumpCase{"true", Json(true), "true"}, DumpCase{"false", Json(false), "false"},
                      DumpCase{"zero", Json(0), "0"}, DumpCase{"negative_int", Json(-17), "-17"},
                      DumpCase{"int_max", Json(INT_MAX), "2147483647"},
                      DumpCase{"int_min", Json(INT_MIN), "-2147483648"},
                      DumpCase{"point_one", Json(0.1), "0.10000000000000001"},
                      DumpCase{"point_two", Json(0.2), "0.20000000000000001"},
                      DumpCase{"half_exact", Json(2.5), "2.5"}, DumpCase{"integral_double", Json(3.0), "3"},
                      DumpCase{"negative_zero", Json(-0.0), "-0"},
                      DumpCase{"third", Json(1.0 / 3), "0.33333333333333331"},
                      DumpCase{"large", Json(1e300), "1.0000000000000001e+300"},
                      DumpCase{"max", Json(std::numeric_limits<double>::max()), "1.7976931348623157e+308"},
                      DumpCase{"denormal", Json(5e-324), "4.9406564584124654e-324"},
                      DumpCase{"small_negative", Json(-2.5e-7), "-2.4999999999999999e-07"},
                      DumpCase{"1e16_digits", Json(1e16), "10000000000000000"},
                      DumpCase{"1e17_exponent", Json(1e17), "1e+17"}, DumpCase{"nan", Json(kNan), "null"},
                      DumpCase{"inf", Json(kInf), "null"}, DumpCase{"minus_inf", Json(-kInf), "null"}),
    [](const ::testing::TestParamInfo<DumpCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Strings, DumpVectors,
    ::testing::Values(DumpCase{"empty", Json(""), "\"\""}, DumpCase{"plain", Json("abc"), "\"abc\""},
                      DumpCase{"quote_backslash", Json("a\"b\\c"), "\"a\\\"b\\\\c\""},
                      DumpCase{"slash_unescaped", Json("a/b"), "\"a/b\""},
                      DumpCase{"short_escapes", Json("\b\f\n\r\t"), "\"\\b\\f\\n\\r\\t\""},
                      DumpCase{"control_hex_lowercase", Json("\x01\x1f\x0b"), "\"\\u0001\\u001f\\u000b\""},
                      DumpCase{"embedded_nul", Json(std::string("a\0b", 3)), "\"a\\u0000b\""},
                      DumpCase{"del_passes", Json("\x7f"), "\"\x7f\""},
                      DumpCase{"utf8_passes", Json("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"),
                               "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
                      DumpCase{"null_char_pointer", Json(static_cast<const char*>(nullptr)), "null"}),
    [](const ::testing::TestParamInfo<DumpCase>& info) { return std::string(info.param.name); });

// Objects are sorted by the bytes of their keys, whatever order they were built in. "1000"
// therefore comes before "900", since 1 sorts before 9, and B (0x42) comes before a (0x61), with
// the two-byte character last.
INSTANTIATE_TEST_SUITE_P(
    Containers, DumpVectors,
    ::testing::Values(
        DumpCase{"empty_array", Json(Json::array{}), "[]"},
        DumpCase{"empty_object", Json(Json::object{}), "{}"},
        DumpCase{"mixed_array", Json(Json::array{1, "x", 0.5, true, nullptr, Json::array{}, Json::object{}}),
                 "[1,\"x\",0.5,true,null,[],{}]"},
        DumpCase{"decimal_keys_byte_order", Json(Json::object{{"901", 1}, {"1000", 2}, {"900", 3}}),
                 "{\"1000\":2,\"900\":3,\"901\":1}"},
        DumpCase{"int_map_keys", Json(Json::object{{"2", 0}, {"10", 0}, {"1", 0}}),
                 "{\"1\":0,\"10\":0,\"2\":0}"},
        DumpCase{"case_and_utf8_order", Json(Json::object{{"b", 1}, {"\xc3\xa9", 2}, {"B", 3}, {"a", 4}}),
                 "{\"B\":3,\"a\":4,\"b\":1,\"\xc3\xa9\":2}"},
        DumpCase{"escaped_key", Json(Json::object{{"a\"\n", 1}}), "{\"a\\\"\\n\":1}"},
        DumpCase{"nesting",
                 Json(Json::object{{"z", Json::array{Json::object{{"y", Json::array{1, 2}}, {"x", nullptr}}}},
                                   {"a", Json::object{{"k", "v"}}}}),
                 "{\"a\":{\"k\":\"v\"},\"z\":[{\"x\":null,\"y\":[1,2]}]}"},
        DumpCase{"from_std_map", Json(std::map<std::string, int>{{"b", 2}, {"a", 1}}), "{\"a\":1,\"b\":2}"},
        DumpCase{"from_std_vector", Json(std::vector<int>{3, 1, 2}), "[3,1,2]"},
        DumpCase{"from_vector_of_text", Json(std::vector<std::string>{"x", "y"}), "[\"x\",\"y\"]"},
        DumpCase{"from_map_of_vectors", Json(std::map<std::string, std::vector<double>>{{"v", {0.1, 2}}}),
                 "{\"v\":[0.10000000000000001,2]}"},
        DumpCase{"from_to_json", Json(std::vector<Point>{{1, 2}, {-3, 4}}), "[[1,2],[-3,4]]"}),
    [](const ::testing::TestParamInfo<DumpCase>& info) { return std::string(info.param.name); });

// This overload of dump adds to the given string and must keep what is already there, so callers
// can build up a larger text.
TEST(Dump, AppendsToExistingText) {
    std::string out = "x=";
    Json(Json::array{1, 2}).dump(out);
    EXPECT_EQ(out, "x=[1,2]");
}

// Numbers keep the integer form only when they were read as integers within int range.
TEST(Dump, ParsedNumbersKeepIntegerFormOnlyInIntRange) {
    // "-0" is read as an integer and loses its sign, whereas "-1e-400" underflows as a double and
    // keeps it. 2147483648 is one past the int range but looks the same as a double, because its
    // 10 digits fit in 17. The 20-digit number does not fit and is rounded into exponent form.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"42", "42"},
        {"-0", "0"},
        {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},
        {"2147483648", "2147483648"},
        {"12345678901234567890", "1.2345678901234567e+19"},
        {"1.0", "1"},
        {"1e2", "100"},
        {"0.1", "0.10000000000000001"},
        {"2.675", "2.6749999999999998"},
        {"1E-2", "0.01"},
        {"1e-400", "0"},
        {"-1e-400", "-0"},
    };
    for (const auto& c : cases) {
        std::string err;
        const Json value = Json::parse(c.first, err);
        // parse reports errors through err rather than by throwing. A failed parse leaves nothing
        // useful to compare, so the test stops there and names the input.
        ASSERT_TRUE(err.empty()) << c.first << ": " << err;
        EXPECT_EQ(value.dump(), c.second) << c.first;
    }
}

}  // namespace
