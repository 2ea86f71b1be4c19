#include "imvara/tiffreader.h"

#include <QtGlobal>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace imvara {

namespace {

// No single buffer libtiff makes for itself (a strip, a tile, a table) is larger than this.
constexpr tmsize_t kMaxLibtiffAllocation = tmsize_t(256) << 20;
// The most pixels read in one go; a band of them costs four bytes a pixel beside the result.
constexpr uint64_t kBandPixels = uint64_t(16) << 20;

struct MemoryFile
{
    const uint8_t* data = nullptr;
    toff_t size = 0;
    toff_t position = 0;
};

tmsize_t readMemory(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    if (size <= 0 || file->position >= file->size)
        return 0;
    const toff_t count = std::min<toff_t>(toff_t(size), file->size - file->position);
    std::memcpy(buffer, file->data + file->position, size_t(count));
    file->position += count;
    return tmsize_t(count);
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t seekMemory(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->size;
    // libtiff seeks past the end only to write; a reader that asks for it gets a failure.
    if (offset > file->size || base > file->size - offset)
        return toff_t(-1);
    file->position = base + offset;
    return file->position;
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t sizeOfMemory(thandle_t handle)
{
    return static_cast<MemoryFile*>(handle)->size;
}

// libtiff reads a file it can map in place; its own buffered reading of uncompressed tiles miscounts
// them, and the data is in memory already.
int mapMemory(thandle_t handle, void** base, toff_t* size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    // Opened for reading only: libtiff never writes through the mapping.
    *base = const_cast<uint8_t*>(file->data);
    *size = file->size;
    return 1;
}

void unmapNothing(thandle_t, void*, toff_t) {}

int report(TIFF*, void*, const char* module, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    qDebug("libtiff %s: %s", module ? module : "", text);
    return 1;
}

struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct OptionsFree
{
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

bool isGrey(TIFF* tiff)
{
    uint16_t photometric = 0;
    uint16_t samples = 1;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return false;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    return (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
           samples == extraCount + 1;
}

// How many bytes of picture one stored byte can stand for at most, by compression; 0 for the codecs
// without a known bound (their data is then only checked for repeats).
uint64_t bestRatio(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        // 128 repeated bytes in two.
        return 64;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        // A match of 258 bytes in a little over two bits.
        return 1032;
    case COMPRESSION_LZW:
        // A 12-bit code for a string of at most 4096 bytes.
        return 2731;
    default:
        return 0;
    }
}

// Whether the strips (or tiles) of the picture can hold the pixels its header claims, told from
// their offsets and byte counts before any of them is read: no two start at the same place (a few
// kilobytes made to stand for gigabytes), none is empty, and each is large enough for its rows at its
// compression's best ratio (fax coding spends at least a bit a row, JPEG a bit an 8 x 8 block).
bool dataCanCover(TIFF* tiff, uint32_t width, uint32_t height)
{
    const bool tiled = TIFFIsTiled(tiff);
    const uint32_t pieces = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    uint32_t pieceWidth = width;
    uint32_t pieceRows = 0;
    if (tiled) {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &pieceWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &pieceRows);
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &pieceRows);
    }
    if (pieces == 0 || pieceWidth == 0 || pieceRows == 0)
        return false;
    const uint64_t ratio = bestRatio(compression);
    const uint64_t stripsPerPlane = (uint64_t(height) + pieceRows - 1) / pieceRows;
    std::vector<uint64_t> offsets;
    offsets.reserve(pieces);
    for (uint32_t k = 0; k < pieces; ++k) {
        int error = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, k, &error);
        const uint64_t count = TIFFGetStrileByteCountWithErr(tiff, k, &error);
        if (error || offset == 0 || count == 0)
            return false;
        offsets.push_back(offset);
        // The last strip of a picture (or of each colour plane) holds only the rows that are left.
        const uint64_t rows =
            tiled ? pieceRows
                  : std::min<uint64_t>(pieceRows, height - (k % stripsPerPlane) * uint64_t(pieceRows));
        const uint64_t size =
            tiled ? uint64_t(TIFFTileSize64(tiff)) : uint64_t(TIFFVStripSize64(tiff, uint32_t(rows)));
        bool enough = true;
        switch (compression) {
        case COMPRESSION_CCITTRLE:
        case COMPRESSION_CCITTRLEW:
        case COMPRESSION_CCITTFAX3:
        case COMPRESSION_CCITTFAX4:
            enough = count * 8 >= rows;
            break;
        case COMPRESSION_OJPEG:
        case COMPRESSION_JPEG:
            enough = count * 8 * 2 >= ((uint64_t(pieceWidth) + 7) / 8) * ((rows + 7) / 8);
            break;
        default:
            enough = ratio == 0 || count * ratio >= size;
            break;
        }
        if (!enough) {
            qWarning("a TIFF strip or tile of %llu bytes cannot hold %llu bytes of picture",
                     static_cast<unsigned long long>(count), static_cast<unsigned long long>(size));
            return false;
        }
    }
    std::sort(offsets.begin(), offsets.end());
    if (std::adjacent_find(offsets.begin(), offsets.end()) != offsets.end()) {
        qWarning("TIFF strips or tiles share their data");
        return false;
    }
    return true;
}

// Rows of libtiff's RGBA pixels onto the result: alpha comes premultiplied (and without alpha, a of
// 255), so a pixel on white paper is its colour plus the paper that shows through.
void putRows(const uint32_t* in, int rows, int top, bool grey, cv::Mat& out)
{
    for (int y = top; y < top + rows; ++y) {
        uint8_t* row = out.ptr<uint8_t>(y);
        for (int x = 0; x < out.cols; ++x, ++in) {
            const uint32_t paper = 255 - TIFFGetA(*in);
            auto onWhite = [paper](uint32_t c) { return uint8_t(std::min<uint32_t>(255, c + paper)); };
            if (grey) {
                row[x] = onWhite(TIFFGetR(*in));
            } else {
                row[3 * x] = onWhite(TIFFGetB(*in));
                row[3 * x + 1] = onWhite(TIFFGetG(*in));
                row[3 * x + 2] = onWhite(TIFFGetR(*in));
            }
        }
    }
}

struct RgbaImageEnd
{
    void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

} // namespace

cv::Mat readTiff(const std::vector<uint8_t>& bytes, uint64_t maxPixels)
{
    MemoryFile file{bytes.data(), toff_t(bytes.size()), 0};
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return {};
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibtiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), report, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), report, nullptr);
    const std::unique_ptr<TIFF, TiffCloser> tiff(
        TIFFClientOpenExt("memory", "r", &file, readMemory, writeNothing, seekMemory, closeNothing,
                          sizeOfMemory, mapMemory, unmapNothing, options.get()));
    if (!tiff)
        return {};
    uint32_t width = 0;
    uint32_t height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0 ||
        width > uint32_t(INT32_MAX) || height > uint32_t(INT32_MAX))
        return {};
    if (uint64_t(width) * height > maxPixels) {
        qWarning("TIFF of %u x %u pixels refused", width, height);
        return {};
    }
    if (!dataCanCover(tiff.get(), width, height))
        return {};
    char message[1024] = "";
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageOK(tiff.get(), message) || !TIFFRGBAImageBegin(&image, tiff.get(), 1, message)) {
        qWarning("TIFF not readable: %s", message);
        return {};
    }
    const std::unique_ptr<TIFFRGBAImage, RgbaImageEnd> imageEnd(&image);
    image.req_orientation = ORIENTATION_TOPLEFT;
    // Read a strip (or a row of tiles) at a time, as few rows as the file stores together but no more
    // than kBandPixels, straight into the result.
    uint32_t bandRows = 0;
    if (TIFFIsTiled(tiff.get()))
        TIFFGetField(tiff.get(), TIFFTAG_TILELENGTH, &bandRows);
    else
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ROWSPERSTRIP, &bandRows);
    bandRows = uint32_t(std::clamp<uint64_t>(bandRows, 1, std::max<uint64_t>(1, kBandPixels / width)));
    bandRows = std::min(bandRows, height);
    std::unique_ptr<uint32_t[]> band(new (std::nothrow) uint32_t[size_t(width) * bandRows]);
    if (!band)
        return {};
    // A file stored bottom up gives its first rows for the bottom of the picture.
    const bool bottomUp =
        image.orientation == ORIENTATION_BOTLEFT || image.orientation == ORIENTATION_BOTRIGHT ||
        image.orientation == ORIENTATION_LEFTBOT || image.orientation == ORIENTATION_RIGHTBOT;
    const bool grey = isGrey(tiff.get());
    cv::Mat out(int(height), int(width), grey ? CV_8UC1 : CV_8UC3);
    for (uint32_t row = 0; row < height; row += bandRows) {
        const uint32_t rows = std::min(bandRows, height - row);
        image.row_offset = int(row);
        image.col_offset = 0;
        // Stopping at the first unreadable strip or tile: a picture whose data is cut short is damaged,
        // not a picture with a blank part.
        if (!TIFFRGBAImageGet(&image, band.get(), width, rows))
            return {};
        putRows(band.get(), int(rows), int(bottomUp ? height - row - rows : row), grey, out);
    }
    return out;
}

} // namespace imvara
