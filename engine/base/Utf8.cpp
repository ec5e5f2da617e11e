/*
 * Decodes one UTF-8 sequence at a time and judges the result separately. readSequence checks only
 * the byte structure; a strict caller then passes its code point and length to isShortestScalar.
 */
#include "engine/base/Utf8.h"

namespace engine {
namespace utf8 {

bool readSequence(const std::string& text, size_t pos, char32_t* codePoint, size_t* length) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    const unsigned char c = s[pos];
    size_t extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        cp = c;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F, extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F, extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07, extra = 3;
    } else {
        return false;
    }
    // pos + extra is the index of the last byte needed, so E2 82 at the end of the text fails here
    // before any read past it.
    if (pos + extra >= n) return false;
    for (size_t k = 1; k <= extra; ++k) {
        if ((s[pos + k] & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (s[pos + k] & 0x3F);
    }
    *codePoint = cp;
    *length = extra + 1;
    return true;
}

bool isShortestScalar(char32_t codePoint, size_t length) {
    // Indexed by length. C0 80 decodes to 0 with length 2, below 0x80, and is rejected as
    // overlong.
    static const char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (length < 1 || length > 4 || codePoint < kMinimum[length]) return false;
    if (length == 1) return codePoint < 0x80;
    return codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
}

}  // namespace utf8
}  // namespace engine
