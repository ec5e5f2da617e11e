#pragma once

#include <string>

// Fixed-width base-64 digit groups over a digit alphabet (a digit's value is its position).
namespace base64digits {

extern const char* const kAlphabet;  // "0-9A-Za-z-_"
const std::string& globalAlphabet();

// '0'-'9' 0-9, 'A'-'Z' 10-35, 'a'-'z' 36-61, '+'/'-' 62, '/'/'_' 63, anything else 0.
int toInt(char c);
// Prints an error line and gives "." above 63 and "," below 0.
char toChar(const std::string& alphabet, int n);
// Most significant digit first.
int toInt(const std::string& text);
std::string toStr(const std::string& alphabet, int value, int width);

}  // namespace base64digits
