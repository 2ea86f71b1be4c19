#include "imvara/tiffreader.h"

#include <QtGlobal>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace imvara {

namespace {

// No single buffer libtiff makes for itself (a strip, a tile, a table) is larger than this.
constexpr tmsize_t kMaxLibtiffAllocation = tmsize_t(256) << 20;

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
    const size_t pixels = size_t(width) * height;
    std::unique_ptr<uint32_t[]> rgba(new (std::nothrow) uint32_t[pixels]);
    if (!rgba)
        return {};
    // Stopping at the first unreadable strip or tile: a picture whose data is cut short is damaged,
    // not a picture with a blank part.
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, rgba.get(), ORIENTATION_TOPLEFT, 1))
        return {};
    // libtiff hands out alpha premultiplied (and without alpha, a of 255), so a pixel on white paper
    // is its colour plus the paper that shows through.
    const bool grey = isGrey(tiff.get());
    cv::Mat out(int(height), int(width), grey ? CV_8UC1 : CV_8UC3);
    const uint32_t* in = rgba.get();
    for (int y = 0; y < out.rows; ++y) {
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
    return out;
}

} // namespace imvara
