/*
 * Converts bytes to padded Base64 text and back. Encoding turns three bytes at a time into four
 * characters, then pads a rest of one or two bytes. Decoding looks characters up in a table built
 * from the same alphabet, gathers sextets into quanta of four and settles a padded last quantum
 * after the loop. A failed decode leaves out empty, even when earlier quanta had already been
 * written to it.
 */
#include "engine/codec/Base64.h"

#include <cstdint>

namespace engine {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63 for alphabet characters, kSkip for white space, kPad for '=', kBad otherwise.
enum : std::int8_t { kBad = -1, kSkip = -2, kPad = -3 };

struct DecodeTable {
    std::int8_t value[256];
    DecodeTable() {
        for (int i = 0; i < 256; ++i) value[i] = kBad;
        // Stops at 64 so that the terminating NUL of the alphabet stays kBad.
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
        value[static_cast<unsigned char>('=')] = kPad;
        for (char c : {' ', '\t', '\r', '\n'}) value[static_cast<unsigned char>(c)] = kSkip;
    }
};

// Built on the first call. Initialising a local static is thread-safe, and the table is only read
// afterwards.
const DecodeTable& decodeTable() {
    static const DecodeTable table;
    return table;
}

}  // namespace

std::string base64Encode(const unsigned char* data, std::size_t size) {
    std::string out;
    if (!data || size == 0) return out;
    // Four characters for each started group of three: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t v =
            (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = size - i;
    // One byte fills two sextets, the second topped up with zero bits: "M" (0x4D) gives 19 and 16,
    // so "TQ==".
    if (rest == 1) {
        const std::uint32_t v = std::uint32_t(data[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string base64Encode(const std::string& bytes) {
    return base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

bool base64Decode(const char* text, std::size_t size, std::string& out) {
    out.clear();
    // A null text counts as empty, but only together with size 0.
    if (!text) return size == 0;
    const DecodeTable& table = decodeTable();
    out.reserve(size / 4 * 3);
    std::uint32_t group = 0;  // the sextets of the current quantum
    int count = 0;            // sextets in the current quantum
    int padding = 0;          // '=' seen; only more '=' and white space may follow
    for (std::size_t i = 0; i < size; ++i) {
        const std::int8_t v = table.value[static_cast<unsigned char>(text[i])];
        if (v == kSkip) continue;
        if (v == kBad) {
            out.clear();
            return false;
        }
        if (v == kPad) {
            // Padding may only complete a quantum holding two or three sextets.
            if (count + padding < 2) {
                out.clear();
                return false;
            }
            if (++padding + count > 4) {
                out.clear();
                return false;
            }
            continue;
        }
        if (padding > 0) {  // data after padding
            out.clear();
            return false;
        }
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>((group >> 16) & 0xff);
            out += static_cast<char>((group >> 8) & 0xff);
            out += static_cast<char>(group & 0xff);
            group = 0;
            count = 0;
        }
    }
    if (padding == 0) {
        if (count != 0) {  // unpadded tail
            out.clear();
            return false;
        }
        return true;
    }
    // Padding was seen, so count is 2 or 3. This rejects "TQ=", where 2 + 1 leaves the quantum
    // short.
    if (count + padding != 4) {
        out.clear();
        return false;
    }
    // The low filler bits are shifted out, 4 for two sextets and 2 for three: "TQ==" gives 19 * 64
    // + 16 = 1232, and 1232 >> 4 is 77, "M".
    if (count == 2) {
        out += static_cast<char>((group >> 4) & 0xff);
    } else {  // count == 3
        out += static_cast<char>((group >> 10) & 0xff);
        out += static_cast<char>((group >> 2) & 0xff);
    }
    return true;
}

bool base64Decode(const std::string& text, std::string& out) {
    return base64Decode(text.data(), text.size(), out);
}

}  // namespace engine
