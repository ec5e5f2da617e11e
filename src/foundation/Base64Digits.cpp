/*
 * Converts integers to and from base-64 digit text, most significant digit first. Writing looks
 * each digit up in the alphabet passed in, while reading uses fixed character ranges, so a number
 * survives the round trip only if that alphabet agrees with those ranges.
 */
#include "foundation/Base64Digits.h"

#include <cstdint>
#include <cstdio>

namespace base64digits {

const char* const kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";

const std::string& globalAlphabet() {
    static const std::string alphabet(kAlphabet);
    return alphabet;
}

int toInt(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 36;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return 0;
}

char toChar(const std::string& alphabet, int n) {
    if (n >= 0 && n <= 63 && static_cast<size_t>(n) < alphabet.size()) return alphabet[n];
    printf("============error======{num = %d}====", n);
    fflush(stdout);
    return n > 63 ? '.' : ',';
}

int toInt(const std::string& text) {
    uint32_t value = 0;  // wraps like the 32-bit sum it stands for
    for (char c : text) value = value * 64u + static_cast<uint32_t>(toInt(c));
    return static_cast<int>(value);
}

// Takes one digit per power of 64: 100 with width 2 gives 100 / 64 = 1 and a rest of 36, hence
// "1a". A value too large for the width leaves the excess in the first digit, which toChar reports
// as an error.
std::string toStr(const std::string& alphabet, int value, int width) {
    std::string out;
    int64_t rest = value;
    for (int i = 0; i < width; ++i) {
        int power = width - 1 - i;
        // 64^power beyond 32 bits only yields leading zero digits.
        int64_t divisor = power >= 6 ? (int64_t(1) << 36) : (int64_t(1) << (6 * power));
        int64_t digit = rest / divisor;
        rest %= divisor;
        out += toChar(alphabet, static_cast<int>(digit));
    }
    return out;
}

}  // namespace base64digits
