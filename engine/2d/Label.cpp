/*
 * Parses text bitmap-font descriptions into shared, cached configurations and turns a label's
 * string into positioned letter boxes. Text goes through setString into code points, and
 * updateContent then runs layoutAt, once or repeatedly while shrinking, stores the letters and the
 * content size, and brings existing letter sprites into line. Setters that affect layout store
 * their value first and then call updateContent, so getters and letters match the latest settings.
 * Letter sprites are created only by getLetter and live in a map keyed by code-point index, which
 * holds its own reference to each of them.
 */
#include "engine/2d/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <sstream>

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {

// Keyed by full path. Each entry owns one reference to its configuration, given up in
// purgeCachedData. The function-local static is built on first use, so it does not depend on
// initialisation order between source files.
std::unordered_map<std::string, BMFontConfiguration*>& fontCache() {
    static std::unordered_map<std::string, BMFontConfiguration*> cache;
    return cache;
}

// UTF-8 to code points; a malformed sequence gives U+FFFD for its first byte.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    // The byte count is an upper bound, since every code point takes at least one byte.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        size_t length = 0;
        if (utf8::readSequence(text, i, &cp, &length)) {
            out.push_back(cp);
            i += length;
        } else {
            out.push_back(utf8::kReplacementCharacter);
            // Skipping a single byte lets decoding pick up again at the next valid sequence, so
            // one bad byte costs one replacement character and not the rest of the text.
            ++i;
        }
    }
    return out;
}

// Used both for the system-font advance and for wrapping. U+4E00 is wide, while U+20AC falls in
// the excluded range and stays narrow.
bool isWide(char32_t c) {
    return c >= 0x1100 && !(c >= 0x2000 && c < 0x2E80);
}
bool isSpace(char32_t c) {
    return c == ' ' || c == '\t';
}

// key=value pairs of one ".fnt" line; quoted values keep their spaces.
std::unordered_map<std::string, std::string> fntPairs(const std::string& line) {
    // For face="My Font" size=-32 this gives face -> My Font and size -> -32. Values stay strings,
    // and a repeated key keeps its last value.
    std::unordered_map<std::string, std::string> pairs;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        const std::string key = line.substr(keyStart, i - keyStart);
        // A word with no '=' is dropped. The index already stands on the blank after it or at the
        // end of the line, so the loop still moves forward.
        if (i >= n || line[i] != '=') continue;
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            // An unterminated quote takes the rest of the line as its value.
            const size_t end = close == std::string::npos ? n : close;
            value = line.substr(i + 1, end - i - 1);
            i = close == std::string::npos ? n : close + 1;
        } else {
            const size_t valueStart = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        if (!key.empty()) pairs[key] = value;
    }
    return pairs;
}

// A missing key and a value that does not start with a number both read as 0, so callers cannot
// tell them from a real 0. That is why a "char" line without a page counts as page 0.
int intOf(const std::unordered_map<std::string, std::string>& pairs, const char* key) {
    auto it = pairs.find(key);
    return it == pairs.end() ? 0 : std::atoi(it->second.c_str());
}

uint64_t kerningKey(uint32_t first, uint32_t second) {
    // Widening to 64 bits has to come before the shift, because shifting a 32-bit value by 32 is
    // undefined. The order of the pair matters: (65, 86) and (86, 65) give different keys.
    return (static_cast<uint64_t>(first) << 32) | second;
}

}  // namespace

// --- BMFontConfiguration --------------------------------------------------------------------------

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
    // Resolving first makes different spellings of the same file share one cache entry.
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fntFile);
    if (fullPath.empty()) return nullptr;
    auto& cache = fontCache();
    auto it = cache.find(fullPath);
    if (it != cache.end()) return it->second;
    auto* config = new (std::nothrow) BMFontConfiguration();
    // A failed read is not cached, so the next call for the same file tries again.
    if (!config || !config->initWithFNTfile(fullPath)) {
        delete config;
        return nullptr;
    }
    // The cache keeps the reference the object was created with, so the caller gets a borrowed
    // pointer and must retain it to hold on to it, as setBMFontFilePath does.
    cache.emplace(fullPath, config);
    return config;
}

void BMFontConfiguration::purgeCachedData() {
    // Labels that retained their configuration keep it alive after this. A later create() for the
    // same path reads the file again and yields a different object.
    for (auto& entry : fontCache()) entry.second->release();
    fontCache().clear();
}

