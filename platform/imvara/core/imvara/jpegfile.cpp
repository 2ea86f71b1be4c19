#include "imvara/jpegfile.h"

#include "imvara/exiforientation.h"
#include "imvara/jpegerrormanager.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace imvara {

namespace {

// What libjpeg may allocate for itself. A baseline picture needs a few rows of blocks; a progressive
// or multi-scan one keeps all its coefficients, two bytes a sample: about 420 MB for an A4 colour page
// at 1200 dpi in the usual sampling. A header that claims more fails when decompression starts, before
// the memory is taken.
constexpr long kMaxLibjpegMemory = 512L << 20;
constexpr unsigned kExifMarker = JPEG_APP0 + 1;
constexpr unsigned kMaxMarkerLength = 0xFFFF;

// What the decoding frame fills in. It lives in the caller of the frame that libjpeg may jump back
// into, so a jump skips none of its destructors.
struct JpegDecoding
{
    cv::Mat image;
    std::vector<uint8_t> row;
    uint64_t maxPixels = 0;
    int orientation = 1;
};

// libjpeg hands out CMYK and YCCK pictures as four inks a pixel; Adobe's writers store the inks
// inverted, which their marker tells.
void cmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, size_t width, bool inverted)
{
    for (size_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned ink = inverted ? cmyk[2 - c] : 255u - cmyk[2 - c];
            bgr[c] = uint8_t((ink * k + 127) / 255);
        }
    }
}

int orientationOf(jpeg_decompress_struct* cinfo)
{
    for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker; marker = marker->next) {
        if (marker->marker == kExifMarker)
            return exifOrientation(marker->data, marker->data_length);
    }
    return 1;
}

// Holds nothing with a destructor: libjpeg may jump out of it.
bool decodeSteps(jpeg_decompress_struct* cinfo, JpegErrorManager* err, const std::vector<uint8_t>* bytes,
                 JpegDecoding* out)
{
    jpeg_mem_src(cinfo, bytes->data(), static_cast<unsigned long>(bytes->size()));
    cinfo->mem->max_memory_to_use = kMaxLibjpegMemory;
    jpeg_save_markers(cinfo, kExifMarker, kMaxMarkerLength);
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    if (uint64_t(cinfo->image_width) * cinfo->image_height > out->maxPixels) {
        qWarning("a JPEG of %u x %u pixels is refused", cinfo->image_width, cinfo->image_height);
        return false;
    }
    bool cmyk = false;
    switch (cinfo->num_components) {
    case 1:
        cinfo->out_color_space = JCS_GRAYSCALE;
        break;
    case 3:
        cinfo->out_color_space = JCS_EXT_BGR;
        break;
    case 4:
        cinfo->out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        qWarning("a JPEG of %d components is refused", cinfo->num_components);
        return false;
    }
    out->orientation = orientationOf(cinfo);
    if (!jpeg_start_decompress(cinfo) || err->dataLost)
        return false;
    const size_t width = cinfo->output_width;
    const int channels = cmyk ? 3 : cinfo->output_components;
    // One row as libjpeg hands it out. The first row goes through it before the picture is allocated,
    // so that a header claiming a huge picture over a few bytes, whose data runs out at once, never
    // has the whole picture allocated.
    out->row.resize(width * size_t(cinfo->output_components));
    JSAMPROW row = out->row.data();
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1 || err->dataLost)
        return false;
    out->image.create(int(cinfo->output_height), int(width), CV_MAKETYPE(CV_8U, channels));
    const bool inverted = cinfo->saw_Adobe_marker;
    auto keepRow = [&](int y) {
        if (cmyk)
            cmykRowToBgr(out->row.data(), out->image.ptr<uint8_t>(y), width, inverted);
        else
            std::memcpy(out->image.ptr<uint8_t>(y), out->row.data(), out->row.size());
    };
    keepRow(0);
    // Once data is lost the picture is refused, so the rows after it are not worth decoding: libjpeg
    // would go on filling in every row a damaged header claims.
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = int(cinfo->output_scanline);
        row = cmyk ? out->row.data() : out->image.ptr<uint8_t>(y);
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1 || err->dataLost)
            return false;
        if (cmyk)
            keepRow(y);
    }
    jpeg_finish_decompress(cinfo);
    return !err->dataLost;
}

// The only frame that libjpeg may jump back into.
bool decode(const std::vector<uint8_t>& bytes, JpegDecoding* out)
{
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrorManager err;
    cinfo.err = err.install();
    volatile bool ok = false;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        // A picture that does not fit in memory fails like a damaged one, with libjpeg's state freed.
        try {
            ok = decodeSteps(&cinfo, &err, &bytes, out);
        } catch (const std::exception& e) {
            qWarning("a JPEG cannot be decoded: %s", e.what());
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

struct JpegEncoding
{
    unsigned char* data = nullptr;
    unsigned long size = 0;
};

// Holds nothing with a destructor: libjpeg may jump out of it.
void encodeSteps(jpeg_compress_struct* cinfo, const cv::Mat* image, int quality, int xdpi, int ydpi,
                 JpegEncoding* out)
{
    jpeg_mem_dest(cinfo, &out->data, &out->size);
    cinfo->image_width = JDIMENSION(image->cols);
    cinfo->image_height = JDIMENSION(image->rows);
    cinfo->input_components = image->channels();
    cinfo->in_color_space = image->channels() == 3 ? JCS_EXT_BGR : JCS_GRAYSCALE;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    if (xdpi > 0 && ydpi > 0) {
        cinfo->density_unit = 1; // dots per inch
        cinfo->X_density = UINT16(std::clamp(xdpi, 1, 65535));
        cinfo->Y_density = UINT16(std::clamp(ydpi, 1, 65535));
    }
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // libjpeg only reads the rows it is given.
        JSAMPROW row = const_cast<uint8_t*>(image->ptr<uint8_t>(int(cinfo->next_scanline)));
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
}

// The only frame that libjpeg may jump back into.
bool encode(const cv::Mat& image, int quality, int xdpi, int ydpi, JpegEncoding* out)
{
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrorManager err;
    cinfo.err = err.install();
    volatile bool ok = false;
    if (setjmp(err.jump) == 0) {
        jpeg_create_compress(&cinfo);
        encodeSteps(&cinfo, &image, quality, xdpi, ydpi, out);
        ok = true;
    }
    jpeg_destroy_compress(&cinfo);
    return ok;
}

} // namespace

cv::Mat readJpeg(const std::vector<uint8_t>& bytes, uint64_t maxPixels)
{
    JpegDecoding decoding;
    decoding.maxPixels = maxPixels;
    if (!decode(bytes, &decoding))
        return {};
    decoding.row = {};
    return uprightImage(decoding.image, decoding.orientation);
}

bool writeJpeg(const cv::Mat& image, int quality, int xdpi, int ydpi, std::vector<uint8_t>& bytes)
{
    if (image.empty() || image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3) ||
        image.cols > JPEG_MAX_DIMENSION || image.rows > JPEG_MAX_DIMENSION)
        return false;
    JpegEncoding encoding;
    const bool ok = encode(image, std::clamp(quality, 1, 100), xdpi, ydpi, &encoding);
    if (ok)
        bytes.assign(encoding.data, encoding.data + encoding.size);
    std::free(encoding.data);
    return ok;
}

} // namespace imvara
