#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/base/Ref.h"

namespace engine {

class Sprite;
class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// One glyph of a bitmap font, as its ".fnt" file gives it (pixels).
struct BMFontDef {
    uint32_t charID = 0;
    Rect rect;  // in the font's texture, y down
    short xOffset = 0;
    short yOffset = 0;  // from the line's top to the glyph's top
    short xAdvance = 0;
};

// A bitmap font read from a text ".fnt" file: "info" (face, size), "common" (lineHeight, base),
// "page" (id 0, file: the texture beside the ".fnt" file), "char" (id, x, y, width, height,
// xoffset, yoffset, xadvance) and "kerning" (first, second, amount) lines. Cached by file.
class BMFontConfiguration : public Ref {
public:
    // The cached configuration of the file, read on first use; nullptr when it cannot be read.
    static BMFontConfiguration* create(const std::string& fntFile);
    static void purgeCachedData();

    bool initWithFNTfile(const std::string& fntFile);
    bool initWithString(const std::string& text, const std::string& fntFullPath);

    const std::string& getAtlasName() const { return _atlasName; }
    const std::string& getFaceName() const { return _faceName; }
    // The "info" size (taken as positive).
    int getFontSize() const { return _fontSize; }
    int getCommonHeight() const { return _commonHeight; }
    int getBase() const { return _base; }
    // nullptr for a character the font does not have.
    const BMFontDef* getFontDef(uint32_t charID) const;
    // The kerning to add between the two characters (0 when none is given).
    int getKerning(uint32_t first, uint32_t second) const;
    size_t getGlyphCount() const { return _fontDefs.size(); }

protected:
    BMFontConfiguration() = default;
    ~BMFontConfiguration() override = default;

    std::unordered_map<uint32_t, BMFontDef> _fontDefs;
    std::unordered_map<uint64_t, int> _kerning;
    std::string _atlasName;
    std::string _faceName;
    int _fontSize = 0;
    int _commonHeight = 0;
    int _base = 0;
};

// A text node in a system font or a bitmap font.
//
// System fonts are not rasterised; their layout uses this metric: a character advances half the
// font size (a full font size for wide characters: U+1100 and above, except U+2000..U+2E7F),
// a line is one font size high.
// Bitmap fonts use their glyphs: each advances by its xadvance plus the kerning with the next
// character plus the additional kerning, lines are the font's line height apart (or the line
// height set), all scaled by the bitmap font size over the font's own size.
//
// Lines break at "\n" and, when a width is given (dimensions or maximum line width), before a
// word that would pass it (a word longer than the width breaks between characters; wide
// characters are words of their own). A line's width is the sum of its advances; the spaces at
// which a line is broken belong to no line. The text's width is the widest line and its height
// the line count times the line height (an empty text is 0 x 0). The content size is the text's
// size, or the dimensions where they are not 0 (with RESIZE_HEIGHT the height is the text's).
// With SHRINK the font is made smaller, a point at a time, until the text fits the dimensions
// (getRenderingFontSize tells the size used). CLAMP only keeps the dimensions. Lines are aligned
// in the content box: horizontally by the line's width, vertically the whole text.
//
// Letters: every character has a letter record (index = position in the text, by code points);
// getLetter() makes a sprite of that letter (its glyph for a bitmap font, an untextured box of
// its advance and the line height for a system font), a child of the label placed over its
// glyph; newlines and characters the font lacks give no letter.
class Label : public Node {
public:
    enum class Overflow { NONE, CLAMP, SHRINK, RESIZE_HEIGHT };
    enum class LabelType { SYSTEM_FONT, BMFONT };

    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // nullptr when the font file cannot be read or its texture loaded.
    static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);

    bool init() override;

