#pragma once

#include <string>

// URL encoding of request data: letters, digits and "-._~" stay, a space becomes "+", every
// other byte becomes "%" and two upper-case hexadecimal digits.
class UrlEncodeHelper {
public:
    static std::string url_encode(const std::string& text);
    // "+" becomes a space and "%XY" one byte; a missing digit at the end counts as 0.
    static std::string url_decode(const std::string& text);

    static unsigned char ToHex(unsigned char value);
    // "0"-"9" are 0-9, letters of either case 10-35, anything else 0.
    static unsigned char FromHex(unsigned char character);
};
