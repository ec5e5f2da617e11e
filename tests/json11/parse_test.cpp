/*
 * Feeds text to the JSON parser and checks both the value and the error string that come back. One
 * table lists texts that must be refused, another pairs a text with the exact compact dump it must
 * give. The other tests build their input in code, from prefixes, nesting, random edits and round
 * trips through dump(). The error string is the sign of failure throughout, because a null value
 * is also what the valid text null gives. parse_multi is checked on top of that for the position
 * where reading stopped.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "json11/json11.hpp"

using json11::Json;
using json11::JsonParse;

namespace {

// Writes open and close depth times each around inner, so nested(2, "[", "7", "]") gives [[7]] and
// depth 0 gives inner alone. close is repeated as it stands, so a level that opens two brackets,
// such as [{"k":, needs its close already reversed: }].
std::string nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// text is a std::string so that a row can hold a NUL byte. name becomes the suffix of the test's
// name, so it must be unique in the table and made of letters, digits and underscores.
struct ErrorCase {
    const char* name;
    std::string text;
    JsonParse strategy;
};

class ParseErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ParseErrors, GiveNullAndErrorText) {
    const ErrorCase& c = GetParam();
    std::string err;
    const Json value = Json::parse(c.text, err, c.strategy);
    EXPECT_FALSE(err.empty());
    EXPECT_TRUE(value.is_null());
}

// Under S comments are refused as such. The rows under C have them switched on, so they must fail
// for another reason, such as a comment left open.
const JsonParse S = JsonParse::STANDARD;
const JsonParse C = JsonParse::COMMENTS;

INSTANTIATE_TEST_SUITE_P(
    Malformed, ParseErrors,
    ::testing::Values(
        ErrorCase{"empty", "", S}, ErrorCase{"blank", " \n\t ", S}, ErrorCase{"bad_literal", "nul", S},
        ErrorCase{"literal_case", "True", S}, ErrorCase{"nan", "NaN", S},
        ErrorCase{"infinity", "Infinity", S}, ErrorCase{"array_trailing_comma", "[1,]", S},
        ErrorCase{"array_missing_comma", "[1 2]", S}, ErrorCase{"array_leading_comma", "[,1]", S},
        ErrorCase{"object_missing_colon", "{\"a\" 1}", S}, ErrorCase{"object_bare_key", "{a:1}", S},
        ErrorCase{"object_number_key", "{1:1}", S}, ErrorCase{"object_trailing_comma", "{\"a\":1,}", S},
        ErrorCase{"single_quotes", "'a'", S}, ErrorCase{"leading_zero", "01", S},
        ErrorCase{"bare_fraction_dot", "1.", S}, ErrorCase{"leading_dot", ".5", S},
        ErrorCase{"lone_minus", "-", S}, ErrorCase{"plus_sign", "+1", S},
        ErrorCase{"empty_exponent", "1e", S}, ErrorCase{"signed_empty_exponent", "1e+", S},
        ErrorCase{"hex_number", "0x10", S}, ErrorCase{"overflow", "1e400", S},
        ErrorCase{"overflow_negative", "-123.4e999999999999999999", S},
        ErrorCase{"bad_escape", "\"a\\x\"", S}, ErrorCase{"bad_hex_escape", "\"\\u12g4\"", S},
        ErrorCase{"short_hex_escape", "\"\\u12\"", S}, ErrorCase{"raw_tab_in_string", "\"a\tb\"", S},
        ErrorCase{"raw_newline_in_string", "\"a\nb\"", S},
        ErrorCase{"raw_nul_in_string", std::string("\"a\0\"", 4), S}, ErrorCase{"trailing_value", "1 2", S},
        ErrorCase{"trailing_word", "truex", S}, ErrorCase{"trailing_bracket", "[]]", S},
        ErrorCase{"trailing_nul", std::string("{}\0", 3), S}, ErrorCase{"trailing_garbage", "{} x", S},
        ErrorCase{"byte_order_mark", "\xef\xbb\xbf{}", S}, ErrorCase{"line_comment_standard", "// c\n1", S},
        ErrorCase{"block_comment_standard", "/* c */1", S}, ErrorCase{"unterminated_comment", "1 /* c", C},
        ErrorCase{"unterminated_comment_star", "[1 /*/", C}, ErrorCase{"lone_slash", "/1", C},
        ErrorCase{"trailing_garbage_after_comment", "1 // c\n x", C},
        ErrorCase{"array_depth_201", nested(201, "[", "", "]"), S},
        ErrorCase{"object_depth_201", nested(201, "{\"a\":", "1", "}"), S},
        ErrorCase{"hostile_depth", nested(200000, "[", "", "]"), S},
        ErrorCase{"hostile_depth_unclosed", std::string(1000000, '['), S},
        ErrorCase{"hostile_mixed_depth", nested(100000, "[{\"k\":", "0", "}]"), C}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Every proper prefix of a document is truncated input and must fail.
