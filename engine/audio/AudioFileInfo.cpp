/*
 * Works out how long a sound lasts by walking the container structure of its bytes, without
 * decoding any audio. The leading bytes select a parser for WAV, Ogg or MP3, and each parser steps
 * from chunk, page or frame to the next, checking bounds before it reads. A result starts out
 * invalid and is marked valid only when a length could be computed, so an early return means the
 * file cannot be played. Contents that match no known signature are accepted with a default
 * length.
 */
#include "engine/audio/AudioFileInfo.h"

#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// Builds the value byte by byte, so the result does not depend on the host's byte order or on
// alignment: the bytes 80 BB give 0xBB80, which is 48000.
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const unsigned char* p) {
    // Widening before the shift matters: a byte of 0x80 or more shifted left by 24 as an int would
    // run into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t le64(const unsigned char* p) {
    return static_cast<uint64_t>(le32(p)) | (static_cast<uint64_t>(le32(p + 4)) << 32);
}

// The length test comes first, so a file shorter than the tag is never read past its end.
bool startsWith(const unsigned char* bytes, size_t size, const char* tag) {
    size_t n = std::strlen(tag);
    return size >= n && std::memcmp(bytes, tag, n) == 0;
}

// The caller has matched "RIFF". The "fmt " chunk has to come before "data", because the length is
// the data size divided by the byte rate: 352800 bytes at 176400 bytes per second last 2 s. Other
// chunks are skipped by their size.
AudioFileInfo probeWav(const unsigned char* bytes, size_t size) {
    AudioFileInfo info;
    info.format = AudioFileInfo::Format::WAV;
    if (size < 12 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return info;
    uint32_t byteRate = 0;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const unsigned char* chunk = bytes + pos;
        uint32_t chunkSize = le32(chunk + 4);
        size_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || body + 16 > size) return info;
            info.sampleRate = static_cast<int>(le32(bytes + body + 4));
            byteRate = le32(bytes + body + 8);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (byteRate == 0) return info;
            // The stated size can exceed what the file holds, for instance in a truncated
            // recording, so only the bytes present are counted.
            size_t present = size - body;
            size_t dataSize = chunkSize < present ? chunkSize : present;
            info.duration = static_cast<float>(static_cast<double>(dataSize) / byteRate);
            info.valid = true;
            return info;
        }
        // Chunks are padded to an even length.
        size_t next = body + static_cast<size_t>(chunkSize) + (chunkSize & 1u);
        // Where size_t has 32 bits, a huge chunk size can wrap the sum around; stopping here
        // prevents an endless loop or a step backwards.
        if (next <= pos) break;
        pos = next;
    }
    return info;
}

// Walks the pages and remembers the last granule position of the stream that the first page opens.
// Pages of other streams are stepped over. A damaged or cut-off page ends the walk, and the length
// is then taken from the pages before it.
AudioFileInfo probeOgg(const unsigned char* bytes, size_t size) {
    AudioFileInfo info;
    bool haveStream = false;
    uint32_t serial = 0;
    int preSkip = 0;
    uint64_t lastGranule = 0;
    bool haveGranule = false;
    size_t pos = 0;
    while (pos + 27 <= size && std::memcmp(bytes + pos, "OggS", 4) == 0) {
        const unsigned char* page = bytes + pos;
        uint64_t granule = le64(page + 6);
        uint32_t pageSerial = le32(page + 14);
        size_t segments = page[26];
        if (pos + 27 + segments > size) break;
        // A page is a 27-byte header, a table with one length byte per segment, and the body,
        // whose size is the sum of that table. One segment of 30 bytes makes a page of 27 + 1 + 30
        // = 58 bytes.
        size_t bodySize = 0;
        for (size_t i = 0; i < segments; ++i) bodySize += page[27 + i];
        size_t body = pos + 27 + segments;
        if (body + bodySize > size) break;
        if (!haveStream) {
            // The first page carries the identification header of the first stream.
            const unsigned char* packet = bytes + body;
            // The minimum sizes cover the fields read: the Vorbis sample rate occupies bytes 12 to
            // 15 of the packet, and an Opus header has at least 19 bytes.
            if (bodySize >= 16 && packet[0] == 1 && std::memcmp(packet + 1, "vorbis", 6) == 0) {
                info.format = AudioFileInfo::Format::OGG_VORBIS;
                info.sampleRate = static_cast<int>(le32(packet + 12));
            } else if (bodySize >= 19 && std::memcmp(packet, "OpusHead", 8) == 0) {
                info.format = AudioFileInfo::Format::OGG_OPUS;
                // Opus granule positions count at 48 kHz whatever the rate of the original
                // recording.
                info.sampleRate = 48000;
                preSkip = le16(packet + 10);
            } else {
                return info;
            }
            if (info.sampleRate <= 0) return info;
            haveStream = true;
            serial = pageSerial;
        } else if (pageSerial == serial && granule != UINT64_MAX) {
            // All bits set means that no packet ends on this page, so it carries no position and
            // the previous one is kept.
            lastGranule = granule;
            haveGranule = true;
        }
        pos = body + bodySize;
    }
    if (!haveStream) return info;
    double samples = haveGranule ? static_cast<double>(lastGranule) : 0.0;
    // The pre-skip samples are decoder warm-up and are not heard: a last position of 96312 with a
    // pre-skip of 312 leaves 96000 samples, or 2 s. A position below the pre-skip gives 0 instead
    // of a negative length.
    if (info.format == AudioFileInfo::Format::OGG_OPUS) samples = samples > preSkip ? samples - preSkip : 0.0;
    info.duration = static_cast<float>(samples / info.sampleRate);
    info.valid = true;
    return info;
}

