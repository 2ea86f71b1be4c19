#include "cpng/cpng.h"

#include <QFile>
#include <QSaveFile>
#include <QtGlobal>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Larger headers are refused before anything is allocated: a damaged file may claim 2^31 pixels a side.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
// The ancillary chunks whose stated length libpng allocates, and clears, before it reads them: texts,
// colour profiles, suggested palettes, Exif data and calibrations. A 60-byte file that claims a 2 GB
// text would cost 2 GB; the pixels do not depend on any of them, so they are skipped unread.
// Each name with its terminating zero, as libpng takes the list.
constexpr char kSkippedChunks[] = "iTXt\0tEXt\0zTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL";
constexpr int kSkippedChunkCount = int(sizeof kSkippedChunks / 5);
// libpng's own bound on what it allocates for one chunk, stated rather than left to its build.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(8) << 20;

constexpr double kMetresPerInch = 0.0254;

void pngError(png_structp png, png_const_charp message)
{
    qWarning("libpng: %s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp message)
{
    qDebug("libpng: %s", message);
}

// Everything a jump out of libpng must release, as plain data reachable from the jumping frame.
struct PngDecodeState
{
    FILE* file = nullptr;
    pic_data result;
    png_bytep* rows = nullptr;
    bool noMemory = false;
};

bool decodeSteps(png_structp png, png_infop info, PngDecodeState* st)
{
    png_init_io(png, st->file);
    png_set_sig_bytes(png, 8);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER,
                                reinterpret_cast<png_const_bytep>(kSkippedChunks), kSkippedChunkCount);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (uint64_t(width) * height > kMaxPixels) {
        qWarning("PNG of %u x %u pixels refused", width, height);
        return false;
    }
    // What the high-level reader's expansion does, plus 8-bit samples for 16-bit files, whose two-byte
    // samples the one-byte-a-sample record could not carry.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    const int colorType = png_get_color_type(png, info);
    qDebug("channels = %d color_type = %d bit_depth = %d width = %d height = %d ...", channels, colorType,
           png_get_bit_depth(png, info), int(width), int(height));
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != size_t(width) * size_t(channels)) {
        return false;
    }
    st->result.rgba = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    st->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!st->result.rgba || !st->rows) {
        st->noMemory = true;
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        st->rows[y] = st->result.rgba + rowBytes * y;
    }
    png_read_image(png, st->rows);
    png_read_end(png, nullptr);

    st->result.width = int(width);
    st->result.height = int(height);
    st->result.bit_depth = png_get_bit_depth(png, info);
    st->result.color_type = colorType;
    st->result.alpha_flag = channels == 4 || channels == 2 ? 1 : 0;
    png_uint_32 xPerMetre = 0;
    png_uint_32 yPerMetre = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    if (png_get_pHYs(png, info, &xPerMetre, &yPerMetre, &unit) && unit == PNG_RESOLUTION_METER &&
        xPerMetre > 0 && yPerMetre > 0) {
        st->result.xDpi = int(std::lround(xPerMetre * kMetresPerInch));
        st->result.yDpi = int(std::lround(yPerMetre * kMetresPerInch));
    }
    if (channels == 4 || channels == 2) {
        // The record's callers take pixels with alpha as alpha first and the colour samples in reverse:
        // alpha, blue, green, red, or alpha, grey.
        unsigned char* p = st->result.rgba;
        for (uint64_t i = 0, n = uint64_t(width) * height; i < n; ++i, p += channels) {
            std::reverse(p, p + channels);
        }
    }
    return true;
}

bool decodeFile(PngDecodeState* st)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        ok = decodeSteps(png, info, st);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(st->rows);
    st->rows = nullptr;
    if (!ok) {
        std::free(st->result.rgba);
        st->result.rgba = nullptr;
    }
    return ok;
}

void writeToSaveFile(png_structp png, png_bytep data, size_t length)
{
    auto* file = static_cast<QSaveFile*>(png_get_io_ptr(png));
    if (file->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length)) {
        png_error(png, "write error");
    }
}

void flushNothing(png_structp) {}