TEST(Parse, EveryTruncationFails) {
    // The document has to be an object or array. With a top-level number the rule would not hold,
    // as 4 is a valid prefix of 42.
    const std::string doc =
        "{\"a\":[1,-2.5e+3,true,false,null],\"b\":{\"c\":\"x\\u00e9\\ud83d\\ude00\\n\"},\"d\":[]}";
    std::string err;
    // The whole text must parse first; otherwise the prefixes could fail because of a mistake in
    // the document and not because they are cut short.
    ASSERT_FALSE(Json::parse(doc, err).is_null());
    ASSERT_TRUE(err.empty()) << err;
    for (std::size_t n = 0; n < doc.size(); ++n) {
        // err still holds the message of the previous prefix. A prefix that parsed by mistake is
        // noticed because success clears the string, which ClearsStaleErrorOnSuccess checks.
        const Json value = Json::parse(doc.substr(0, n), err);
        EXPECT_FALSE(err.empty()) << "prefix of length " << n;
        EXPECT_TRUE(value.is_null()) << "prefix of length " << n;
    }
}

TEST(Parse, ClearsStaleErrorOnSuccess) {
    // Starting with text in err gives the last check its force: a parser that wrote err only on
    // failure would leave these words in place.
    std::string err = "left over";
    EXPECT_EQ(Json::parse("[1]", err), Json(Json::array{1}));
    EXPECT_TRUE(err.empty());
}

TEST(Parse, NullCharPointerFails) {
    std::string err;
    // The cast makes this a null char pointer. It has to reach a form of parse that takes a
    // pointer, because building a std::string from null is undefined.
    EXPECT_TRUE(Json::parse(static_cast<const char*>(nullptr), err).is_null());
    EXPECT_FALSE(err.empty());
}

TEST(Parse, DepthLimitAcceptsTheLimitItself) {
    std::string err;
    const Json arrays = Json::parse(nested(Json::max_depth, "[", "7", "]"), err);
    ASSERT_TRUE(err.empty()) << err;
    // Goes down one array per step by pointer, without copying. The pointers lead into arrays,
    // which must therefore stay alive; after max_depth steps the number 7 is reached.
    const Json* inner = &arrays;
    for (int i = 0; i < Json::max_depth; ++i) inner = &(*inner)[0];
    EXPECT_EQ(inner->int_value(), 7);

    // An empty array counts as a level although it holds nothing: max_depth objects plus the array
    // make max_depth + 1. With one object fewer the array takes the last permitted level. A number
    // adds no level, as the 7 above shows.
    Json::parse(nested(Json::max_depth, "{\"a\":", "[]", "}"), err);
    EXPECT_FALSE(err.empty()) << "the array inside is one level too deep";
    Json::parse(nested(Json::max_depth - 1, "{\"a\":", "[]", "}"), err);
    EXPECT_TRUE(err.empty()) << err;
}

