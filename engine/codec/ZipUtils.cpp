/*
 * Runs zlib over whole memory buffers. Inflation guesses the wrapper from the first two bytes,
 * then pumps the input through a fixed buffer into out until the stream ends, fails or passes the
 * size limit. Gzip output uses the same kind of loop, while zlib output comes from a single
 * compress() call into a buffer of the worst-case size. Each call sets up and ends its own stream,
 * and out is empty after a failure.
 */
#include "engine/codec/ZipUtils.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace engine {

namespace {

const std::size_t kChunk = 64 * 1024;

// zlib counts in uInt; larger inputs are fed in slices.
uInt clampToUInt(std::size_t n) {
    // With a 32-bit uInt, 5 GiB of input goes in as 4294967295 bytes and then 1073741825.
    return static_cast<uInt>(std::min<std::size_t>(n, UINT_MAX));
}

// zlib picks the format by this number: 15 is a 32 KiB window with a zlib header, 16 more selects
// gzip, and a negative value means no header or checksum.
int windowBits(ZipUtils::Wrapper wrapper) {
    switch (wrapper) {
        case ZipUtils::Wrapper::GZIP:
            return 15 + 16;
        case ZipUtils::Wrapper::ZLIB:
            return 15;
        case ZipUtils::Wrapper::RAW:
            return -15;
    }
    return 15;
}

// Hands the stream the next piece of input once it has used up the last one.
void refillInput(z_stream& zs, const unsigned char*& next, std::size_t& left) {
    // Input that zlib has not consumed yet must stay in place, so a new slice is set only when
    // avail_in is 0.
    if (zs.avail_in != 0 || left == 0) return;
    zs.next_in = const_cast<Bytef*>(next);
    zs.avail_in = clampToUInt(left);
    next += zs.avail_in;
    left -= zs.avail_in;
}

enum class InflateResult { OK, BAD_DATA, TOO_LARGE };

InflateResult inflateWith(ZipUtils::Wrapper wrapper, const unsigned char* data, std::size_t size,
                          std::string& out, std::size_t maxSize) {
    out.clear();
    // Zeroed allocator fields make zlib use its default allocator, and avail_in 0 makes the first
    // refillInput supply data.
    z_stream zs{};
    if (inflateInit2(&zs, windowBits(wrapper)) != Z_OK) return InflateResult::BAD_DATA;

    const unsigned char* next = data;
    std::size_t left = size;
    unsigned char buffer[kChunk];
    InflateResult result = InflateResult::BAD_DATA;
    while (true) {
        refillInput(zs, next, left);
        zs.next_out = buffer;
        zs.avail_out = sizeof buffer;
        const int status = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = sizeof buffer - zs.avail_out;
        // out never grows past maxSize, so the subtraction cannot wrap. Output of exactly maxSize
        // bytes still passes.
        if (produced > maxSize - out.size()) {
            result = InflateResult::TOO_LARGE;
            break;
        }
        out.append(reinterpret_cast<const char*>(buffer), produced);
        if (status == Z_STREAM_END) {
            result = InflateResult::OK;
            break;
        }
        if (status == Z_BUF_ERROR && zs.avail_in == 0 && left == 0) break;  // truncated
        // Z_NEED_DICT also ends here, since no preset dictionary is supplied.
        if (status != Z_OK && status != Z_BUF_ERROR) break;                 // damaged
    }
    inflateEnd(&zs);
    if (result != InflateResult::OK) out.clear();
    return result;
}

bool deflateWith(int windowBitsValue, const unsigned char* data, std::size_t size, std::string& out) {
    out.clear();
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBitsValue, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        return false;
    }
    const unsigned char* next = data;
    std::size_t left = data ? size : 0;
    unsigned char buffer[kChunk];
    bool ok = false;
    while (true) {
        refillInput(zs, next, left);
        zs.next_out = buffer;
        zs.avail_out = sizeof buffer;
        // left is 0 once the last slice has been handed over, so that slice is already compressed
        // with Z_FINISH. Further turns drain the output until Z_STREAM_END. Empty input starts
        // with Z_FINISH and still gives a complete stream.
        const int status = deflate(&zs, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - zs.avail_out);
        if (status == Z_STREAM_END) {
            ok = true;
            break;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) break;
    }
    deflateEnd(&zs);
    if (!ok) out.clear();
    return ok;
}

}  // namespace

ZipUtils::Wrapper ZipUtils::detectWrapper(const unsigned char* data, std::size_t size) {
    if (!data || size < 2) return Wrapper::RAW;
    if (data[0] == 0x1f && data[1] == 0x8b) return Wrapper::GZIP;
    // The two bytes, read as a big-endian number, must divide by 31: 0x78 0x9c is 30876 = 996 *
    // 31, with method 8 and window code 7.
    const unsigned cmf = data[0];
    const unsigned flg = data[1];
    // Deflate method, window of at most 32 KiB, header check, no preset dictionary.
    if ((cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0 && (flg & 0x20) == 0) {
        return Wrapper::ZLIB;
    }
    return Wrapper::RAW;
}

bool ZipUtils::inflateMemory(const unsigned char* data, std::size_t size, std::string& out,
                             std::size_t maxSize) {
    out.clear();
    if (!data || size == 0) return false;
    const Wrapper wrapper = detectWrapper(data, size);
    const InflateResult result = inflateWith(wrapper, data, size, out, maxSize);
    // TOO_LARGE is final: only bad data is worth a second reading, which starts again from the
    // first byte.
    if (result == InflateResult::BAD_DATA && wrapper == Wrapper::ZLIB) {
        // A raw stream may begin with bytes that pass the zlib header check.
        return inflateWith(Wrapper::RAW, data, size, out, maxSize) == InflateResult::OK;
    }
    return result == InflateResult::OK;
}

bool ZipUtils::inflateMemory(const std::string& data, std::string& out, std::size_t maxSize) {
    return inflateMemory(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, maxSize);
}

bool ZipUtils::gzipDeflate(const unsigned char* data, std::size_t size, std::string& out) {
    return deflateWith(15 + 16, data, size, out);
}

bool ZipUtils::gzipDeflate(const std::string& data, std::string& out) {
    return gzipDeflate(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out);
}

bool ZipUtils::zlibCompress(const unsigned char* data, std::size_t size, std::string& out) {
    out.clear();
    if (!data) size = 0;
    static const unsigned char kNothing = 0;
    // length goes in as the capacity of the buffer and comes back as the compressed size, hence
    // the resize below.
    uLongf length = ::compressBound(static_cast<uLong>(size));
    std::string buffer(length, '\0');
    if (::compress(reinterpret_cast<Bytef*>(&buffer[0]), &length, data ? data : &kNothing,
                   static_cast<uLong>(size)) != Z_OK) {
        return false;
    }
    buffer.resize(length);
    out.swap(buffer);
    return true;
}

bool ZipUtils::zlibCompress(const std::string& data, std::string& out) {
    return zlibCompress(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out);
}

std::size_t ZipUtils::compressBound(std::size_t size) {
    // The "::" is needed: without it the name would find this member and recurse.
    return ::compressBound(static_cast<uLong>(size));
}

}  // namespace engine
