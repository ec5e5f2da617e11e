#pragma once

#include <string>
#include <utility>

// The stream cipher of the packed resource container, shared by the reader and the packer. It is
// of the RC4 family but keeps `j` from the key schedule and uses S[n % 256] for byte n (the first
// byte uses S[0]); packed data depends on both. Applying it twice restores the data. An empty key
// leaves the bytes as they are.
inline void bigFileCipher(const std::string& key, unsigned char* bytes, long length) {
    if (key.empty() || !bytes || length <= 0) return;
    unsigned char s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
    unsigned int j = 0;
    const size_t keyLength = key.size();
    for (int i = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[static_cast<size_t>(i) % keyLength])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (long n = 0; n < length; ++n) {
        const unsigned int i = static_cast<unsigned int>(n) & 0xFF;
        const unsigned char a = s[i];
        j = (j + a) & 0xFF;
        std::swap(s[i], s[j]);
        bytes[n] ^= s[(a + s[i]) & 0xFF];
    }
}
