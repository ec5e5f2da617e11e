/*
 * Checks reading one UTF-8 sequence from a string, and the separate test of whether the code point
 * read is a valid scalar in its shortest form.
 */
#include "engine/base/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

TEST(Utf8Test, ReadsOneSequence) {
    struct Case {
        std::string text;
        bool ok;
        char32_t codePoint;
        size_t length;
        bool shortestScalar;
    };
    // Reading and validity are split: C0 AF reads as 0x2F with length 2, and isShortestScalar then
    // refuses it because 0x2F fits in one byte. The last literal is split in two because "\xC3A"
    // would be taken as a single hex escape.
    const Case cases[] = {
        {"A", true, U'A', 1, true},
        {"\xC3\xA9", true, 0xE9, 2, true},
        {"\xE4\xB8\xAD", true, 0x4E2D, 3, true},
        {"\xF0\x9F\x8E\xB2", true, 0x1F3B2, 4, true},
        {"\xC0\xAF", true, 0x2F, 2, false},              // overlong
        {"\xED\xA0\x80", true, 0xD800, 3, false},        // surrogate
        {"\xF4\x90\x80\x80", true, 0x110000, 4, false},  // past U+10FFFF
        {"\xFF", false, 0, 0, false},                    // starts no sequence
        {"\x80", false, 0, 0, false},                    // lone continuation byte
        {"\xE4\xB8", false, 0, 0, false},                // cut short
        {"\xC3"
         "A",
         false, 0, 0, false},  // bad continuation byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        char32_t cp = 0;
        size_t length = 0;
        ASSERT_EQ(utf8::readSequence(c.text, 0, &cp, &length), c.ok);
        // After a failed read the outputs are not looked at, so the zeros in those rows are only
        // fillers.
        if (!c.ok) continue;
        EXPECT_EQ(cp, c.codePoint);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(utf8::isShortestScalar(cp, length), c.shortestScalar);
    }
}

TEST(Utf8Test, ReadsAtAnOffset) {
    const std::string text = "a\xC3\xA9";
    char32_t cp = 0;
    size_t length = 0;
    ASSERT_TRUE(utf8::readSequence(text, 1, &cp, &length));
    EXPECT_EQ(cp, 0xE9u);
    EXPECT_EQ(length, 2u);
    // Offset 2 falls on A9, the middle of the two-byte sequence, and a read cannot start there.
    EXPECT_FALSE(utf8::readSequence(text, 2, &cp, &length));
}
