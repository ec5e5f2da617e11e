// zlib helpers: inflation with wrapper detection and a bounded output, gzip deflation.
// Every function is pure (no shared state), so any thread may call them.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

class ZipUtils {
public:
    enum class Wrapper { GZIP, ZLIB, RAW };

    // Default bound on inflated output.
    static constexpr std::size_t kDefaultMaxInflatedSize = 64u * 1024u * 1024u;

    // The wrapper the data starts with: the gzip magic, a valid zlib header, or else raw deflate.
    static Wrapper detectWrapper(const unsigned char* data, std::size_t size);

    // Inflates one complete gzip, zlib or raw deflate stream (wrapper detected from the header;
    // bytes after the end of the stream are ignored). Returns false, with out cleared, for empty,
    // damaged or truncated data and when the output would exceed maxSize bytes.
    static bool inflateMemory(const unsigned char* data, std::size_t size, std::string& out,
                              std::size_t maxSize = kDefaultMaxInflatedSize);
    static bool inflateMemory(const std::string& data, std::string& out,
                              std::size_t maxSize = kDefaultMaxInflatedSize);

    // Deflates into a complete gzip stream: default level, window bits 15 with the gzip
    // wrapper, memory level 8, default strategy.
    static bool gzipDeflate(const unsigned char* data, std::size_t size, std::string& out);
    static bool gzipDeflate(const std::string& data, std::string& out);

    // zlib-format compression at the default level (zlib's compress()).
    static bool zlibCompress(const unsigned char* data, std::size_t size, std::string& out);
    static bool zlibCompress(const std::string& data, std::string& out);

    // zlib's compressBound(): the largest zlibCompress output for size input bytes.
    static std::size_t compressBound(std::size_t size);
};

}  // namespace engine
