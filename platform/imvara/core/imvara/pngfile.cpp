#include "imvara/pngfile.h"

#include "imvara/densitytags.h"
#include "imvara/pngchunks.h"

#include <QtGlobal>

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <exception>
#include <new>

namespace imvara {

namespace {

// What the decoding frame fills in. It lives in the caller of the frame that libpng may jump back
// into, so a jump skips none of its destructors.
struct PngDecoding
{
    std::vector<uint8_t> file;
    size_t position = 0;
    cv::Mat image;
    std::vector<uint8_t> row;
    std::vector<png_bytep> rows;
    uint64_t maxPixels = 0;
};

void readFromMemory(png_structp png, png_bytep data, size_t length)
{
    auto* decoding = static_cast<PngDecoding*>(png_get_io_ptr(png));
    if (length > decoding->file.size() - decoding->position)
        png_error(png, "the file is cut short");
    std::memcpy(data, decoding->file.data() + decoding->position, length);
    decoding->position += length;
}

[[noreturn]] void reportError(png_structp png, png_const_charp message)
{
    qWarning("libpng: %s", message);
    png_longjmp(png, 1);
}

void reportWarning(png_structp, png_const_charp message)
{
    qDebug("libpng: %s", message);
}

// Holds nothing with a destructor: libpng may jump out of it.
bool decodeSteps(png_structp png, png_infop info, PngDecoding* out)
{
    png_set_read_fn(png, out, readFromMemory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (uint64_t(width) * height > out->maxPixels || width > uint32_t(INT32_MAX) ||
        height > uint32_t(INT32_MAX)) {
        qWarning("a PNG of %u x %u pixels is refused", width, height);
        return false;
    }
    const int colourType = png_get_color_type(png, info);
    png_set_scale_16(png);
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    if (png_get_bit_depth(png, info) != 8 || channels < 1 || channels > 4 ||
        png_get_rowbytes(png, info) != size_t(width) * size_t(channels))
        return false;
    const int type = CV_MAKETYPE(CV_8U, channels);
    if (passes > 1) {
        // Every pass fills in rows all over the picture, so it is needed whole from the start.
        out->image.create(int(height), int(width), type);
        out->rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            out->rows[y] = out->image.ptr<uint8_t>(int(y));
        png_read_image(png, out->rows.data());
    } else {
        // The first row goes through a buffer of its own before the picture is allocated, so that a
        // header claiming a huge picture over a few bytes never has the whole picture allocated.
        out->row.resize(png_get_rowbytes(png, info));
        png_read_row(png, out->row.data(), nullptr);
        out->image.create(int(height), int(width), type);
        std::memcpy(out->image.ptr<uint8_t>(0), out->row.data(), out->row.size());
        for (png_uint_32 y = 1; y < height; ++y)
            png_read_row(png, out->image.ptr<uint8_t>(int(y)), nullptr);
    }
    png_read_end(png, nullptr);
    return true;
}

// The only frame that libpng may jump back into.
bool decode(PngDecoding* out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, reportError, reportWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    volatile bool ok = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        // A picture that does not fit in memory fails like a damaged one, with libpng's state freed.
        try {
            ok = decodeSteps(png, info, out);
        } catch (const std::exception& e) {
            qWarning("a PNG cannot be decoded: %s", e.what());
        }
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return ok;
}

struct PngEncoding
{
    std::vector<uint8_t> bytes;
};

void writeToMemory(png_structp png, png_bytep data, size_t length)
{
    auto* encoding = static_cast<PngEncoding*>(png_get_io_ptr(png));
    bool full = false;
    // No exception may leave through libpng; the failure goes back the way libpng's own do.
    try {
        encoding->bytes.insert(encoding->bytes.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        full = true;
    }
    if (full)
        png_error(png, "no memory for the encoded picture");
}

void flushNothing(png_structp) {}

// Holds nothing with a destructor: libpng may jump out of it.
void encodeSteps(png_structp png, png_infop info, const cv::Mat* image, int xdpi, int ydpi, PngEncoding* out)
{
    png_set_write_fn(png, out, writeToMemory, flushNothing);
    const bool colour = image->channels() == 3;
    png_set_IHDR(png, info, png_uint_32(image->cols), png_uint_32(image->rows), 8,
                 colour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (xdpi > 0 && ydpi > 0)
        png_set_pHYs(png, info, pixelsPerMetre(xdpi), pixelsPerMetre(ydpi), PNG_RESOLUTION_METER);
    // Scans are mostly flat paper: the quickest compression with run-length matching gives files
    // close to the smallest at a fraction of the time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    if (colour)
        png_set_bgr(png);
    for (int y = 0; y < image->rows; ++y)
        png_write_row(png, image->ptr<uint8_t>(y));
    png_write_end(png, info);
}

// The only frame that libpng may jump back into.
bool encode(const cv::Mat& image, int xdpi, int ydpi, PngEncoding* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, reportError, reportWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    volatile bool ok = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        encodeSteps(png, info, &image, xdpi, ydpi, out);
        ok = true;
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return ok;
}

} // namespace

cv::Mat readPng(const std::vector<uint8_t>& bytes, uint64_t maxPixels)
{
    PngDecoding decoding;
    decoding.file = pngPixelChunks(bytes);
    decoding.maxPixels = maxPixels;
    if (!decode(&decoding))
        return {};
    return decoding.image;
}

bool writePng(const cv::Mat& image, int xdpi, int ydpi, std::vector<uint8_t>& bytes)
{
    if (image.empty() || image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3))
        return false;
    PngEncoding encoding;
    if (!encode(image, xdpi, ydpi, &encoding))
        return false;
    bytes = std::move(encoding.bytes);
    return true;
}

} // namespace imvara