struct PngEncodeState
{
    QSaveFile* file = nullptr;
    const pic_data* source = nullptr;
    unsigned char* row = nullptr;
};

void encodeSteps(png_structp png, png_infop info, PngEncodeState* st)
{
    const pic_data& src = *st->source;
    const bool bgr = src.color_type == 3;
    const int channels = (src.color_type == 2 || bgr) ? 3 : 1;
    png_set_write_fn(png, st->file, writeToSaveFile, flushNothing);
    png_set_IHDR(png, info, png_uint_32(src.width), png_uint_32(src.height), src.bit_depth,
                 channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Without it a page has no physical size: viewers and the merges would have to guess one.
    if (src.xDpi > 0 && src.yDpi > 0) {
        png_set_pHYs(png, info, png_uint_32(std::lround(src.xDpi / kMetresPerInch)),
                     png_uint_32(std::lround(src.yDpi / kMetresPerInch)), PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    qDebug("%s", channels == 3 ? "not have alpha ..." : "not have alpha Gary...");
    const size_t rowBytes = size_t(src.width) * size_t(channels);
    if (bgr) {
        st->row = static_cast<unsigned char*>(std::malloc(rowBytes));
        if (!st->row) {
            png_error(png, "no memory for a row");
        }
    }
    for (int y = 0; y < src.height; ++y) {
        const unsigned char* in = src.rgba + rowBytes * size_t(y);
        if (bgr) {
            for (size_t x = 0; x < rowBytes; x += 3) {
                st->row[x] = in[x + 2];
                st->row[x + 1] = in[x + 1];
                st->row[x + 2] = in[x];
            }
            png_write_row(png, st->row);
        } else {
            // libpng does not change the rows it is given.
            png_write_row(png, const_cast<unsigned char*>(in));
        }
    }
    png_write_end(png, nullptr);
}

bool encodeFile(PngEncodeState* st)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) {
        qWarning("png_create_write_struct failed ...");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        qWarning("png_create_info_struct failed ...");
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        encodeSteps(png, info, st);
        ok = true;
    } else {
        qWarning("error during init_io ...");
    }
    png_destroy_write_struct(&png, &info);
    std::free(st->row);
    st->row = nullptr;
    return ok;
}

} // namespace

int CPNG::decode_png(const char* filename, pic_data* out)
{
    if (!filename || !out) {
        return -1;
    }
    qDebug("decode_png filename is %s", filename);
    PngDecodeState st;
    st.file = std::fopen(filename, "rbe");
    if (!st.file) {
        qWarning("cannot open %s", filename);
        return -1;
    }
    png_byte signature[8];
    const bool haveSignature = std::fread(signature, 1, sizeof signature, st.file) == sizeof signature;
    if (!haveSignature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
        if (haveSignature) {
            qWarning("file is not png ...");
        }
        std::fclose(st.file);
        return -1;
    }
    const bool ok = decodeFile(&st);
    std::fclose(st.file);
    if (!ok) {
        if (st.noMemory) {
            qWarning("malloc rgba faile ...");
        }
        return -1;
    }
    *out = st.result;
    return 0;
}

int CPNG::write_png_file(const char* filename, pic_data* out)
{
    if (!filename || !*filename || !out || !out->rgba || out->width <= 0 || out->height <= 0 ||
        out->alpha_flag != 0 || out->bit_depth != 8 ||
        (out->color_type != 0 && out->color_type != 2 && out->color_type != 3)) {
        qWarning("write_png_file: unsupported record");
        return -1;
    }
    QSaveFile file(QFile::decodeName(filename));
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("open failed ...2");
        return -1;
    }
    PngEncodeState st;
    st.file = &file;
    st.source = out;
    if (!encodeFile(&st)) {
        return -1;
    }
    // Qt 5's commit() misses a failure of the last buffered write (a full disk
    // leaves an empty file in place): the flush is checked first.
    if (!file.flush() || !file.commit()) {
        qWarning("writing %s failed: %s", filename, qUtf8Printable(file.errorString()));
        return -1;
    }
    return 0;
}