// Random damage to a document never crashes the parser, and a failure always gives null.
TEST(Parse, SurvivesRandomDamage) {
    const std::string doc =
        "{\"list\":[1,2.5,-3e-2,\"s\\\"\\u0041\",[[],{}],null],\"t\":true,\"f\":false,\"o\":{\"k\":\"v\"}}";
    // The fixed seed and plain remainders, in place of a library distribution, repeat the same
    // sequence on each run, so a failing text can be produced again.
    std::mt19937 rng(1234);
    // Mostly characters with a meaning in JSON or in comments, so that edits hit the grammar. The
    // last two are a control byte, not allowed raw in a string, and 0xff, which never occurs in
    // UTF-8.
    const char alphabet[] = "{}[]\",:\\u0123456789eE+-.tfnalsr /*\x01\xff";
    for (int round = 0; round < 5000; ++round) {
        std::string text = doc;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = rng() % text.size();
            // sizeof counts the literal's closing NUL; the minus one keeps it out of the draw.
            const char c = alphabet[rng() % (sizeof alphabet - 1)];
            switch (rng() % 3) {
                case 0:
                    text[at] = c;
                    break;
                case 1:
                    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
                    break;
                default:
                    // Removes one to three characters. Near the end erase stops at the end of the
                    // text, so the count needs no limit here.
                    text.erase(at, 1 + rng() % 3);
                    break;
            }
            // The next edit takes a remainder by text.size(), which would divide by zero on an
            // empty text.
            if (text.empty()) text = "x";
        }
        for (JsonParse strategy : {JsonParse::STANDARD, JsonParse::COMMENTS}) {
            std::string err;
            const Json value = Json::parse(text, err, strategy);
            if (!err.empty()) {
                EXPECT_TRUE(value.is_null()) << text;
            } else {
                std::string again;
                // Damage can leave a valid document, for instance when one digit replaces another.
                // The value read must then come back equal after a dump and a second parse.
                EXPECT_EQ(Json::parse(value.dump(), again), value) << text;
            }
        }
    }
}

struct ValueCase {
    const char* name;
    std::string text;
    std::string dumped;
};

class ParseValues : public ::testing::TestWithParam<ValueCase> {};