// MPEG audio frame header: length in bytes, samples and sample rate; false when not a frame.
bool parseMpegFrame(const unsigned char* h, int* length, int* samples, int* sampleRate) {
    // A frame starts with eleven set bits. The caller guarantees four readable bytes.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
    int version = (h[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    int layer = (h[1] >> 1) & 3;    // 1: III, 2: II, 3: I
    int bitrateIndex = (h[2] >> 4) & 15;
    int rateIndex = (h[2] >> 2) & 3;
    int padding = (h[2] >> 1) & 1;
    // Turns away reserved values and the free-format bitrate index 0, from which no length can be
    // computed. It also keeps the table lookups below within range and the sample rate nonzero.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;

    // In kilobits per second, indexed by layer and then by the header's bitrate index.
    static const int kBitratesV1[3][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // layer III
    };
    static const int kBitratesV2[2][15] = {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},  // layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},       // layers II and III
    };
    static const int kRates[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

    bool mpeg1 = version == 3;
    int layerIndex = 3 - layer;  // 0: I, 1: II, 2: III
    int bitrate = 1000 * (mpeg1 ? kBitratesV1[layerIndex][bitrateIndex]
                                : kBitratesV2[layerIndex == 0 ? 0 : 1][bitrateIndex]);
    int rate = kRates[version][rateIndex];
    if (layerIndex == 0) {
        *length = (12 * bitrate / rate + padding) * 4;
        *samples = 384;
    } else if (layerIndex == 1 || mpeg1) {
        *length = 144 * bitrate / rate + padding;
        *samples = 1152;
    } else {
        *length = 72 * bitrate / rate + padding;
        *samples = 576;
    }
    *sampleRate = rate;
    // A frame must be longer than its own 4-byte header, which also ensures that the caller's loop
    // moves forward.
    return *length > 4;
}

AudioFileInfo probeMp3(const unsigned char* bytes, size_t size) {
    AudioFileInfo info;
    info.format = AudioFileInfo::Format::MP3;
    size_t pos = 0;
    if (startsWith(bytes, size, "ID3")) {
        if (size < 10) return info;
        // Tag sizes use seven bits per byte: 00 00 02 01 means 2 * 128 + 1 = 257. The size leaves
        // out the 10-byte header and the optional 10-byte footer, so both are added. A tag that
        // reaches past the end leaves no frames and the result stays invalid.
        size_t tagSize = (static_cast<size_t>(bytes[6] & 0x7F) << 21) |
                         (static_cast<size_t>(bytes[7] & 0x7F) << 14) |
                         (static_cast<size_t>(bytes[8] & 0x7F) << 7) | static_cast<size_t>(bytes[9] & 0x7F);
        pos = 10 + tagSize + ((bytes[5] & 0x10) ? 10 : 0);
    }
    double samples = 0.0;
    int rate = 0;
    while (pos + 4 <= size) {
        int length = 0, frameSamples = 0, frameRate = 0;
        if (!parseMpegFrame(bytes + pos, &length, &frameSamples, &frameRate)) break;
        // The total is divided by a single rate, so counting stops where the rate changes.
        if (rate != 0 && frameRate != rate) break;
        if (pos + static_cast<size_t>(length) > size) break;  // a cut-off last frame does not count
        rate = frameRate;
        samples += frameSamples;
        pos += static_cast<size_t>(length);
    }
    // The rate is set only by a complete frame, so zero means none was found. Otherwise 100 frames
    // of 1152 samples at 44100 Hz last about 2.61 s.
    if (rate == 0) return info;
    info.sampleRate = rate;
    info.duration = static_cast<float>(samples / rate);
    info.valid = true;
    return info;
}

}  // namespace

// A recognized signature commits to its parser: a RIFF file that is not WAVE is invalid and does
// not fall back to the default length. MP3 data is accepted with or without a leading tag.
AudioFileInfo AudioFileInfo::probe(const unsigned char* bytes, size_t size) {
    if (!bytes || size == 0) return AudioFileInfo();
    if (startsWith(bytes, size, "RIFF")) return probeWav(bytes, size);
    if (startsWith(bytes, size, "OggS")) return probeOgg(bytes, size);
    if (startsWith(bytes, size, "ID3") || (size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0))
        return probeMp3(bytes, size);
    AudioFileInfo info;
    info.valid = true;
    info.duration = DEFAULT_DURATION;
    return info;
}

}  // namespace engine
