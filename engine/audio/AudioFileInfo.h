#pragma once

#include <cstddef>
#include <string>

namespace engine {

// What the headless audio engine learns from a sound file: its container and its length.
struct AudioFileInfo {
    enum class Format { UNKNOWN, WAV, OGG_VORBIS, OGG_OPUS, MP3 };

    // Length given to files whose contents are not of a known format.
    static constexpr float DEFAULT_DURATION = 1.0f;

    bool valid = false;  // false: the file cannot be played
    Format format = Format::UNKNOWN;
    float duration = 0.f;  // seconds
    int sampleRate = 0;    // 0 when unknown

    // Reads the length from the bytes of a file:
    // - WAV ("RIFF"/"WAVE"): the "data" chunk's size (bounded by the bytes present) over the byte
    //   rate of the "fmt " chunk; a missing or zero byte rate or a missing "data" chunk is invalid.
    // - Ogg ("OggS"): the last granule position of the first logical stream over the sample rate of
    //   its Vorbis identification header, or (granule - pre-skip) / 48000 for Opus; a first packet
    //   that is neither is invalid. Scanning stops at the first page that does not parse.
    // - MP3 (an optional ID3v2 tag, then MPEG audio frames): the samples of the complete frames that
    //   follow one another from the start, over the sample rate; no complete frame is invalid.
    // - Anything else that is not empty: DEFAULT_DURATION. Empty contents are invalid.
    static AudioFileInfo probe(const unsigned char* bytes, size_t size);
};

}  // namespace engine