bool BMFontConfiguration::initWithFNTfile(const std::string& fntFile) {
    auto* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(fntFile);
    if (fullPath.empty()) return false;
    return initWithString(files->getStringFromFile(fullPath), fullPath);
}

bool BMFontConfiguration::initWithString(const std::string& text, const std::string& fntFullPath) {
    if (text.empty()) return false;
    if (text.compare(0, 3, "BMF") == 0) {
        log("BMFontConfiguration: binary font files are not read: %s", fntFullPath.c_str());
        return false;
    }
    _fontDefs.clear();
    _kerning.clear();
    _atlasName.clear();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        // '\r' ends the keyword too, because getline leaves it in place on files with CRLF line
        // ends.
        const size_t end = line.find_first_of(" \t\r", start);
        const std::string keyword =
            line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string rest = end == std::string::npos ? std::string() : line.substr(end);
        // Keywords are compared whole, so count lines such as "chars" or "kernings" match no
        // branch and are ignored.
        if (keyword == "info") {
            const auto pairs = fntPairs(rest);
            auto face = pairs.find("face");
            if (face != pairs.end()) _faceName = face->second;
            // The size may be written as a negative number: -32 is stored as 32.
            _fontSize = std::abs(intOf(pairs, "size"));
        } else if (keyword == "common") {
            const auto pairs = fntPairs(rest);
            _commonHeight = intOf(pairs, "lineHeight");
            _base = intOf(pairs, "base");
            if (intOf(pairs, "pages") > 1)
                log("BMFontConfiguration: only page 0 is used: %s", fntFullPath.c_str());
        } else if (keyword == "page") {
            const auto pairs = fntPairs(rest);
            auto file = pairs.find("file");
            if (intOf(pairs, "id") == 0 && file != pairs.end()) {
                // The page name is relative to the ".fnt" file, so it is resolved against that
                // file's full path and not against the search paths alone.
                _atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(file->second, fntFullPath);
            }
        } else if (keyword == "char") {
            const auto pairs = fntPairs(rest);
            // Only the page 0 texture is kept, so a rectangle on another page would cut its glyph
            // out of the wrong image.
            if (intOf(pairs, "page") != 0) continue;
            BMFontDef def;
            def.charID = static_cast<uint32_t>(intOf(pairs, "id"));
            def.rect =
                Rect(static_cast<float>(intOf(pairs, "x")), static_cast<float>(intOf(pairs, "y")),
                     static_cast<float>(intOf(pairs, "width")), static_cast<float>(intOf(pairs, "height")));
            def.xOffset = static_cast<short>(intOf(pairs, "xoffset"));
            def.yOffset = static_cast<short>(intOf(pairs, "yoffset"));
            def.xAdvance = static_cast<short>(intOf(pairs, "xadvance"));
            // A later line with the same id replaces the earlier glyph.
            _fontDefs[def.charID] = def;
        } else if (keyword == "kerning") {
            const auto pairs = fntPairs(rest);
            _kerning[kerningKey(static_cast<uint32_t>(intOf(pairs, "first")),
                                static_cast<uint32_t>(intOf(pairs, "second")))] = intOf(pairs, "amount");
        }
    }
    // Without a texture or glyphs nothing could be drawn, so the whole font is refused. Missing
    // kerning is accepted and reads as 0.
    if (_atlasName.empty() || _fontDefs.empty()) {
        log("BMFontConfiguration: no page or no glyphs in %s", fntFullPath.c_str());
        return false;
    }
    // scaleFor divides by this size, so a font that gives none falls back to its line height.
    if (_fontSize == 0) _fontSize = _commonHeight;
    return true;
}

const BMFontDef* BMFontConfiguration::getFontDef(uint32_t charID) const {
    auto it = _fontDefs.find(charID);
    return it == _fontDefs.end() ? nullptr : &it->second;
}

int BMFontConfiguration::getKerning(uint32_t first, uint32_t second) const {
    auto it = _kerning.find(kerningKey(first, second));
    return it == _kerning.end() ? 0 : it->second;
}

// --- Label -----------------------------------------------------------------------------------------

