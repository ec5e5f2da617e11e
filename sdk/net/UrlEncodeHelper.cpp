/*
 * Converts text to and from the form style of URL encoding, where a space travels as "+". Both
 * directions work byte by byte and keep no state, so a multi-byte UTF-8 character becomes several
 * escapes and is put together again on decoding.
 */
#include "sdk/net/UrlEncodeHelper.h"

namespace {

bool isUnreserved(unsigned char c) {
    // Explicit ranges keep the result independent of the locale. Bytes from 0x80 up match none of
    // them and get escaped.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

}  // namespace

unsigned char UrlEncodeHelper::ToHex(unsigned char value) {
    // Expects 0 to 15: 9 + 48 is 57, the character '9', and 10 + 55 is 65, the character 'A'.
    return static_cast<unsigned char>(value > 9 ? value + 55 : value + 48);
}

unsigned char UrlEncodeHelper::FromHex(unsigned char character) {
    // Both cases are accepted, so "%2f" and "%2F" decode alike. A character that is neither letter
    // nor digit counts as 0.
    if (character >= 'A' && character <= 'Z') return static_cast<unsigned char>(character - 'A' + 10);
    if (character >= 'a' && character <= 'z') return static_cast<unsigned char>(character - 'a' + 10);
    if (character >= '0' && character <= '9') return static_cast<unsigned char>(character - '0');
    return 0;
}

std::string UrlEncodeHelper::url_encode(const std::string& text) {
    std::string out;
    // Three characters per byte is the worst case, so the string does not have to grow in the
    // loop.
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            // High half first: '/' is 0x2F and becomes "%2F". A literal '+' becomes "%2B", which
            // keeps it distinct from an encoded space.
            out.push_back(static_cast<char>(ToHex(c >> 4)));
            out.push_back(static_cast<char>(ToHex(c & 0x0f)));
        }
    }
    return out;
}

std::string UrlEncodeHelper::url_decode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Each digit read advances i, so the loop continues after the escape. A digit missing
            // at the end of the text counts as 0: "%4" gives 4 * 16 + 0 = 64, the character '@'.
            const unsigned char high =
                i + 1 < text.size() ? FromHex(static_cast<unsigned char>(text[++i])) : 0;
            const unsigned char low =
                i + 1 < text.size() ? FromHex(static_cast<unsigned char>(text[++i])) : 0;
            out.push_back(static_cast<char>(high * 16 + low));
        } else {
            out.push_back(c);
        }
    }
    return out;
}
