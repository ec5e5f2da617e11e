/*
 * Packs text into a URL-safe string and unpacks it again, in a full form with pair swap and
 * fillers and a light form without them. Encoding compresses, encodes and then disturbs the Base64
 * text; decoding must undo the disturbance before Base64 can be read, and both decoders end in
 * inflateBase64. Nothing here keeps state between calls: the filler characters come from the
 * caller, and processSeed only supplies a start value for a generator.
 */
#include "sdk/Tool/Scramble.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/codec/Base64.h"
#include "engine/codec/ZipUtils.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

namespace quorvel_scramble {

namespace {

// Swapping twice restores the text, so encode and decode share this step. With an odd length the
// last character stays put: "abcde" becomes "badce".
void swapPairs(std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); i += 2) std::swap(text[i], text[i + 1]);
}

}  // namespace

std::string inflateBase64(const std::string& base64) {
    std::string bytes;
    if (!engine::base64Decode(base64, bytes) || bytes.empty()) return "";
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // Bytes with no recognised gzip or zlib wrapper are refused here and never reach the inflater.
    if (engine::ZipUtils::detectWrapper(data, bytes.size()) == engine::ZipUtils::Wrapper::RAW) return "";
    std::string out;
    if (!engine::ZipUtils::inflateMemory(data, bytes.size(), out)) return "";
    return out;
}

uint64_t processSeed() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    const int64_t ms = static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
    // The block is never written to; only its address is used, as one varying input.
    void* block = std::malloc(16);
    const uint64_t mixed =
        reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(engine::Director::getInstance()) -
        reinterpret_cast<uintptr_t>(engine::FileUtils::getInstance()) -
        reinterpret_cast<uintptr_t>(engine::UserDefault::getInstance()) - static_cast<uint64_t>(ms);
    std::free(block);
    // The subtractions wrap in unsigned arithmetic; negating there as well avoids signed overflow
    // for the lowest 64-bit value.
    const uint64_t magnitude = static_cast<int64_t>(mixed) < 0 ? 0 - mixed : mixed;
    // The low 32 bits are reduced below 2^31 - 1, so 4294967295 gives 1. A remainder of 0 is
    // replaced by 1, because a multiplicative generator would stay at 0 forever.
    const uint64_t state = (magnitude & 0xffffffffu) % 2147483647u;
    return state == 0 ? 1 : state;
}

std::string toUrlSafe(std::string base64) {
    for (char& c : base64) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return base64;
}

std::string fromUrlSafe(std::string text) {
    for (char& c : text) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
    }
    return text;
}

std::string encode(const std::string& text, const std::function<char()>& filler) {
    const std::string input(text.c_str());
    std::string packed;
    if (!engine::ZipUtils::gzipDeflate(input, packed)) {
        std::printf("no enough memory!\n");
        return "";
    }
    std::string b = engine::base64Encode(packed);
    swapPairs(b);
    std::string out;
    // Room for one filler per started group of ten: 25 characters take 3 fillers, and 25 + 2 + 1 =
    // 28.
    out.reserve(b.size() + b.size() / 10 + 1);
    for (size_t i = 0; i < b.size(); ++i) {
        if (i % 10 == 0) out.push_back(filler());
        out.push_back(b[i]);
    }
    // The mapping also runs over the fillers, which does no harm because decode drops them by
    // position without looking at them.
    return toUrlSafe(std::move(out));
}

std::string decode(const std::string& text) {
    if (text.empty()) return "";
    std::string b;
    b.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Ten characters plus their filler make groups of eleven, so each multiple of 11 is a
        // filler position.
        if (i % 11 != 0) b.push_back(text[i]);
    }
    b = fromUrlSafe(std::move(b));
    // The pairs were formed before the fillers went in, so they line up again only once the
    // fillers are gone.
    swapPairs(b);
    return inflateBase64(b.c_str());
}

std::string compressLight(const std::string& text) {
    std::string packed;
    if (!engine::ZipUtils::zlibCompress(text, packed)) {
        std::printf("compress failed!\n");
        return "";
    }
    return toUrlSafe(engine::base64Encode(packed));
}

std::string decompressLight(const std::string& text) {
    if (text.empty()) return "";
    return inflateBase64(fromUrlSafe(text));
}

}  // namespace quorvel_scramble