Label* Label::create() {
    auto* label = new (std::nothrow) Label();
    if (label && label->init()) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    Label* label = create();
    if (!label) return nullptr;
    label->_systemFont = font;
    label->_systemFontSize = fontSize;
    label->_dimensions = dimensions;
    label->_hAlignment = hAlignment;
    label->_vAlignment = vAlignment;
    label->setString(text);
    label->updateContent();
    return label;
}

Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text,
                               TextHAlignment hAlignment, int maxLineWidth, const Vec2& imageOffset) {
    Label* label = create();
    if (!label) return nullptr;
    // The label was autoreleased by create(), so it needs no delete on failure.
    if (!label->setBMFontFilePath(bmfontPath, imageOffset)) return nullptr;
    label->_hAlignment = hAlignment;
    label->_maxLineWidth = static_cast<float>(maxLineWidth);
    label->setString(text);
    label->updateContent();
    return label;
}

Label::Label() = default;

Label::~Label() {
    // Gives back the references taken in getLetter. The label's hold on these sprites as its
    // children is separate.
    for (auto& entry : _letterSprites) entry.second->release();
    safeRelease(_fontTexture);
    safeRelease(_fontConfig);
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    updateContent();
    return true;
}

std::string Label::getDescription() const {
    return "<Label | Tag = " + std::to_string(_tag) + ", Label = '" + _text + "'>";
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset, float fontSize) {
    // The configuration and the texture are both obtained before any member changes, so either
    // failure leaves the label as it was.
    BMFontConfiguration* config = BMFontConfiguration::create(bmfontFilePath);
    if (!config) {
        log("Label: bitmap font %s cannot be read", bmfontFilePath.c_str());
        return false;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(config->getAtlasName());
    if (!texture) {
        log("Label: texture %s of bitmap font %s cannot be loaded", config->getAtlasName().c_str(),
            bmfontFilePath.c_str());
        return false;
    }
    // The new object is retained before the old one is released, because both can be the same
    // object when the same font is set again. The texture below follows the same order.
    config->retain();
    safeRelease(_fontConfig);
    _fontConfig = config;
    texture->retain();
    safeRelease(_fontTexture);
    _fontTexture = texture;
    _bmFontPath = bmfontFilePath;
    _imageOffset = imageOffset;
    if (fontSize > 0.f) _bmFontSize = fontSize;
    _labelType = LabelType::BMFONT;
    // Existing sprites were made for the previous font or label type, so they are dropped and
    // getLetter makes new ones on request. A Sprite pointer kept from an earlier getLetter call is
    // no longer the label's letter after this.
    for (auto& entry : _letterSprites) {
        entry.second->removeFromParent();
        entry.second->release();
    }
    _letterSprites.clear();
    updateContent();
    return true;
}

void Label::setBMFontSize(float fontSize) {
    // Zero and negative sizes both select the font's own size, which getBMFontSize looks up.
    _bmFontSize = fontSize > 0.f ? fontSize : 0.f;
    updateContent();
}

float Label::getBMFontSize() const {
    if (_bmFontSize > 0.f) return _bmFontSize;
    return _fontConfig ? static_cast<float>(_fontConfig->getFontSize()) : 0.f;
}

void Label::setSystemFontName(const std::string& font) {
    _systemFont = font;
    // Letter sprites are discarded only when the type changes, since those of a bitmap font carry
    // its texture. From one system font to another they are kept and only updated.
    if (_labelType != LabelType::SYSTEM_FONT) {
        _labelType = LabelType::SYSTEM_FONT;
        for (auto& entry : _letterSprites) {
            entry.second->removeFromParent();
            entry.second->release();
        }
        _letterSprites.clear();
    }
    updateContent();
}

void Label::setSystemFontSize(float fontSize) {
    _systemFontSize = fontSize;
    updateContent();
}

void Label::setString(const std::string& text) {
    // An empty string does not take this shortcut, so setting "" runs the layout each time.
    if (text == _text && !_utf32.empty()) return;
    _text = text;
    _utf32 = decodeUtf8(text);
    updateContent();
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    updateContent();
}

void Label::setHorizontalAlignment(TextHAlignment hAlignment) {
    _hAlignment = hAlignment;
    updateContent();
}

void Label::setVerticalAlignment(TextVAlignment vAlignment) {
    _vAlignment = vAlignment;
    updateContent();
}

void Label::setDimensions(float width, float height) {
    // 0 means no limit on that axis, so negative values are turned into it.
    _dimensions = Size(std::max(0.f, width), std::max(0.f, height));
    updateContent();
}

void Label::setMaxLineWidth(float maxLineWidth) {
    // Takes effect only while the dimensions' width is 0, as layoutAt prefers that width for
    // wrapping.
    _maxLineWidth = std::max(0.f, maxLineWidth);
    updateContent();
}

void Label::setOverflow(Overflow overflow) {
    _overflow = overflow;
    updateContent();
}

void Label::setLineHeight(float height) {
    _lineHeight = std::max(0.f, height);
    updateContent();
}

float Label::getLineHeight() const {
    // Uses the size of the last layout, so for a shrunken label this is the reduced line height
    // unless a fixed one is set.
    return lineHeightFor(scaleFor(_renderingFontSize));
}

void Label::setAdditionalKerning(float space) {
    _additionalKerning = space;
    updateContent();
}

// The unit of the result depends on the type. A bitmap font gets a factor: size 16 on a font of
// size 32 gives 0.5. A system font gets the font size itself, because its metric is expressed in
// fractions of that size.
float Label::scaleFor(float fontSize) const {
    if (_labelType == LabelType::BMFONT) {
        const int own = _fontConfig ? _fontConfig->getFontSize() : 0;
        return own > 0 ? fontSize / static_cast<float>(own) : 1.f;
    }
    return fontSize;
}

float Label::lineHeightFor(float scale) const {
    if (_labelType == LabelType::BMFONT) {
        // A height set by hand is used as it is, so it does not get smaller when SHRINK reduces
        // the font size.
        if (_lineHeight > 0.f) return _lineHeight;
        return _fontConfig ? _fontConfig->getCommonHeight() * scale : 0.f;
    }
    return scale;  // one font size
}

// Returns metrics already scaled, except for the texture rectangle, which stays in the font's own
// pixels. An invalid glyph takes no advance and no kerning, yet its character keeps its index in
// the text.
Label::Glyph Label::glyphFor(char32_t c, float scale) const {
    Glyph g;
    if (c == '\n') return g;
    if (_labelType == LabelType::BMFONT) {
        const BMFontDef* def = _fontConfig ? _fontConfig->getFontDef(static_cast<uint32_t>(c)) : nullptr;
        if (!def) return g;
        g.valid = true;
        g.advance = def->xAdvance * scale;
        g.xOffset = def->xOffset * scale;
        g.yOffset = def->yOffset * scale;
        g.width = def->rect.size.width * scale;
        g.height = def->rect.size.height * scale;
        g.rect = def->rect;
        // The image offset moves only where the glyph is read in the texture, not where it is
        // placed.
        g.rect.origin += _imageOffset;
        return g;
    }
    g.valid = true;
    g.advance = (isWide(c) ? 1.f : 0.5f) * scale;
    g.width = g.advance;
    g.height = scale;
    return g;
}

float Label::kerningBetween(char32_t a, char32_t b, float scale) const {
    // The additional kerning is not scaled, while the font's is: an additional 3 and a font amount
    // of -2 at scale 0.5 give 2.
    float k = _additionalKerning;
    if (_labelType == LabelType::BMFONT && _fontConfig) {
        k += _fontConfig->getKerning(static_cast<uint32_t>(a), static_cast<uint32_t>(b)) * scale;
    }
    return k;
}

// Works in three passes: measure each character, assign lines and pen positions, then align once
// the line widths and box are known. It changes no member, so updateContent can call it repeatedly
// with different sizes.
Size Label::layoutAt(float fontSize, std::vector<LetterInfo>* letters) const {
    const float scale = scaleFor(fontSize);
    const float lineH = lineHeightFor(scale);
    const float wrap = _dimensions.width > 0.f ? _dimensions.width : _maxLineWidth;
    const size_t n = _utf32.size();

    std::vector<LetterInfo>& out = *letters;
    // One record per code point, newlines included, so the indices match those given to getLetter.
    out.assign(n, LetterInfo());
    std::vector<float> penX(n, 0.f);
    std::vector<Glyph> glyphs(n);
    for (size_t i = 0; i < n; ++i) {
        out[i].character = _utf32[i];
        glyphs[i] = glyphFor(_utf32[i], scale);
    }

    // Line state.
    std::vector<float> lineWidths;
    int line = 0;
    float x = 0.f;
    float widthToLastGlyph = 0.f;  // x after the line's last character that is not a space
    bool lineHasGlyph = false;
    bool softLine = false;  // the line began at a soft break
    char32_t prev = 0;
    bool hasPrev = false;

    auto breakLine = [&](bool soft) {
        // A soft break leaves out trailing spaces, which would otherwise shift centred and
        // right-aligned lines. A line ended by a newline keeps them in its width.
        lineWidths.push_back(soft ? widthToLastGlyph : x);
        ++line;
        x = widthToLastGlyph = 0.f;
        lineHasGlyph = false;
        softLine = soft;
        // The first character of a line gets no kerning against the last one of the line before.
        hasPrev = false;
    };
    auto advanceOf = [&](size_t k, char32_t before, bool hasBefore) {
        return (hasBefore ? kerningBetween(before, _utf32[k], scale) : 0.f) + glyphs[k].advance;
    };
    auto place = [&](size_t k) {
        // The line is recorded even for characters without a glyph, because updateContent reads it
        // from the last letter to count lines.
        out[k].line = line;
        if (!glyphs[k].valid) return;
        if (hasPrev) x += kerningBetween(prev, _utf32[k], scale);
        penX[k] = x;
        x += glyphs[k].advance;
        prev = _utf32[k];
        hasPrev = true;
        if (!isSpace(_utf32[k])) {
            lineHasGlyph = true;
            widthToLastGlyph = x;
        }
    };

    size_t i = 0;
    while (i < n) {
        const char32_t c = _utf32[i];
        if (c == '\n') {
            out[i].line = line;
            breakLine(false);
            ++i;
        } else if (wrap <= 0.f) {
            place(i++);
        } else if (isSpace(c)) {
            if (softLine && !lineHasGlyph) {
                glyphs[i].valid = false;  // spaces where a line breaks take no room
                out[i].line = line;
            } else {
                place(i);
            }
            ++i;
        } else {
            // A word runs to the next space or newline; a wide character is a word of its own.
            size_t end = i + 1;
            if (!isWide(c)) {
                while (end < n && !isSpace(_utf32[end]) && _utf32[end] != '\n' && !isWide(_utf32[end])) ++end;
            }
            float w = 0.f;
            // Measures with copies of the pen state, as the word may still move to the next line.
            char32_t p = prev;
            bool hp = hasPrev;
            for (size_t k = i; k < end; ++k) {
                if (!glyphs[k].valid) continue;
                w += advanceOf(k, p, hp);
                p = _utf32[k];
                hp = true;
            }
            // With a system font of size 10 and a width of 20, "ab cd" has x = 15 after the space
            // and a word 10 wide. 25 passes 20, so "cd" moves down and the first line is stored
            // with width 10. The lineHasGlyph test keeps a word that is too long from leaving an
            // empty line before it.
            if (lineHasGlyph && x + w > wrap) breakLine(true);
            // At size 10 and width 12, "abcdef" becomes "ab", "cd", "ef". Each line takes at least
            // one glyph, even one wider than the limit, so a very narrow width cannot produce
            // endless breaks.
            for (size_t k = i; k < end; ++k) {
                // A word longer than the line breaks between characters.
                if (glyphs[k].valid && lineHasGlyph && x + advanceOf(k, prev, hasPrev) > wrap)
                    breakLine(true);
                place(k);
            }
            i = end;
        }
    }
    // Closes the last line, which no break has ended. A text ending in a newline therefore gets a
    // final line of width 0.
    lineWidths.push_back(x);

    float textWidth = 0.f;
    for (float w : lineWidths) textWidth = std::max(textWidth, w);
    // Even an empty text has one entry in lineWidths, so its height of 0 needs its own case.
    const float textHeight = n == 0 ? 0.f : lineH * static_cast<float>(lineWidths.size());

    const float boxWidth = _dimensions.width > 0.f ? _dimensions.width : textWidth;
    const float boxHeight =
        (_dimensions.height > 0.f && _overflow != Overflow::RESIZE_HEIGHT) ? _dimensions.height : textHeight;
    // The y axis points up, so this is the upper edge of the text block. For a box 100 high and
    // text 40 high it is 100 for TOP, 70 for CENTER and 40 for BOTTOM.
    float top = boxHeight;
    if (_vAlignment == TextVAlignment::CENTER)
        top = boxHeight - (boxHeight - textHeight) / 2.f;
    else if (_vAlignment == TextVAlignment::BOTTOM)
        top = textHeight;

    for (size_t k = 0; k < n; ++k) {
        LetterInfo& info = out[k];
        const Glyph& g = glyphs[k];
        info.valid = g.valid;
        if (!g.valid) continue;
        const int l = info.line;
        float offset = 0.f;
        if (_hAlignment == TextHAlignment::CENTER)
            offset = (boxWidth - lineWidths[l]) / 2.f;
        else if (_hAlignment == TextHAlignment::RIGHT)
            offset = boxWidth - lineWidths[l];
        const float left = offset + penX[k] + g.xOffset;
        const float glyphTop = top - lineH * static_cast<float>(l) - g.yOffset;
        info.textureRect = g.rect;
        info.size = Size(g.width, g.height);
        // Sprites are anchored at their middle, so the centre of the glyph box is stored and not
        // its corner.
        info.position = Vec2(left + g.width / 2.f, glyphTop - g.height / 2.f);
    }
    return Size(textWidth, textHeight);
}

void Label::updateContent() {
    float fontSize = _labelType == LabelType::BMFONT ? getBMFontSize() : _systemFontSize;
    std::vector<LetterInfo> letters;
    Size text = layoutAt(fontSize, &letters);
    if (_overflow == Overflow::SHRINK && (_dimensions.width > 0.f || _dimensions.height > 0.f)) {
        const auto fits = [&](const Size& s) {
            // The small tolerance keeps rounding in the summed advances from forcing one more
            // shrink step.
            return (_dimensions.width <= 0.f || s.width <= _dimensions.width + 1e-3f) &&
                   (_dimensions.height <= 0.f || s.height <= _dimensions.height + 1e-3f);
        };
        // Stops at size 1 even if the text still does not fit. From 12.5 the sizes go 11.5, 10.5
        // and so on to 1.5, then 1.
        while (!fits(text) && fontSize > 1.f) {
            fontSize = std::max(1.f, fontSize - 1.f);
            text = layoutAt(fontSize, &letters);
        }
    }
    _renderingFontSize = fontSize;
    _letters.swap(letters);
    _numLines = _utf32.empty() ? 0 : _letters.back().line + (_utf32.back() == U'\n' ? 2 : 1);
    const float width = _dimensions.width > 0.f ? _dimensions.width : text.width;
    const float height =
        (_dimensions.height > 0.f && _overflow != Overflow::RESIZE_HEIGHT) ? _dimensions.height : text.height;
    Node::setContentSize(Size(width, height));
    // Has to come last, as it reads the letters and the rendering size stored above.
    updateLetterSprites();
}

void Label::updateLetterSprites() {
    const float f = Director::getInstance()->getContentScaleFactor();
    const float scale = _labelType == LabelType::BMFONT ? scaleFor(_renderingFontSize) : 1.f;
    for (auto it = _letterSprites.begin(); it != _letterSprites.end();) {
        const int index = it->first;
        Sprite* sprite = it->second;
        // After a text change an index may lie past the end or hold a newline or a missing glyph.
        // Such a sprite leaves the label and the map gives up its reference. Other sprites stay
        // with their index, even if the character there is now a different one.
        if (index < 0 || index >= static_cast<int>(_letters.size()) || !_letters[index].valid) {
            sprite->removeFromParent();
            sprite->release();
            // erase returns the next entry, so the loop must not advance again.
            it = _letterSprites.erase(it);
            continue;
        }
        const LetterInfo& info = _letters[index];
        if (_labelType == LabelType::BMFONT) {
            const Rect& r = info.textureRect;
            if (sprite->getTexture() != _fontTexture) sprite->setTexture(_fontTexture);
            // Glyph rectangles are in texture pixels and are divided by the content scale factor
            // before they reach the sprite.
            sprite->setTextureRect(Rect(r.origin.x / f, r.origin.y / f, r.size.width / f, r.size.height / f));
            sprite->setScale(scale);
        } else {
            // A system-font box already has its final size, so the sprite needs no scaling.
            sprite->setTextureRect(Rect(Vec2::ZERO, info.size));
            sprite->setScale(1.f);
        }
        sprite->setPosition(info.position);
        ++it;
    }
}

Sprite* Label::getLetter(int index) {
    if (index < 0 || index >= static_cast<int>(_letters.size()) || !_letters[index].valid) return nullptr;
    auto it = _letterSprites.find(index);
    if (it != _letterSprites.end()) return it->second;
    // The empty rectangle is only a start value, since updateLetterSprites sets the real one
    // below.
    Sprite* sprite = _labelType == LabelType::BMFONT ? Sprite::createWithTexture(_fontTexture, Rect::ZERO)
                                                     : Sprite::create();
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    // This reference belongs to the map, so the stored pointer stays valid even if the sprite is
    // removed from the label elsewhere.
    sprite->retain();
    _letterSprites.emplace(index, sprite);
    addChild(sprite);
    // The sprite must already be in the map here, because this call goes through the map to set
    // its rectangle, scale and position.
    updateLetterSprites();
    return sprite;
}

}  // namespace engine
