/*
 * Checks text layout by comparing label sizes, line counts and letter positions with values worked
 * out by hand. Bitmap labels take their numbers from the small font described below. System font
 * labels use a simple metric in which a narrow character is half the font size wide and a wide one
 * the full size. Letter positions are centres measured from the bottom left, and letters are
 * addressed by their character index in the text. Changing the fixture font or that metric
 * invalidates most of the expected numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "drawables_support.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/renderer/Texture2D.h"

using engine::BMFontConfiguration;
using engine::Label;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::TextHAlignment;
using engine::TextVAlignment;
using engine::Vec2;

namespace {

// tiny.fnt: size 16, line height 20; "A" 10 x 12 at (0, 0), offsets (1, 2), advance 11; "V" 10 x 12
// at (10, 0), offsets (0, 2), advance 10; "a" 8 x 8 at (20, 16), offsets (1, 6), advance 9; " "
// advance 5; kerning A-V -2.
const std::string kFont = std::string(GAME_FIXTURES_DIR) + "/engine/tiny.fnt";

class LabelTest : public drawables_test::DrawablesTest {};

TEST_F(LabelTest, ReadsTheFontFile) {
    BMFontConfiguration* config = BMFontConfiguration::create(kFont);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getFaceName(), "Tiny Test");
    EXPECT_EQ(config->getFontSize(), 16);
    EXPECT_EQ(config->getCommonHeight(), 20);
    EXPECT_EQ(config->getGlyphCount(), 4u);
    // The atlas name comes back as a full path in the folder of the font file, not as the bare
    // picture name.
    EXPECT_EQ(config->getAtlasName(), std::string(GAME_FIXTURES_DIR) + "/engine/tiny.png");
    const engine::BMFontDef* a = config->getFontDef('a');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->rect, Rect(20, 16, 8, 8));
    EXPECT_EQ(a->xOffset, 1);
    EXPECT_EQ(a->yOffset, 6);
    EXPECT_EQ(a->xAdvance, 9);
    EXPECT_EQ(config->getFontDef('b'), nullptr);
    EXPECT_EQ(config->getKerning('A', 'V'), -2);
    // Kerning belongs to an ordered pair, so the reversed pair has none.
    EXPECT_EQ(config->getKerning('V', 'A'), 0);
    EXPECT_EQ(BMFontConfiguration::create(kFont), config);  // cached
    EXPECT_EQ(BMFontConfiguration::create("none.fnt"), nullptr);
}

// A line is as wide as the sum of its advances plus kerning, not the extent of its glyphs. "AV"
// gives 11 - 2 + 10 = 19, "A a" gives 11 + 5 + 9 = 25, and "AbA" gives 11 + 11 = 22 because "b" is
// not in the font. The height is 20 per line, and an empty text has no line at all.
TEST_F(LabelTest, BitmapFontMetrics) {
    struct Case {
        const char* text;
        Size content;
        int lines;
    };
    const Case cases[] = {
        {"A", Size(11, 20), 1},     {"AV", Size(19, 20), 1},  // kerning pulls V in by 2
        {"VA", Size(21, 20), 1},                              // no kerning that way
        {"A a", Size(25, 20), 1},                             // space advances 5
        {"Aa\nV", Size(20, 40), 2},                           // widest line, two line heights
        {"AbA", Size(22, 20), 1},                             // a missing glyph takes no room
        {"", Size(0, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* label = Label::createWithBMFont(kFont, c.text);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getContentSize(), c.content);
        EXPECT_EQ(label->getStringNumLines(), c.lines);
    }
    EXPECT_EQ(Label::createWithBMFont("missing.fnt", "A"), nullptr);
}

// A centre is the pen position plus the glyph's x offset plus half its width; vertically it is the
// top of the line minus the y offset minus half the height. For the first "A" that is 0 + 1 + 5 =
// 6 and 40 - 2 - 6 = 32.
TEST_F(LabelTest, LettersSitOnTheirGlyphs) {
    Label* label = Label::createWithBMFont(kFont, "AV\nAba");
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->getContentSize(), Size(20, 40));
    Sprite* a = label->getLetter(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getParent(), label);
    EXPECT_EQ(a->getTexture(), label->getTexture());
    EXPECT_EQ(a->getTextureRect(), Rect(0, 0, 10, 12));
    EXPECT_EQ(a->getPosition(), Vec2(6, 32));  // left 1, top 40 - 2
    Sprite* v = label->getLetter(1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getTextureRect(), Rect(10, 0, 10, 12));
    EXPECT_EQ(v->getPosition(), Vec2(14, 32));  // pen 11 - 2 kerning
    // Characters without a glyph still take up an index. In "AV\nAba" the newline is 2, "b" is 4
    // and the small "a" is 5.
    EXPECT_EQ(label->getLetter(2), nullptr);    // the newline
    EXPECT_EQ(label->getLetter(4), nullptr);    // "b" is not in the font
    Sprite* small = label->getLetter(5);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->getPosition(), Vec2(16, 10));  // pen 11, left 12; top 20 - 6
    EXPECT_EQ(label->getLetter(6), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);
    // Asking again returns the same sprite rather than a second one for the same character.
    EXPECT_EQ(label->getLetter(0), a);

    // Letters follow a new layout.
    label->setAlignment(TextHAlignment::RIGHT);
    EXPECT_EQ(label->getLetter(5)->getPosition(), Vec2(16, 10));  // the widest line does not move
    label->setString("VA");
    // Index 0 is now a "V", so the letter must show the other part of the atlas and not the one it
    // had as "A". Its centre is 0 + 5 = 5 across and 20 - 2 - 6 = 12 up.
    EXPECT_EQ(label->getLetter(0)->getTextureRect(), Rect(10, 0, 10, 12));
    EXPECT_EQ(label->getLetter(0)->getPosition(), Vec2(5, 12));
}

// The second line is 10 wide in a block of 20, which leaves 10 to share out. Left alignment shifts
// the "V" by 0, centre by 5 and right by 10, so its centre moves from 5 to 10 and 15. It has index
// 3 because the newline counts.
TEST_F(LabelTest, AlignmentOfShorterLines) {
    struct Case {
        TextHAlignment align;
        float vX;  // centre of "V" on the second line
    };
    for (const Case c :
         {Case{TextHAlignment::LEFT, 5}, Case{TextHAlignment::CENTER, 10}, Case{TextHAlignment::RIGHT, 15}}) {
        Label* label = Label::createWithBMFont(kFont, "Aa\nV", c.align);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getLetter(3)->getPosition(), Vec2(c.vX, 12));
    }
}

TEST_F(LabelTest, FontSizeLineHeightAndKerningScaleTheLayout) {
    Label* label = Label::createWithBMFont(kFont, "AV");
    ASSERT_NE(label, nullptr);
    label->setBMFontSize(32);
    EXPECT_FLOAT_EQ(label->getBMFontSize(), 32);
    // The font is made for size 16, so 32 doubles the layout: 19 x 20 becomes 38 x 40.
    EXPECT_EQ(label->getContentSize(), Size(38, 40));
    EXPECT_FLOAT_EQ(label->getLetter(1)->getScale(), 2.f);
    // Zero brings back the size stored in the font file.
    label->setBMFontSize(0);
    EXPECT_FLOAT_EQ(label->getBMFontSize(), 16);

    label->setAdditionalKerning(3);
    // The extra 3 counts once for two letters: 19 + 3 = 22.
    EXPECT_EQ(label->getContentSize(), Size(22, 20));
    label->setAdditionalKerning(0);

    label->setString("A\nA");
    label->setLineHeight(30);
    // The line height of 30 replaces the font's 20, so two lines take 60. The width is again that
    // of one "A", since the extra kerning was reset first.
    EXPECT_EQ(label->getContentSize(), Size(11, 60));
    EXPECT_FLOAT_EQ(label->getLineHeight(), 30);
}

// Unwrapped, "Aa Aa" would be 20 + 5 + 20 = 45 wide, so the limit of 25 breaks it at the space.
// The space keeps its index, which makes the second "A" number 3.
TEST_F(LabelTest, WrapsAtTheMaximumLineWidth) {
    Label* label = Label::createWithBMFont(kFont, "Aa Aa", TextHAlignment::LEFT, 25);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getContentSize(), Size(20, 40));  // the breaking space belongs to no line
    EXPECT_EQ(label->getLetter(3)->getPosition(), Vec2(6, 12));
}

// Widths follow from the font size: "abc" at 20 is 3 * 10 = 30, and two wide characters are 2 * 20
// = 40. In the third row the longer line has five characters of 5, giving 25, with two lines of 10
// in height; the length of 7 includes the newline.
TEST_F(LabelTest, SystemFontMetric) {
    struct Case {
        const char* text;
        float size;
        Size content;
        int length;
    };
    const Case cases[] = {
        {"abc", 20, Size(30, 20), 3},
        {"\xe4\xb8\xad\xe6\x96\x87", 20, Size(40, 20), 2},  // two wide characters
        {"h\xc3\xa9llo\n!", 10, Size(25, 20), 7},           // UTF-8 counts by code point
        {"", 20, Size(0, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* label = Label::createWithSystemFont(c.text, "Arial", c.size);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getLabelType(), Label::LabelType::SYSTEM_FONT);
        EXPECT_EQ(label->getContentSize(), c.content);
        EXPECT_EQ(label->getStringLength(), c.length);
        EXPECT_EQ(label->getString(), c.text);
    }
}

TEST_F(LabelTest, SystemFontDimensionsAlignmentAndLetters) {
    Label* label = Label::createWithSystemFont("ab", "Arial", 20, Size(100, 50), TextHAlignment::CENTER,
                                               TextVAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(100, 50));
    Sprite* letter = label->getLetter(0);
    ASSERT_NE(letter, nullptr);
    // The text is 20 wide in a box of 100, so it starts at 40 and the first letter's centre is 45.
    // Vertically it is the middle of 50.
    EXPECT_EQ(letter->getPosition(), Vec2(45, 25));
    EXPECT_EQ(letter->getContentSize(), Size(10, 20));
    label->setAlignment(TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
    // The pointer fetched earlier is used again, so the existing letter must have moved. Right
    // alignment starts the text at 80, and at the bottom a letter 20 high has its centre at 10.
    EXPECT_EQ(letter->getPosition(), Vec2(85, 10));

    label->setString("hello world foo");
    label->setAlignment(TextHAlignment::LEFT, TextVAlignment::TOP);
    // A height of 0 leaves the height to the text, so two lines of 20 make 40 while the width
    // stays fixed at 100.
    label->setDimensions(100, 0);
    EXPECT_EQ(label->getStringNumLines(), 2);  // "hello world" would be 110 wide
    EXPECT_EQ(label->getContentSize(), Size(100, 40));
    EXPECT_EQ(label->getLetter(6)->getPosition(), Vec2(5, 10));  // "w" starts the second line
}

// At size 20 the text would be 110 wide in a box of 60. The overflow mode decides whether the box
// stays and the font shrinks, or the font stays and the box grows taller. The size used for
// drawing is reported separately from the requested size, which must not change.
TEST_F(LabelTest, OverflowShrinksOrResizes) {
    Label* label = Label::createWithSystemFont("hello world", "Arial", 20, Size(60, 20));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(60, 20));
    EXPECT_FLOAT_EQ(label->getRenderingFontSize(), 20);
    label->setOverflow(Label::Overflow::SHRINK);
    // One line of 11 characters fits 60 only at size 10.
    EXPECT_FLOAT_EQ(label->getRenderingFontSize(), 10);
    EXPECT_EQ(label->getStringNumLines(), 1);
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 20);
    EXPECT_EQ(label->getContentSize(), Size(60, 20));

    label->setOverflow(Label::Overflow::RESIZE_HEIGHT);
    EXPECT_FLOAT_EQ(label->getRenderingFontSize(), 20);
    // Both words are 50 wide at size 20 and need a line each within 60, so the height becomes 2 *
    // 20 = 40.
    EXPECT_EQ(label->getContentSize(), Size(60, 40));

    Label* bm = Label::createWithBMFont(kFont, "AVAVA");
    ASSERT_NE(bm, nullptr);
    bm->setDimensions(30, 20);
    bm->setOverflow(Label::Overflow::SHRINK);
    // "AVAVA" is 3 * 11 + 2 * 10 - 2 * 2 = 49 wide at size 16, too much for 30, so it has to be
    // drawn smaller.
    EXPECT_LT(bm->getRenderingFontSize(), 16.f);
    EXPECT_FLOAT_EQ(bm->getBMFontSize(), 16);
}

TEST_F(LabelTest, SwitchesBetweenFontKinds) {
    Label* label = Label::createWithSystemFont("AV", "Arial", 20);
    ASSERT_TRUE(label->setBMFontFilePath(kFont));
    EXPECT_EQ(label->getLabelType(), Label::LabelType::BMFONT);
    EXPECT_EQ(label->getContentSize(), Size(19, 20));
    // A font that cannot be loaded must leave the label as it was, so the earlier path is still
    // reported.
    EXPECT_FALSE(label->setBMFontFilePath("missing.fnt"));
    EXPECT_EQ(label->getBMFontFilePath(), kFont);
    // Naming a system font is enough to turn the bitmap label back into a system font label.
    label->setSystemFontName("Marker Felt");
    EXPECT_EQ(label->getLabelType(), Label::LabelType::SYSTEM_FONT);
    EXPECT_EQ(label->getSystemFontName(), "Marker Felt");
    label->setSystemFontSize(10);
    EXPECT_EQ(label->getContentSize(), Size(10, 10));

    label->setTextColor(engine::Color4B(1, 2, 3, 4));
    EXPECT_EQ(label->getTextColor(), engine::Color4B(1, 2, 3, 4));
    label->setColor(engine::Color3B(9, 8, 7));
    Sprite* letter = label->getLetter(0);
    ASSERT_NE(letter, nullptr);
    // The letter is created after both colours were set and takes the node colour, not the text
    // colour of 1, 2, 3.
    EXPECT_EQ(letter->getDisplayedColor(), engine::Color3B(9, 8, 7));
}

}  // namespace
