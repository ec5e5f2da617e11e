/*
 * Checks the two text codecs of QuorvelTool by rebuilding the expected bytes with the engine's own
 * Base64 and compression helpers. encrypt's output must be gzip, then Base64 with its pairs of
 * characters swapped, '+' and '/' mapped to '-' and '_', and a filler before each group of up to
 * ten characters. innerBase64 undoes the text steps, and scrambleBytes applies them to chosen
 * bytes, so decrypt can also be fed broken or foreign streams. The lighter compress and decompress
 * pair uses zlib without fillers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/codec/Base64.h"
#include "engine/codec/ZipUtils.h"
#include "sdk/Tool/QuorvelTool.h"

namespace {

QuorvelTool* tool() {
    return QuorvelTool::getInstance();
}

bool isFiller(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The Base64 text inside a scrambled text: fillers dropped, URL-safe characters mapped back,
// pairs swapped back.
std::string innerBase64(const std::string& scrambled) {
    std::string b;
    for (size_t i = 0; i < scrambled.size(); ++i) {
        // Fillers sit at 0, 11, 22 and so on: one in front of ten text characters.
        if (i % 11 == 0) continue;
        char c = scrambled[i];
        b.push_back(c == '-' ? '+' : c == '_' ? '/' : c);
    }
    // Swapping the same pairs twice restores the order, so this loop equals the one in
    // scrambleBytes.
    for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
    return b;
}

// Scrambles given bytes the way the services do, with the filler 'q'.
std::string scrambleBytes(const std::string& bytes) {
    std::string b = engine::base64Encode(bytes);
    // The swap has to come before the fillers go in, as they would shift the pairs.
    for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
    std::string out;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i % 10 == 0) out.push_back('q');
        out.push_back(b[i] == '+' ? '-' : b[i] == '/' ? '_' : b[i]);
    }
    return out;
}

std::string statisticsLikeJson(size_t approxSize) {
    std::string json = "{\"days\":[";
    for (int day = 0; json.size() < approxSize; ++day) {
        if (day) json += ",";
        json += "{\"d\":" + std::to_string(day) + ",\"login\":1,\"sec\":" + std::to_string(day * 37 % 3600) +
                ",\"lv\":\"3*1*" + std::to_string(day % 97) + "|4*2*" + std::to_string(day % 13) + "\"}";
    }
    return json + "],\"uid\":\"k3j4h5g6f7d8s9a0\"}";
}

TEST(QuorvelScramble, KnownReplyOfTheServicesOpens) {
    // Without the fillers at 0 and 11, the first ten characters are 4HIsAAAAAA. Swapped in pairs
    // they read H4sIAAAAAA, and H4sI is Base64 for the bytes 1f 8b 08 that begin a gzip stream.
    EXPECT_EQ(tool()->decrypt("x4HIsAAAAAAxAA6AWtiKJ5xCLtkrVyIArxAUScZYgaAwxAA=A"), "{\"status\":1}");
}

TEST(QuorvelScramble, EncryptHasTheWireLayoutAndOpensAgain) {
    const std::vector<std::string> texts = {
        "",
        "a",
        "{\"status\":1}",
        "{\"uid\":\"abc\",\"name\":\"caf\xC3\xA9 \xE4\xB8\xAD\",\"list\":[1,2,3]}",
        std::string(1000, '+') + std::string(1000, '/'),
        statisticsLikeJson(20000),
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        const std::string out = tool()->encrypt(text);
        std::string gz;
        ASSERT_TRUE(engine::ZipUtils::gzipDeflate(text, gz));
        const std::string base64 = engine::base64Encode(gz);
        const size_t n = base64.size();
        // One filler per started group of ten: 44 Base64 characters need (44 + 9) / 10 = 5 fillers
        // and give 49.
        EXPECT_EQ(out.size(), n + (n + 9) / 10);
        for (size_t i = 0; i < out.size(); i += 11) EXPECT_TRUE(isFiller(out[i])) << i;
        EXPECT_EQ(out.find_first_of("+/"), std::string::npos);
        EXPECT_EQ(innerBase64(out), base64);
        EXPECT_EQ(tool()->decrypt(out), text);
    }
}

TEST(QuorvelScramble, EncryptStopsAtTheFirstNul) {
    // The explicit length 9 keeps the zero byte and the tail; built from the literal alone, the
    // string would already end after "head".
    const std::string text("head\0tail", 9);
    EXPECT_EQ(tool()->decrypt(tool()->encrypt(text)), "head");
}

TEST(QuorvelScramble, DecryptTakesAZlibInnerStream) {
    const std::string text = "{\"status\":1,\"data\":[\"x\"]}";
    std::string zlib;
    ASSERT_TRUE(engine::ZipUtils::zlibCompress(text, zlib));
    EXPECT_EQ(tool()->decrypt(scrambleBytes(zlib)), text);
}

TEST(QuorvelScramble, DecryptGivesEmptyForWhatItCannotOpen) {
    std::string gz;
    ASSERT_TRUE(engine::ZipUtils::gzipDeflate(std::string("{\"status\":1}"), gz));
    const std::string good = scrambleBytes(gz);
    // An empty result is also what a valid empty text gives, so a caller cannot tell the two
    // apart. The cut at 10 in the last input removes gzip's fixed header.
    const std::vector<std::string> inputs = {
        "",
        "abc",
        "q!!!!!!!!!!q!!!!!!!!",  // not Base64 once the fillers are gone
        scrambleBytes("plain text, not compressed"),
        scrambleBytes(gz.substr(0, gz.size() / 2)),  // truncated stream
        good.substr(0, good.size() - 3),             // Base64 cut short
        scrambleBytes(gz.substr(10)),                // raw deflate without a wrapper
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input);
        EXPECT_EQ(tool()->decrypt(input), "");
    }
}

TEST(QuorvelScramble, LightPairKeepsTheBase64LengthAndOpens) {
    for (const std::string& text :
         {std::string("{\"a\":[1,2,3]}"), statisticsLikeJson(3000), std::string("x")}) {
        const std::string out = tool()->compress(text);
        std::string zlib;
        ASSERT_TRUE(engine::ZipUtils::zlibCompress(text, zlib));
        // Equal length shows that no fillers are added here.
        EXPECT_EQ(out.size(), engine::base64Encode(zlib).size());
        EXPECT_EQ(out.find_first_of("+/"), std::string::npos);
        EXPECT_EQ(tool()->decompress(out), text);
    }
    EXPECT_EQ(tool()->decompress(""), "");
    EXPECT_EQ(tool()->decompress("not*base64"), "");
    EXPECT_EQ(tool()->decompress(engine::base64Encode(std::string("not compressed"))), "");
}

}  // namespace
