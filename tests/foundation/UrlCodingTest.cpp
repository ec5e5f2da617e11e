/*
 * Checks UrlEncode and UrlDecode against fixed vectors and as a round trip. A space travels as a
 * plus sign, and escapes are written with uppercase hex digits but read in either case.
 */
#include <gtest/gtest.h>

#include "foundation/FormRequest.h"

TEST(UrlCoding, EncodeVectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"a b~c", "a+b~c"},
        {"\xC3\xA9", "%C3%A9"},
        {"{\"a\":1}", "%7B%22a%22%3A1%7D"},
        {"AZaz09-._", "AZaz09-._"},
        {"+&=%/", "%2B%26%3D%25%2F"},
        {std::string("\0\x7f", 2), "%00%7F"},
        {"", ""},
    };
    for (const auto& [plain, encoded] : cases) EXPECT_EQ(UrlEncode(plain), encoded) << plain;
}

TEST(UrlCoding, DecodeVectors) {
    // Malformed escapes still decode. A missing digit counts as 0, so "%2" gives 0x20 and a lone
    // "%" gives a zero byte. Letters past F go on counting, so z is 35 and "%zz" is 35 * 16 + 35 =
    // 595, which leaves 83, the letter S, in one byte.
    const std::pair<std::string, std::string> cases[] = {
        {"%7b", "{"},
        {"%7B%22a%22%3A1%7D", "{\"a\":1}"},
        {"a+b", "a b"},
        {"a%2", std::string("a\x20")},
        {"a%", std::string("a\0", 2)},
        {"%zz", std::string(1, static_cast<char>((35 * 16 + 35) & 0xFF))},
        {"%C3%A9x", "\xC3\xA9x"},
        {"plain", "plain"},
    };
    for (const auto& [encoded, plain] : cases) EXPECT_EQ(UrlDecode(encoded), plain) << encoded;
}

TEST(UrlCoding, RoundTripOfEveryByte) {
    // Includes the zero byte, so both functions must go by the string's length and not stop at a
    // terminator.
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    const std::string texts[] = {all, "a b+c%d", "\xE4\xB8\xAD\xE6\x96\x87 text", ""};
    for (const auto& t : texts) EXPECT_EQ(UrlDecode(UrlEncode(t)), t);
}
