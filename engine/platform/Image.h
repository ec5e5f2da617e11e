#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

// A decoded picture: always 8-bit RGBA pixels, rows from the top, colours not premultiplied
// (unless raw data given as premultiplied). Decodes PNG, JPEG and WebP; saves PNG and JPEG.
class Image : public Ref {
public:
    enum class Format { UNKNOWN, PNG, JPG, WEBP, RAW_DATA };

    Image();
    ~Image() override;

    // Reads the file through the file utilities (search paths, resource container) and decodes it.
    bool initWithImageFile(const std::string& path);
    // Decodes an encoded picture; the format is recognised by its signature.
    bool initWithImageData(const unsigned char* data, size_t dataLen);
    // Takes `width` x `height` pixels of 8-bit RGBA (bitsPerComponent must be 8).
    bool initWithRawData(const unsigned char* data, size_t dataLen, int width, int height,
                         int bitsPerComponent, bool preMulti = false);

    const unsigned char* getData() const { return _data.empty() ? nullptr : _data.data(); }
    unsigned char* getData() { return _data.empty() ? nullptr : _data.data(); }
    size_t getDataLen() const { return _data.size(); }
    Format getFileType() const { return _fileType; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    // True when the source carried an alpha channel (or transparency).
    bool hasAlpha() const { return _hasAlpha; }
    bool isPremultipliedAlpha() const { return _premultiplied; }
    int getBitPerPixel() const { return _data.empty() ? 0 : 32; }
    const std::string& getFilePath() const { return _filePath; }

    // The pixel at column x, row y (row 0 at the top); transparent black outside the picture.
    Color4B getPixel(int x, int y) const;

    // Saves by the extension of `filename` (".png" or ".jpg"/".jpeg"; case ignored). PNG keeps
    // alpha unless isToRGB; JPEG is always RGB. A relative name goes to the writable folder.
    bool saveToFile(const std::string& filename, bool isToRGB = false) const;

    static Format detectFormat(const unsigned char* data, size_t dataLen);

private:
    bool decodePNG(const unsigned char* data, size_t dataLen);
    bool decodeJPEG(const unsigned char* data, size_t dataLen);
    bool decodeWEBP(const unsigned char* data, size_t dataLen);
    bool encodePNG(std::vector<unsigned char>& out, bool withAlpha) const;
    bool encodeJPEG(std::vector<unsigned char>& out) const;
    void reset();

    std::vector<unsigned char> _data;
    int _width = 0;
    int _height = 0;
    bool _hasAlpha = false;
    bool _premultiplied = false;
    Format _fileType = Format::UNKNOWN;
    std::string _filePath;
};

}  // namespace engine
