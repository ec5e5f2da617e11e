/*
 * Holds a byte block in a vector and treats "null" and "empty" as the same state, so a file of
 * zero length can't be told from a failed read by the Data alone.
 */
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// A block of bytes read from or written to a file. A default-constructed Data is null (empty).
class Data {
public:
    Data() = default;
    Data(const unsigned char* bytes, size_t size) : _bytes(bytes, bytes + size) {}
    explicit Data(std::vector<unsigned char> bytes) : _bytes(std::move(bytes)) {}

    // Gives null instead of a pointer to no bytes. The pointer is valid until the block is next
    // resized, assigned or destroyed.
    const unsigned char* getBytes() const { return _bytes.empty() ? nullptr : _bytes.data(); }
    unsigned char* getBytes() { return _bytes.empty() ? nullptr : _bytes.data(); }
    size_t getSize() const { return _bytes.size(); }
    bool isNull() const { return _bytes.empty(); }

    void copy(const unsigned char* bytes, size_t size) { _bytes.assign(bytes, bytes + size); }
    // Makes the block null again.
    void clear() { _bytes.clear(); }
    std::string toString() const { return std::string(_bytes.begin(), _bytes.end()); }

    std::vector<unsigned char>& buffer() { return _bytes; }
    const std::vector<unsigned char>& buffer() const { return _bytes; }

    bool operator==(const Data& o) const { return _bytes == o._bytes; }
    bool operator!=(const Data& o) const { return _bytes != o._bytes; }

    static const Data Null;

private:
    std::vector<unsigned char> _bytes;
};

}  // namespace engine
