/*
 * Encodes an 8-bit grey or three-channel image as a TIFF through libtiff's client I/O, backed by a
 * byte vector that grows as libtiff writes and seeks. writeTiff checks the image and opens libtiff
 * on that vector, with errors and warnings routed to Qt. writePicture then sets the tags, writes
 * the rows one scanline at a time and finishes with the directory. The bytes reach the caller only
 * after TIFFClose has run and every step succeeded.
 */
#include "imvara/tiffwriter.h"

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

// After a seek, position may lie past the end of bytes; the next write grows the vector to reach
// it.
struct GrowingFile
{
    std::vector<uint8_t> bytes;
    toff_t position = 0;
};

tmsize_t readBack(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<GrowingFile*>(handle);
    // At or past the end a read yields 0 bytes, which libtiff sees as end of file.
    if (size <= 0 || file->position >= file->bytes.size())
        return 0;
    const toff_t count = std::min<toff_t>(toff_t(size), file->bytes.size() - file->position);
    std::memcpy(buffer, file->bytes.data() + file->position, size_t(count));
    file->position += count;
    return tmsize_t(count);
}

tmsize_t writeAt(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<GrowingFile*>(handle);
    if (size <= 0)
        return 0;
    // No exception may leave through libtiff; a short write is its way of learning of a failure.
    try {
        const toff_t end = file->position + toff_t(size);
        // resize zero-fills any gap left by an earlier seek past the end, so skipped bytes read
        // back as zeros.
        if (end > file->bytes.size())
            file->bytes.resize(size_t(end));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::memcpy(file->bytes.data() + file->position, buffer, size_t(size));
    file->position += toff_t(size);
    return size;
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<GrowingFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->bytes.size();
    // libtiff seeks past the end to write there; the gap is filled when it does.
    file->position = base + offset;
    return file->position;
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t sizeOf(thandle_t handle)
{
    return static_cast<GrowingFile*>(handle)->bytes.size();
}

// Returning 0 tells libtiff the file cannot be mapped, so all access goes through the read and
// write callbacks.
int mapNothing(thandle_t, void**, toff_t*)
{
    return 0;
}

void unmapNothing(thandle_t, void*, toff_t) {}

int report(TIFF*, void*, const char* module, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    qWarning("libtiff %s: %s", module ? module : "", text);
    return 1;
}

struct OptionsFree
{
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

bool writePicture(TIFF* tiff, const cv::Mat& image, int xdpi, int ydpi)
{
    const bool colour = image.channels() == 3;
    // Any tag libtiff refuses ends the write. The horizontal predictor makes LZW compress the
    // differences between neighbouring samples, and TIFFDefaultStripSize with 0 lets libtiff pick
    // the strip height.
    if (!TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.cols)) ||
        !TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.rows)) ||
        !TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) ||
        !TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, image.channels()) ||
        !TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK) ||
        !TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) ||
        !TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW) ||
        !TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) ||
        !TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0)))
        return false;
    // The resolution tags are written only when both densities are positive; otherwise the file
    // carries none.
    if (xdpi > 0 && ydpi > 0 &&
        (!TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) ||
         !TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(xdpi)) ||
         !TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(ydpi))))
        return false;
    // Rows are copied into a buffer of the file's own, since TIFFWriteScanline takes a non-const
    // buffer.
    const size_t rowBytes = size_t(image.cols) * size_t(image.channels());
    std::vector<uint8_t> row(rowBytes);
    for (int y = 0; y < image.rows; ++y) {
        const uint8_t* in = image.ptr<uint8_t>(y);
        if (colour) {
            // OpenCV keeps blue, green, red while TIFF RGB wants red first, so the first and third
            // byte of each pixel swap.
            for (size_t x = 0; x < rowBytes; x += 3) {
                row[x] = in[x + 2];
                row[x + 1] = in[x + 1];
                row[x + 2] = in[x];
            }
        } else {
            std::memcpy(row.data(), in, rowBytes);
        }
        // With contiguous samples every row goes to sample 0; anything but 1 means the encoder
        // failed.
        if (TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) != 1)
            return false;
    }
    // Writing the directory stores the tags; a failure here fails the whole write.
    return TIFFWriteDirectory(tiff) == 1;
}

} // namespace

bool writeTiff(const cv::Mat& image, int xdpi, int ydpi, std::vector<uint8_t>& bytes)
{
    if (image.empty() || image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3))
        return false;
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), report, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), report, nullptr);
    GrowingFile file;
    // A classic TIFF takes files up to 4 GB; a larger picture is written as a big TIFF.
    const bool big = uint64_t(image.total()) * uint64_t(image.channels()) > (uint64_t(3) << 30);
    // Past 3 << 30 bytes of raw samples, "w8" makes libtiff write a BigTIFF. A 40000 x 30000
    // colour image has 3.6e9 bytes and crosses that limit.
    TIFF* tiff = TIFFClientOpenExt("memory", big ? "w8" : "w", &file, readBack, writeAt, seekTo, closeNothing,
                                   sizeOf, mapNothing, unmapNothing, options.get());
    if (!tiff)
        return false;
    const bool written = writePicture(tiff, image, xdpi, ydpi);
    // The handle is closed whether or not writing succeeded. closeNothing leaves the vector to
    // this function, which moves it out only on success, so bytes stays untouched on failure.
    TIFFClose(tiff);
    if (!written)
        return false;
    bytes = std::move(file.bytes);
    return true;
}

} // namespace imvara
