/*
 * Decodes JPEG data held in memory into an R, G, B matrix and encodes such a matrix into a JPEG in
 * memory, both through libjpeg. libjpeg errors longjmp back into small helpers, each of which arms
 * its own setjmp and then returns false. The callers destroy the libjpeg object on every path,
 * after success or a jump. Corrupt-data warnings are counted during decoding, and decode reports
 * Damaged when any occurred.
 */
#include "mjpegcodec.h"

#include <QtGlobal>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace morvik {

namespace {

// libjpeg reports errors through error_exit, which must not return: it jumps
// back to the guarded step. The guarded steps below keep only trivial locals,
// so the jump skips no destructor.
struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    // The number of corrupt-data warnings seen so far; decode reads it to choose between Ok and
    // Damaged.
    int warnings;
};

void errorExit(j_common_ptr cinfo)
{
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // Lands in whichever helper armed the jump last, so that helper returns false.
    std::longjmp(err->jump, 1);
}

// Replaces libjpeg's own printing: nothing is written out, and only warnings are counted.
void emitMessage(j_common_ptr cinfo, int level)
{
    // Level -1 is a warning about corrupt data; higher levels are traces.
    if (level < 0)
        ++reinterpret_cast<ErrorManager*>(cinfo->err)->warnings;
}

void installErrorManager(ErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = emitMessage;
    err.warnings = 0;
}

bool startDecoding(jpeg_decompress_struct* cinfo, ErrorManager* err, const uint8_t* data, std::size_t size)
{
    // Each helper arms its own jump so that the jump lands in a function still running; after a
    // jump setjmp returns nonzero.
    if (setjmp(err->jump))
        return false;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    // libjpeg is asked to convert to R, G, B. The check below rejects any output without three
    // components.
    cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo);
    return cinfo->output_components == 3 && cinfo->output_width > 0 && cinfo->output_height > 0;
}

bool decodeRows(jpeg_decompress_struct* cinfo, ErrorManager* err, unsigned char* pixels, std::size_t stride)
{
    if (setjmp(err->jump))
        return false;
    while (cinfo->output_scanline < cinfo->output_height) {
        // Rows are decoded straight into the matrix, one stride apart.
        JSAMPROW row = pixels + std::size_t(cinfo->output_scanline) * stride;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

bool encodeRows(jpeg_compress_struct* cinfo, ErrorManager* err, unsigned char** out, unsigned long* outSize,
                const unsigned char* pixels, std::size_t stride, int quality)
{
    if (setjmp(err->jump))
        return false;
    // jpeg_mem_dest allocates the output buffer; encode frees it with free.
    jpeg_mem_dest(cinfo, out, outSize);
    cinfo->in_color_space = JCS_RGB;
    cinfo->input_components = 3;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // libjpeg's row type is non-const, hence the cast on input rows.
        JSAMPROW row = const_cast<unsigned char*>(pixels + std::size_t(cinfo->next_scanline) * stride);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

MjpegCodec::Decoded MjpegCodec::decode(const uint8_t* data, std::size_t size, cv::Mat& rgb)
{
    // Data shorter than four bytes is rejected before libjpeg sees it.
    if (!data || size < 4)
        return Decoded::Failed;
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    installErrorManager(err);
    cinfo.err = &err.pub;
    jpeg_create_decompress(&cinfo);
    Decoded result = Decoded::Failed;
    if (startDecoding(&cinfo, &err, data, size)) {
        // The matrix is allocated only once the header has given the size.
        cv::Mat pixels(int(cinfo.output_height), int(cinfo.output_width), CV_8UC3);
        if (decodeRows(&cinfo, &err, pixels.data, pixels.step)) {
            // rgb is set only after every row has been decoded; on failure it keeps its old
            // content.
            rgb = pixels;
            result = err.warnings > 0 ? Decoded::Damaged : Decoded::Ok;
        }
    }
    // Destroying the object runs after success and after a jump alike, so libjpeg's memory is
    // freed on every path.
    jpeg_destroy_decompress(&cinfo);
    return result;
}

bool MjpegCodec::encode(const cv::Mat& rgb, int quality, std::vector<uint8_t>& jpeg)
{
    if (rgb.empty() || rgb.type() != CV_8UC3)
        return false;
    jpeg_compress_struct cinfo;
    ErrorManager err;
    installErrorManager(err);
    cinfo.err = &err.pub;
    jpeg_create_compress(&cinfo);
    cinfo.image_width = JDIMENSION(rgb.cols);
    cinfo.image_height = JDIMENSION(rgb.rows);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool ok = encodeRows(&cinfo, &err, &out, &outSize, rgb.data, rgb.step, quality);
    jpeg_destroy_compress(&cinfo);
    if (ok)
        jpeg.assign(out, out + outSize);
    else
        qWarning("JPEG encoding of a %dx%d frame failed", rgb.cols, rgb.rows);
    // free runs on every path; on a failure out may still be null, which free accepts.
    std::free(out);
    return ok;
}

} // namespace morvik
