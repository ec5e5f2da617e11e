#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The keyless payload scramble of the maker's services, shared by the SDK tool and the
// statistics transport (which differ only in where their filler characters come from).
namespace quorvel_scramble {

// The bytes up to the first NUL: gzip stream, standard Base64, neighbours swapped in pairs,
// filler() before every tenth Base64 character (output positions 0, 11, 22, ...), then
// "+" -> "-" and "/" -> "_". "" when compression fails.
std::string encode(const std::string& text, const std::function<char()>& filler);

// Undoes encode: drops the characters at positions 0, 11, 22, ..., maps "-" and "_" back,
// swaps the pairs back, decodes Base64 and inflates a gzip or zlib stream. "" on any failure.
std::string decode(const std::string& text);

// Light form: zlib stream, Base64 with "+" -> "-" and "/" -> "_".
std::string compressLight(const std::string& text);
std::string decompressLight(const std::string& text);

// Standard Base64 decoded, then a zlib or gzip stream inflated; "" on any failure.
std::string inflateBase64(const std::string& base64);

// Start state of a minimal-standard generator (1 to 2^31 - 2), mixed from a fresh heap
// address, the addresses of three engine singletons and the clock in milliseconds.
uint64_t processSeed();

// Base64 with "+" -> "-" and "/" -> "_", and back.
std::string toUrlSafe(std::string base64);
std::string fromUrlSafe(std::string text);

}  // namespace quorvel_scramble
