/*
 * Decodes PNG, JPEG and WebP data into one pixel layout, 8-bit RGBA in tightly packed rows from
 * the top, and encodes that layout back to PNG or JPEG. Loading from a file finds and reads the
 * bytes, picks a decoder by signature and keeps the picture only if decoding succeeds. The PNG and
 * JPEG libraries report fatal errors by jumping back to a setjmp point in the decoder or encoder,
 * which frees the library state and returns false. Saving encodes fully in memory before the file
 * is written.
 */
#include "engine/platform/Image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// Largest side accepted from a file; keeps width * height * 4 well inside size_t and memory.
constexpr int kMaxSide = 16384;

// Takes long long so that the libraries' unsigned sizes arrive without wrapping to negative
// values. At the limit a picture needs 16384 * 16384 * 4 bytes, which is 1 GiB.
bool validSize(long long w, long long h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
}

// Returns the extension with its dot, in lower case: "shots/A.PNG" gives ".png". A dot before the
// last slash belongs to a folder, so "v1.2/photo" gives an empty string.
std::string lowerExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = name.substr(dot);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// --- PNG in memory ---------------------------------------------------------------------------
struct PngSource {
    // Borrowed from the caller; it must stay valid until decoding ends.
    const unsigned char* data;
    size_t size;
    // Never exceeds size, so the subtraction in pngRead cannot wrap.
    size_t offset;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error does not return; it jumps to the setjmp in decodePNG, so the copy below never
    // reads past the input.
    if (length > src->size - src->offset) png_error(png, "truncated");
    std::memcpy(out, src->data + src->offset, length);
    src->offset += length;
}

// Appends to the vector registered with png_set_write_fn, so the encoded file grows in call order.
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void pngFlush(png_structp) {}

// Replaces libpng's default handler, which prints to stderr. Warnings do not stop the decoding or
// encoding.
void pngWarning(png_structp, png_const_charp) {}

// --- JPEG errors -------------------------------------------------------------------------------
struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to this part, and jpegErrorExit
    // casts it to the whole struct to reach the jump buffer.
    jpeg_error_mgr base;
    jmp_buf jump;
};

// libjpeg's default handler ends the process, and this callback must not return, so it jumps back
// to the function that called the library.
void jpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    longjmp(err->jump, 1);
}

void jpegSilence(j_common_ptr, int) {}

}  // namespace

Image::Image() = default;
Image::~Image() = default;

void Image::reset() {
    _data.clear();
    _width = _height = 0;
    _hasAlpha = false;
    _premultiplied = false;
    _fileType = Format::UNKNOWN;
}

// Judges by content, not by file name. The length is tested before the bytes are compared, so
// short input yields UNKNOWN. For WebP, bytes 4 to 7 hold the RIFF chunk size and are not
// compared.
Image::Format Image::detectFormat(const unsigned char* data, size_t dataLen) {
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data) return Format::UNKNOWN;
    if (dataLen >= 8 && std::memcmp(data, kPng, 8) == 0) return Format::PNG;
    if (dataLen >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Format::JPG;
    if (dataLen >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return Format::WEBP;
    return Format::UNKNOWN;
}

// When the file is not found or reads as empty, the current picture stays as it was; once decoding
// starts, a failure leaves the image empty. The path is recorded only on success.
bool Image::initWithImageFile(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(path);
    if (fullPath.empty()) return false;
    Data data = files->getDataFromFile(fullPath);
    if (data.isNull() || !initWithImageData(data.getBytes(), data.getSize())) return false;
    _filePath = fullPath;
    return true;
}

// The decoders leave the premultiplied flag alone, so a decoded picture keeps the false set by
// reset.
bool Image::initWithImageData(const unsigned char* data, size_t dataLen) {
    reset();
    bool ok = false;
    switch (detectFormat(data, dataLen)) {
        case Format::PNG:
            ok = decodePNG(data, dataLen);
            break;
        case Format::JPG:
            ok = decodeJPEG(data, dataLen);
            break;
        case Format::WEBP:
            ok = decodeWEBP(data, dataLen);
            break;
        default:
            break;
    }
    // A decoder may fail after it has sized or partly filled the buffer; this discards such
    // remains.
    if (!ok) reset();
    return ok;
}

// Expects packed RGBA with 8 bits per component. A 2x2 picture needs 16 bytes: fewer are refused,
// and extra bytes are ignored. The pixels are copied, so the caller keeps its buffer.
bool Image::initWithRawData(const unsigned char* data, size_t dataLen, int width, int height,
                            int bitsPerComponent, bool preMulti) {
    reset();
    if (!data || bitsPerComponent != 8 || width <= 0 || height <= 0) return false;
    size_t need = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (dataLen < need) return false;
    _data.assign(data, data + need);
    _width = width;
    _height = height;
    _hasAlpha = true;
    _premultiplied = preMulti;
    _fileType = Format::RAW_DATA;
    return true;
}

bool Image::decodePNG(const unsigned char* data, size_t dataLen) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource src{data, dataLen, 0};
    // Errors in the calls below land here. The pixel buffer is a member, so the jump skips no
    // destructor for it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        _data.clear();
        return false;
    }
    png_set_read_fn(png, &src, pngRead);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!validSize(w, h)) png_error(png, "size");
    int colorType = png_get_color_type(png, info);
    // Tells whether the file carries an alpha channel or a tRNS chunk, not whether a pixel is
    // actually transparent.
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    // These transforms bring the different PNG layouts to RGBA: palettes and low-bit greys expand
    // to 8 bits, 16-bit samples are reduced, grey becomes RGB, and pixels without alpha get 255. A
    // white 1-bit grey pixel ends as 255, 255, 255, 255.
    png_set_expand(png);
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows below are written at a spacing of w * 4 bytes, so any other row size would overrun
    // them.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "layout");
    _data.resize(static_cast<size_t>(w) * h * 4);
    // An interlaced file takes several passes over the same rows, each filling in more pixels, so
    // the whole buffer must persist between passes.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y)
            png_read_row(png, _data.data() + static_cast<size_t>(y) * w * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    _width = static_cast<int>(w);
    _height = static_cast<int>(h);
    _hasAlpha = alpha;
    _fileType = Format::PNG;
    return true;
}

