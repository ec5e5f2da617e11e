#pragma once

#include <cstddef>
#include <string>

namespace engine {
namespace utf8 {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Reads the sequence that starts at `text[pos]` (pos < text.size()): stores its code point and
// its length in bytes (1 to 4) and returns true. Returns false for a byte that starts no
// sequence and for a sequence cut short or with a bad continuation byte. Overlong forms,
// surrogates and values past U+10FFFF are read as they stand (see isShortestScalar).
bool readSequence(const std::string& text, size_t pos, char32_t* codePoint, size_t* length);

// True when `codePoint` is a Unicode scalar value (at most U+10FFFF, no surrogate) and
// `length` bytes is its shortest form.
bool isShortestScalar(char32_t codePoint, size_t length);

}  // namespace utf8
}  // namespace engine