    // --- font ----------------------------------------------------------------------------------
    LabelType getLabelType() const { return _labelType; }
    // Makes this a bitmap-font label; false (label unchanged) when the font cannot be loaded.
    // `fontSize` 0 keeps the font's own size.
    bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO,
                           float fontSize = 0.f);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    void setBMFontSize(float fontSize);
    float getBMFontSize() const;
    // Makes this a system-font label.
    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return _systemFont; }
    void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return _systemFontSize; }
    // The font size the layout used (smaller than set when SHRINK had to shrink).
    float getRenderingFontSize() const { return _renderingFontSize; }
    BMFontConfiguration* getBMFontConfiguration() const { return _fontConfig; }
    Texture2D* getTexture() const { return _fontTexture; }

    // --- text ----------------------------------------------------------------------------------
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    // In code points.
    int getStringLength() const { return static_cast<int>(_utf32.size()); }
    int getStringNumLines() const { return _numLines; }

    // --- layout --------------------------------------------------------------------------------
    void setAlignment(TextHAlignment hAlignment) { setHorizontalAlignment(hAlignment); }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment);
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    void setVerticalAlignment(TextVAlignment vAlignment);
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    float getWidth() const { return _dimensions.width; }
    void setHeight(float height) { setDimensions(_dimensions.width, height); }
    float getHeight() const { return _dimensions.height; }
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }

    void setOverflow(Overflow overflow);
    Overflow getOverflow() const { return _overflow; }

    // Bitmap fonts: the distance between lines (0 restores the font's).
    void setLineHeight(float height);
    float getLineHeight() const;
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _additionalKerning; }

    // --- colour --------------------------------------------------------------------------------
    // The text colour of system fonts (white by default); the node colour tints every label.
    void setTextColor(const Color4B& color) { _textColor = color; }
    const Color4B& getTextColor() const { return _textColor; }

    // --- letters -------------------------------------------------------------------------------
    // The sprite of the letter at `index` (made on first request, kept up to date with the
    // layout); nullptr for newlines, characters the font lacks and indices outside the text.
    Sprite* getLetter(int index);

    struct LetterInfo {
        char32_t character = 0;
        bool valid = false;  // false for newlines and characters without a glyph
        int line = 0;
        Rect textureRect;  // the glyph's rectangle in the font texture (bitmap fonts)
        Vec2 position;     // centre of the glyph box in the label's space
        Size size;         // drawn size of the glyph box
    };
    const std::vector<LetterInfo>& getLettersInfo() const { return _letters; }

    std::string getDescription() const override;

protected:
    Label();
    ~Label() override;

    struct Glyph {
        bool valid = false;
        float advance = 0.f;
        float xOffset = 0.f;
        float yOffset = 0.f;
        float width = 0.f;
        float height = 0.f;
        Rect rect;
    };

    Glyph glyphFor(char32_t c, float scale) const;
    float kerningBetween(char32_t a, char32_t b, float scale) const;
    float lineHeightFor(float scale) const;
    float scaleFor(float fontSize) const;
    // Lays the text out at `fontSize`; returns the text's size.
    Size layoutAt(float fontSize, std::vector<LetterInfo>* letters) const;
    void updateContent();
    void updateLetterSprites();

    LabelType _labelType = LabelType::SYSTEM_FONT;
    std::string _systemFont = "Arial";
    float _systemFontSize = 12.f;
    std::string _bmFontPath;
    float _bmFontSize = 0.f;  // 0: the font's own size
    Vec2 _imageOffset;
    BMFontConfiguration* _fontConfig = nullptr;
    Texture2D* _fontTexture = nullptr;
    float _renderingFontSize = 12.f;

    std::string _text;
    std::u32string _utf32;
    int _numLines = 0;

    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    Size _dimensions;
    float _maxLineWidth = 0.f;
    Overflow _overflow = Overflow::NONE;
    float _lineHeight = 0.f;  // 0: the font's
    float _additionalKerning = 0.f;
    Color4B _textColor = Color4B::WHITE;

    std::vector<LetterInfo> _letters;
    std::map<int, Sprite*> _letterSprites;
};

}  // namespace engine