// The value is checked only through its dump, so a row tests reading and writing together, and a
// change in the dump format breaks rows whose parsing is still right.
TEST_P(ParseValues, ReadsAndDumpsCompactly) {
    const ValueCase& c = GetParam();
    std::string err;
    const Json value = Json::parse(c.text, err);
    ASSERT_TRUE(err.empty()) << err;
    EXPECT_EQ(value.dump(), c.dumped);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ParseValues,
    ::testing::Values(
        ValueCase{"white_space_dropped", " {\"b\" : [ 1 ,2.5, true,false ,null ] ,\r\n\t\"a\":\"x\"} ",
                  "{\"a\":\"x\",\"b\":[1,2.5,true,false,null]}"},
        ValueCase{"top_level_number", "  42 ", "42"}, ValueCase{"top_level_string", "\"s\"", "\"s\""},
        ValueCase{"escapes", "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\\"\\\\/\\b\\f\\n\\r\\t\""},
        ValueCase{"unicode_escapes", "\"\\u0041\\u00e9\\u20AC\\ud83d\\ude00\"",
                  "\"A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
        ValueCase{"escaped_control_stays_escaped", "\"\\u001F\\u0000\"", "\"\\u001f\\u0000\""},
        ValueCase{"raw_utf8", "\"\xe4\xb8\xad\"", "\"\xe4\xb8\xad\""},
        ValueCase{"lone_high_surrogate", "\"\\ud800\"", "\"\xef\xbf\xbd\""},
        ValueCase{"lone_low_surrogate", "\"\\udc00x\"", "\"\xef\xbf\xbdx\""},
        ValueCase{"high_then_plain_escape", "\"\\ud800\\u0041\"", "\"\xef\xbf\xbd\x41\""},
        ValueCase{"high_then_pair", "\"\\ud83d\\ud83d\\ude00\"", "\"\xef\xbf\xbd\xf0\x9f\x98\x80\""},
        ValueCase{"reversed_pair", "\"\\ude00\\ud83d\"", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        ValueCase{"duplicate_key_keeps_last", "{\"a\":1,\"a\":2}", "{\"a\":2}"},
        ValueCase{"keys_sorted", "{\"901\":1,\"1000\":2}", "{\"1000\":2,\"901\":1}"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST(RoundTrip, DoublesSurviveExactly) {
    // Picked from the edges of double: 5e-324 is the smallest positive value, and 0.1 and 1.0 / 3
    // have no exact binary form. 9007199254740993 is 2^53 + 1, which the compiler already rounds
    // to 9007199254740992, so that is the number that must survive.
    const double values[] = {0.1,
                             1.0 / 3,
                             -2.675,
                             1e-300,
                             5e-324,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             123456789.125,
                             9007199254740993.0};
    for (double d : values) {
        std::string err;
        const Json back = Json::parse(Json(d).dump(), err);
        ASSERT_TRUE(err.empty()) << err;
        // Exact equality is intended: dump() has to write enough digits to give back the same
        // double, not a near one.
        EXPECT_EQ(back.number_value(), d) << Json(d).dump();
    }
}

TEST(RoundTrip, DocumentsSurviveDumpAndParse) {
    std::string allBytes;
    // Starts at 1 because the NUL has its own document below. The bytes from 0x80 up are not valid
    // UTF-8 in this order, so dump and parse must pass them through unchanged.
    for (int c = 1; c < 256; ++c) allBytes += static_cast<char>(c);
    const Json docs[] = {
        Json(allBytes),
        Json(std::string("\0x\0", 3)),
        Json(Json::object{
            {"", Json::array{}},
            {"n", Json::array{0, -1, 2.5, 1e100, INT_MIN}},
            {"o", Json::object{{"deep", Json::object{{"er", Json::array{nullptr, true, "\t"}}}}}}}),
    };
    for (const Json& doc : docs) {
        std::string err;
        const std::string text = doc.dump();
        const Json back = Json::parse(text, err);
        ASSERT_TRUE(err.empty()) << err;
        EXPECT_EQ(back, doc);
        EXPECT_EQ(back.dump(), text);
    }
}

TEST(Comments, AreSkippedWhereWhiteSpaceMayStand) {
    // Puts comments before a key, a colon and a value, inside an empty array and at the very end,
    // where the input's end closes a line comment. The marks inside the string of "c" are data and
    // must be kept.
    const std::string text =
        "// leading\n{ /* before key */ \"a\" /* before colon */ : 1 // after value\n"
        ", \"b\": /**/ [ /* empty */ ], \"c\": \"// not /* a comment\" } // at end";
    std::string err;
    const Json value = Json::parse(text, err, JsonParse::COMMENTS);
    ASSERT_TRUE(err.empty()) << err;
    EXPECT_EQ(value.dump(), "{\"a\":1,\"b\":[],\"c\":\"// not /* a comment\"}");

    Json::parse(text, err, JsonParse::STANDARD);
    EXPECT_FALSE(err.empty());
}

TEST(ParseMulti, ReadsConsecutiveValues) {
    std::string err;
    // 99 lies beyond the end of the text, so the check on stop can pass only if parse_multi writes
    // it.
    std::string::size_type stop = 99;
    const std::string text = " 1 [2]{\"a\":3}\"x\"truenull ";
    const auto values = Json::parse_multi(text, stop, err);
    EXPECT_TRUE(err.empty()) << err;
    const std::vector<Json> expected = {1, Json::array{2}, Json::object{{"a", 3}}, "x", true, nullptr};
    EXPECT_EQ(values, expected);
    // stop is the position just past the last value: the text has 25 characters and null ends at
    // 24, so the closing space is not counted.
    EXPECT_EQ(stop, text.size() - 1);
}

TEST(ParseMulti, StopsAtTheFirstBadValue) {
    std::string err;
    std::string::size_type stop = 99;
    const auto values = Json::parse_multi("1 2 [3", stop, err);
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(values, (std::vector<Json>{1, 2}));
    // The 2 sits at index 2, so stop is 3. The unfinished array adds no value and does not move
    // stop, and the values before it are kept.
    EXPECT_EQ(stop, 3u);
}

TEST(ParseMulti, EmptyAndCommentedInput) {
    std::string err = "stale";
    // Input without a value is a success with an empty list here, whereas Json::parse refuses the
    // same kind of text in the "blank" row.
    EXPECT_TRUE(Json::parse_multi("  \n", err).empty());
    EXPECT_TRUE(err.empty());

    const auto values = Json::parse_multi("/* a */ 1 // b\n 2", err, JsonParse::COMMENTS);
    EXPECT_TRUE(err.empty()) << err;
    EXPECT_EQ(values, (std::vector<Json>{1, 2}));

    // The 1 is complete, yet the comment left open after it still has to set the error.
    Json::parse_multi("1 /* open", err, JsonParse::COMMENTS);
    EXPECT_FALSE(err.empty());
}

}  // namespace
