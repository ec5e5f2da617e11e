/*
 * Checks Base64 encoding and decoding, and the gzip, zlib and raw deflate handling of ZipUtils,
 * against fixed vectors, seeded random data and damaged input. The helpers at the top build inputs
 * that the tests share: byte strings that may hold zeros, repeatable noise, and raw deflate
 * streams made directly with zlib, so the inflater is also tested on data it did not produce. Most
 * output strings start as "stale", so a pass shows that the call replaced the old content on
 * success and cleared it on failure.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "engine/codec/Base64.h"
#include "engine/codec/ZipUtils.h"

using engine::ZipUtils;

namespace {

// Builds the string from a list because a plain literal would end at its first zero byte when
// converted to std::string.
std::string bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

// The same seed gives the same bytes on each platform, since the sequence of mt19937 is fixed by
// the C++ standard, so a failing case can be repeated.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

// Raw deflate (no wrapper), built directly with zlib.
std::string rawDeflate(const std::string& in) {
    z_stream zs{};
    // Negative window bits make zlib leave out header and checksum: -15 means bare deflate data
    // with a 32 KB window.
    EXPECT_EQ(deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound is asked after the init because it depends on the stream's settings. With that
    // much room a single deflate call with Z_FINISH can reach Z_STREAM_END.
    std::string out(deflateBound(&zs, in.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    // Cuts the buffer from the upper bound down to the bytes really written; leftover zeros would
    // otherwise count as part of the stream.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// ---------------------------------------------------------------------------
// Base64

struct Base64Vector {
    std::string raw;
    std::string encoded;
};

// Covers the three tail lengths and the last two characters of the alphabet. For example fb ff
// splits into the sextets 62, 63 and 60, which read "+/8", and one "=" fills the group of four.
const std::vector<Base64Vector>& base64Vectors() {
    static const std::vector<Base64Vector> vectors = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {bytes({0xfb, 0xff}), "+/8="},
        {bytes({0x00, 0x00, 0x00}), "AAAA"},
        {bytes({0xff, 0xff, 0xff, 0xff}), "/////w=="},
        {bytes({0x00}), "AA=="},
    };
    return vectors;
}

TEST(Base64, EncodesAndDecodesVectors) {
    for (const auto& v : base64Vectors()) {
        EXPECT_EQ(engine::base64Encode(v.raw), v.encoded);
        // Matters most for the empty vector: decoding "" must succeed and still wipe the earlier
        // content.
        std::string decoded = "stale";
        EXPECT_TRUE(engine::base64Decode(v.encoded, decoded)) << v.encoded;
        EXPECT_EQ(decoded, v.raw) << v.encoded;
    }
}

TEST(Base64, RoundTripsEveryTailLength) {
    // Lengths 0 to 63 pass through each remainder modulo 3 many times, and the length doubles as
    // the seed, so the content differs too.
    for (std::size_t n = 0; n < 64; ++n) {
        const std::string raw = randomBytes(n, static_cast<unsigned>(n));
        const std::string text = engine::base64Encode(raw);
        // Padding fills the last group: 4 raw bytes give 8 characters, not 6.
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        std::string back;
        ASSERT_TRUE(engine::base64Decode(text, back));
        EXPECT_EQ(back, raw);
    }
}

TEST(Base64, SkipsLineBreaksAndSpaces) {
    std::string out;
    EXPECT_TRUE(engine::base64Decode("Zm9v\r\nYmFy\n", out));
    EXPECT_EQ(out, "foobar");
    // Here the white space falls inside a group of four ("Ym E="), so the decoder has to carry its
    // partial group across skipped characters.
    EXPECT_TRUE(engine::base64Decode(" Zm9v\tYm E=\n", out));
    EXPECT_EQ(out, "fooba");
}

TEST(Base64, RejectsMalformedText) {
    // Each entry breaks one rule of padded standard Base64. The entry with the embedded NUL needs
    // its explicit length of 9; without it the string would end at "Zm9v", which is valid.
    const std::string cases[] = {
        "Zg=",                         // short quantum
        "Zg",                          // unpadded
        "Z",                           // lone character
        "Zm9vY",                       // dangling sextet
        "Z===",                        // too much padding
        "Zg===",                       // padding past the quantum
        "Zm8==",                       // padding past the quantum
        "====",                        // padding only
        "=Zg=",                        // padding first
        "Zm9v=",                       // padding after a whole quantum
        "Zg==Zg==",                    // data after padding
        "Zm-v",                        // URL-safe alphabet is not standard
        "Zm_v",                        // URL-safe alphabet is not standard
        "Zm9v!",                       // outside the alphabet
        "Zm9vYmFy\xc3\xa9",            // non-ASCII
        std::string("Zm9v\0YmFy", 9),  // embedded NUL
    };
    for (const std::string& text : cases) {
        // A decoder may have written some bytes before it meets the bad character; the caller must
        // not see them.
        std::string out = "stale";
        EXPECT_FALSE(engine::base64Decode(text, out)) << text;
        EXPECT_TRUE(out.empty()) << text;
    }
}

// ---------------------------------------------------------------------------
// ZipUtils

// "hello\n" as written by a gzip tool, with a file name and a time stamp in the header.
const std::string kToolGzip = bytes({0x1f, 0x8b, 0x08, 0x08, 0x00, 0xe1, 0x0b, 0x5e, 0x00, 0x03, 0x68, 0x65,
                                     0x6c, 0x6c, 0x6f, 0x2e, 0x74, 0x78, 0x74, 0x00, 0xcb, 0x48, 0xcd, 0xc9,
                                     0xc9, 0xe7, 0x02, 0x00, 0x20, 0x30, 0x3a, 0x36, 0x06, 0x00, 0x00, 0x00});

// The text part has 188,890 bytes (100,000 for the fixed characters, 88,890 for the digits), so
// the whole input is 338,890 bytes. The fixed seed keeps it equal from call to call, which the
// comparisons rely on.
std::string largeInput() {
    // Compressible text followed by incompressible bytes, several inflate chunks long.
    std::string s;
    for (int i = 0; i < 20000; ++i) s += "row " + std::to_string(i) + ";";
    return s + randomBytes(150000, 7);
}

TEST(ZipUtils, InflatesAToolWrittenGzipFile) {
    std::string out;
    EXPECT_EQ(
        ZipUtils::detectWrapper(reinterpret_cast<const unsigned char*>(kToolGzip.data()), kToolGzip.size()),
        ZipUtils::Wrapper::GZIP);
    // The optional file name makes the header longer than the fixed ten bytes, so the inflater
    // must skip it to find the data.
    ASSERT_TRUE(ZipUtils::inflateMemory(kToolGzip, out));
    EXPECT_EQ(out, "hello\n");
}

TEST(ZipUtils, DetectsAndInflatesEachWrapper) {
    // The empty input is a case of its own: each format still yields a non-empty stream that must
    // inflate to nothing.
    const std::string inputs[] = {"", "hello", std::string(100, '\0'), largeInput()};
    for (const std::string& in : inputs) {
        std::string gz, zl;
        ASSERT_TRUE(ZipUtils::gzipDeflate(in, gz));
        ASSERT_TRUE(ZipUtils::zlibCompress(in, zl));
        const std::string raw = rawDeflate(in);
        // Holds only a reference, so gz, zl and raw must outlive the loop over the cases.
        struct Case {
            const std::string& data;
            ZipUtils::Wrapper wrapper;
        };
        for (const Case& c : {Case{gz, ZipUtils::Wrapper::GZIP}, Case{zl, ZipUtils::Wrapper::ZLIB},
                              Case{raw, ZipUtils::Wrapper::RAW}}) {
            const auto* p = reinterpret_cast<const unsigned char*>(c.data.data());
            EXPECT_EQ(ZipUtils::detectWrapper(p, c.data.size()), c.wrapper);
            std::string out = "stale";
            ASSERT_TRUE(ZipUtils::inflateMemory(c.data, out)) << static_cast<int>(c.wrapper);
            EXPECT_EQ(out, in);
        }
    }
}

TEST(ZipUtils, CompressedFormsMatchTheirWrappers) {
    const std::string in = largeInput();
    std::string gz, zl;
    ASSERT_TRUE(ZipUtils::gzipDeflate(in, gz));
    ASSERT_TRUE(ZipUtils::zlibCompress(in, zl));
    // gzip magic, deflate method, no time stamp: equal input gives equal bytes.
    EXPECT_EQ(gz.substr(0, 3), bytes({0x1f, 0x8b, 0x08}));
    // Bytes 4 to 7 of a gzip header hold the modification time; zero means that none is stored.
    EXPECT_EQ(gz.substr(4, 4), std::string(4, '\0'));
    std::string again;
    ASSERT_TRUE(ZipUtils::gzipDeflate(in, again));
    EXPECT_EQ(again, gz);
    // zlib header of the default level, and the output fits the bound.
    EXPECT_EQ(zl.substr(0, 2), bytes({0x78, 0x9c}));
    EXPECT_LE(zl.size(), ZipUtils::compressBound(in.size()));
    // Even empty input compresses to some bytes, so a bound of 0 would give a buffer that is too
    // small.
    EXPECT_GE(ZipUtils::compressBound(0), 1u);
}

TEST(ZipUtils, RawStreamThatLooksLikeAZlibHeader) {
    // A stored block of "A" whose first two bytes pass the zlib header check, then a final empty block.
    const std::string raw = bytes({0x78, 0x01, 0x00, 0xfe, 0xff, 'A', 0x01, 0x00, 0x00, 0xff, 0xff});
    // 0x7801 is 30721 = 31 * 991 and its low method nibble is 8, which is all the zlib header
    // check asks for. Read as raw deflate, 78 opens a stored block that is not final, 01 00 is its
    // length 1 and fe ff the complement. Detection therefore says ZLIB, yet inflateMemory must
    // still arrive at the raw reading.
    EXPECT_EQ(ZipUtils::detectWrapper(reinterpret_cast<const unsigned char*>(raw.data()), raw.size()),
              ZipUtils::Wrapper::ZLIB);
    std::string out;
    ASSERT_TRUE(ZipUtils::inflateMemory(raw, out));
    EXPECT_EQ(out, "A");
}

TEST(ZipUtils, RejectsTruncatedStreams) {
    std::string gz, zl;
    ASSERT_TRUE(ZipUtils::gzipDeflate("a text long enough to span a few deflate codes, a text", gz));
    ASSERT_TRUE(ZipUtils::zlibCompress("a text long enough to span a few deflate codes, a text", zl));
    for (const std::string& full : {gz, zl, kToolGzip}) {
        // Tries each proper prefix, from the empty one to the one that lacks only the last trailer
        // byte. In the latter the content is complete, but the stream still has to be refused.
        for (std::size_t n = 0; n < full.size(); ++n) {
            std::string out = "stale";
            EXPECT_FALSE(ZipUtils::inflateMemory(full.substr(0, n), out))
                << "prefix " << n << " of " << full.size();
            EXPECT_TRUE(out.empty());
        }
    }
}

TEST(ZipUtils, RejectsGarbageAndDamage) {
    std::string gz, zl;
    ASSERT_TRUE(ZipUtils::gzipDeflate(largeInput(), gz));
    ASSERT_TRUE(ZipUtils::zlibCompress(largeInput(), zl));
    std::string badCrc = kToolGzip;
    // A gzip stream ends with four bytes of CRC-32 and four of length, both with the low byte
    // first, so size - 8 and size - 4 are their lowest bytes.
    badCrc[badCrc.size() - 8] ^= 0x01;  // CRC-32 of the content
    std::string badLength = kToolGzip;
    badLength[badLength.size() - 4] ^= 0x01;  // stored length of the content
    std::string badGzBody = gz;
    // A flipped bit in the middle may still decode without an error, in which case only the
    // checksum at the end reveals it.
    badGzBody[gz.size() / 2] ^= 0x10;
    std::string badZlBody = zl;
    badZlBody[zl.size() / 2] ^= 0x10;
    std::string badAdler = zl;
    // The zlib trailer is an Adler-32 with the high byte first, so this changes its lowest byte.
    badAdler[zl.size() - 1] ^= 0x01;

    const std::string cases[] = {"",
                                 "not compressed at all",
                                 bytes({0x1f, 0x8b}),
                                 bytes({0x1f, 0x8b, 0x07, 0x00}),  // unknown method
                                 randomBytes(4096, 99),
                                 badCrc,
                                 badLength,
                                 badGzBody,
                                 badZlBody,
                                 badAdler};
    for (const std::string& data : cases) {
        std::string out = "stale";
        EXPECT_FALSE(ZipUtils::inflateMemory(data, out)) << data.size();
        EXPECT_TRUE(out.empty());
    }
    std::string out;
    // Null data with a non-zero length must be reported as a failure and not read.
    EXPECT_FALSE(ZipUtils::inflateMemory(nullptr, 10, out));
}

TEST(ZipUtils, OutputIsBounded) {
    const std::string bomb(8 * 1024 * 1024, '\0');
    std::string gz;
    ASSERT_TRUE(ZipUtils::gzipDeflate(bomb, gz));
    // Makes sure the input is small while its content is large; deflate can shrink zeros by about
    // 1000 to 1, so 8 MiB ends up near 8 KB.
    ASSERT_LT(gz.size(), 64u * 1024);

    std::string out = "stale";
    EXPECT_FALSE(ZipUtils::inflateMemory(gz, out, 1024 * 1024));
    EXPECT_TRUE(out.empty());

    std::string small;
    ASSERT_TRUE(ZipUtils::zlibCompress("12345", small));
    // The limit is inclusive: five bytes pass with a limit of 5 and fail with 4.
    EXPECT_TRUE(ZipUtils::inflateMemory(small, out, 5));
    EXPECT_EQ(out, "12345");
    EXPECT_FALSE(ZipUtils::inflateMemory(small, out, 4));
    // The stream refused above inflates once the limit equals its size, so it was the limit that
    // stopped it and not the data.
    EXPECT_TRUE(ZipUtils::inflateMemory(gz, out, bomb.size()));
    EXPECT_EQ(out.size(), bomb.size());
}

TEST(ZipUtils, IgnoresBytesAfterTheStream) {
    std::string out;
    // The length of 6 keeps the two leading zeros, which would otherwise end the literal at once.
    ASSERT_TRUE(ZipUtils::inflateMemory(kToolGzip + std::string("\0\0junk", 6), out));
    EXPECT_EQ(out, "hello\n");
}

}  // namespace