bool Image::decodeJPEG(const unsigned char* data, size_t dataLen) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegErrorExit;
    err.base.emit_message = jpegSilence;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        _data.clear();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(dataLen));
    // The header has to be read before the size is known and before the output colour space is
    // set, since reading it assigns defaults.
    jpeg_read_header(&cinfo, TRUE);
    if (!validSize(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    size_t w = cinfo.output_width, h = cinfo.output_height;
    _data.resize(w * h * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        // The RGB scanline lands at the start of its RGBA row and is widened in place, back to front.
        unsigned char* dst = _data.data() + static_cast<size_t>(cinfo.output_scanline) * w * 4;
        JSAMPROW row = dst;
        jpeg_read_scanlines(&cinfo, &row, 1);
        // Descending order keeps unread source bytes intact. For w = 2 the RGB data fills bytes 0
        // to 5: pixel 1 moves from 3-5 to 4-7 first, then pixel 0 gets its alpha at byte 3. Going
        // forwards, that alpha would overwrite pixel 1's red.
        for (size_t x = w; x-- > 0;) {
            dst[x * 4 + 3] = 0xFF;
            dst[x * 4 + 2] = dst[x * 3 + 2];
            dst[x * 4 + 1] = dst[x * 3 + 1];
            dst[x * 4 + 0] = dst[x * 3 + 0];
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    _width = static_cast<int>(w);
    _height = static_cast<int>(h);
    _hasAlpha = false;
    _fileType = Format::JPG;
    return true;
}

bool Image::decodeWEBP(const unsigned char* data, size_t dataLen) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, dataLen, &features) != VP8_STATUS_OK) return false;
    if (!validSize(features.width, features.height)) return false;
    // Bytes per row; the buffer is sized from it, so the decoder writes rows without padding.
    size_t stride = static_cast<size_t>(features.width) * 4;
    _data.resize(stride * static_cast<size_t>(features.height));
    if (!WebPDecodeRGBAInto(data, dataLen, _data.data(), _data.size(), static_cast<int>(stride)))
        return false;
    _width = features.width;
    _height = features.height;
    _hasAlpha = features.has_alpha != 0;
    _fileType = Format::WEBP;
    return true;
}

// Coordinates outside the picture, or an empty image, give transparent black. With a width of 4,
// pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
Color4B Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height || _data.empty()) return Color4B(0, 0, 0, 0);
    const unsigned char* p = _data.data() + (static_cast<size_t>(y) * _width + x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

bool Image::encodePNG(std::vector<unsigned char>& out, bool withAlpha) const {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Created before setjmp so that an error jump does not skip its destructor.
    std::vector<unsigned char> rgb(static_cast<size_t>(_width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, _width, _height, 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < _height; ++y) {
        const unsigned char* src = _data.data() + static_cast<size_t>(y) * _width * 4;
        if (withAlpha) {
            png_write_row(png, const_cast<png_bytep>(src));
        } else {
            // Drops the fourth byte of each pixel; the colour bytes are written as stored, without
            // blending.
            for (int x = 0; x < _width; ++x) std::memcpy(&rgb[static_cast<size_t>(x) * 3], src + x * 4, 3);
            png_write_row(png, rgb.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool Image::encodeJPEG(std::vector<unsigned char>& out) const {
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegErrorExit;
    err.base.emit_message = jpegSilence;
    // Kept on the heap: what libjpeg writes there stays valid across a jump back to setjmp.
    struct MemDest {
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        // libjpeg allocates this buffer with malloc and does not free it in jpeg_destroy_compress.
        ~MemDest() { std::free(buffer); }
    };
    std::unique_ptr<MemDest> dest(new MemDest());
    std::vector<unsigned char> rgb(static_cast<size_t>(_width) * 3);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &dest->buffer, &dest->size);
    cinfo.image_width = static_cast<JDIMENSION>(_width);
    cinfo.image_height = static_cast<JDIMENSION>(_height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that must be set first; the quality call
    // then adjusts the tables set up here.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const unsigned char* src = _data.data() + static_cast<size_t>(cinfo.next_scanline) * _width * 4;
        for (int x = 0; x < _width; ++x) std::memcpy(&rgb[static_cast<size_t>(x) * 3], src + x * 4, 3);
        JSAMPROW row = rgb.data();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The final buffer and size are stored by jpeg_finish_compress, so the copy has to follow it.
    out.assign(dest->buffer, dest->buffer + dest->size);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// The extension selects the encoder, ignoring case; any other extension is logged and fails
// without touching the target file. isToRGB affects PNG only, as the JPEG path always drops alpha.
bool Image::saveToFile(const std::string& filename, bool isToRGB) const {
    if (_data.empty()) return false;
    std::string ext = lowerExtension(filename);
    std::vector<unsigned char> encoded;
    bool ok = false;
    if (ext == ".png")
        ok = encodePNG(encoded, !isToRGB);
    else if (ext == ".jpg" || ext == ".jpeg")
        ok = encodeJPEG(encoded);
    if (!ok) {
        log("Image: cannot save %s", filename.c_str());
        return false;
    }
    return FileUtils::getInstance()->writeBytesToFile(encoded.data(), encoded.size(), filename);
}

}  // namespace engine
