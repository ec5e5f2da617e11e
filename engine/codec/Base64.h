// Standard Base64 (alphabet with "+" and "/", "=" padding, no line breaks).
#pragma once

#include <cstddef>
#include <string>

namespace engine {

std::string base64Encode(const unsigned char* data, std::size_t size);
std::string base64Encode(const std::string& bytes);

// Decodes padded Base64. Line breaks, spaces and tabs between characters are skipped. Returns
// false, with out cleared, for any other character outside the alphabet, a length that is not a
// multiple of four, or padding anywhere but at the end. The empty text decodes to no bytes.
bool base64Decode(const char* text, std::size_t size, std::string& out);
bool base64Decode(const std::string& text, std::string& out);

}  // namespace engine
