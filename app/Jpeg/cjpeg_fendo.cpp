#include "Jpeg/cjpeg_fendo.h"

#include "Jpeg/jpegerrormanager.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QtGlobal>

#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

namespace {

// Larger headers are refused before anything is allocated: a damaged or hostile file may claim up to
// 65500 x 65500 pixels, which would ask for gigabytes.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
// What libjpeg may allocate for itself. A baseline picture needs a few rows of blocks; a progressive
// or multi-scan one keeps all its coefficients, two bytes a sample: about 420 MB for an A4 colour page
// at 1200 dpi in the usual sampling. A header that claims more fails when decompression starts, before
// the memory is taken.
constexpr long kMaxLibjpegMemory = 512L << 20;

// What the decoding frame hands out; plain data, so a jump out of libjpeg skips no destructor.
struct DecodedJpeg
{
    unsigned char* pixels = nullptr;
    unsigned char* row = nullptr;
    uint64_t width = 0;
    uint64_t height = 0;
    int components = 0;
};

// libjpeg's output goes to the file in pieces of this size as it is made: a page's JPEG never sits
// whole in memory, so no buffer grows (each time touching fresh memory) while a page is encoded.
constexpr size_t kOutputPiece = 64 * 1024;

struct FileDestination
{
    jpeg_destination_mgr pub; // first member: libjpeg hands us back this address
    QSaveFile* file;
    unsigned char* piece;
    qint64 written;
    bool failed;
};

static_assert(std::is_standard_layout<FileDestination>::value, "libjpeg reaches the destination through pub");

void writePiece(FileDestination* destination, size_t length)
{
    if (destination->failed || length == 0) {
        return;
    }
    // A failed write is only noted: libjpeg finishes its work, and the file is not committed.
    if (destination->file->write(reinterpret_cast<const char*>(destination->piece), qint64(length)) !=
        qint64(length)) {
        destination->failed = true;
        return;
    }
    destination->written += qint64(length);
}

void startPiece(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<FileDestination*>(cinfo->dest);
    destination->pub.next_output_byte = destination->piece;
    destination->pub.free_in_buffer = kOutputPiece;
}

boolean writeFullPiece(j_compress_ptr cinfo)
{
    // libjpeg asks for this when the piece is full, whatever free_in_buffer says.
    writePiece(reinterpret_cast<FileDestination*>(cinfo->dest), kOutputPiece);
    startPiece(cinfo);
    return TRUE;
}

void writeLastPiece(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<FileDestination*>(cinfo->dest);
    writePiece(destination, kOutputPiece - destination->pub.free_in_buffer);
}

// libjpeg hands out CMYK and YCCK pictures as four inks a pixel; Adobe's writers store the inks inverted,
// which their marker tells.
void cmykRowToRgb(const unsigned char* cmyk, unsigned char* rgb, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned ink = inverted ? cmyk[c] : 255u - cmyk[c];
            rgb[c] = static_cast<unsigned char>((ink * k + 127) / 255);
        }
    }
}

bool decodeSteps(jpeg_decompress_struct* cinfo, JpegErrorManager* err, const unsigned char* data,
                 unsigned long size, int desW, DecodedJpeg* out)
{
    jpeg_mem_src(cinfo, data, size);
    cinfo->mem->max_memory_to_use = kMaxLibjpegMemory;
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    if (uint64_t(cinfo->image_width) * cinfo->image_height > kMaxPixels) {
        qWarning("JPEG of %u x %u pixels refused", cinfo->image_width, cinfo->image_height);
        return false;
    }
    bool cmyk = false;
    switch (cinfo->num_components) {
    case 3:
        cinfo->out_color_space = JCS_RGB;
        break;
    case 1:
        cinfo->out_color_space = JCS_GRAYSCALE;
        break;
    case 4:
        cinfo->out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        qWarning("JPEG with %d components refused", cinfo->num_components);
        return false;
    }
    cinfo->do_fancy_upsampling = TRUE;
    cinfo->do_block_smoothing = TRUE;
    cinfo->dct_method = JDCT_FLOAT;
    cinfo->dither_mode = JDITHER_FS;
    if (desW > 0 && cinfo->image_width > 0) {
        // libjpeg takes the smallest n/8 at or above this, so the output is never narrower than asked.
        cinfo->scale_num = qMin<unsigned>(unsigned(desW), cinfo->image_width);
        cinfo->scale_denom = cinfo->image_width;
    }
    if (!jpeg_start_decompress(cinfo) || err->dataLost) {
        return false;
    }
    out->width = cinfo->output_width;
    out->height = cinfo->output_height;
    out->components = cmyk ? 3 : cinfo->output_components;
    const size_t rowBytes = size_t(out->width) * size_t(out->components);
    // One row as libjpeg hands it out; CMYK rows are converted from it, the others only pass through it
    // first, so that a header claiming a huge picture over a few bytes, whose data runs out in the
    // first row, never has the whole picture allocated.
    const size_t sourceRowBytes = cmyk ? size_t(out->width) * 4 : rowBytes;
    out->row = new (std::nothrow) unsigned char[sourceRowBytes];
    if (!out->row) {
        return false;
    }
    const bool inverted = cinfo->saw_Adobe_marker;
    auto keepRow = [&](unsigned char* target) {
        if (cmyk) {
            cmykRowToRgb(out->row, target, cinfo->output_width, inverted);
        } else {
            std::memcpy(target, out->row, rowBytes);
        }
    };
    JSAMPROW row = out->row;
    // Once data is lost the picture is refused, so the rows after it are not worth decoding: libjpeg
    // would go on filling in every row a damaged header claims.
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1 || err->dataLost) {
        return false;
    }
    // Every row is written below, and a picture that stops early is thrown away, so no fill is needed.
    out->pixels = new (std::nothrow) unsigned char[rowBytes * out->height];
    if (!out->pixels) {
        qWarning("no memory for a JPEG of %llu x %llu", static_cast<unsigned long long>(out->width),
                 static_cast<unsigned long long>(out->height));
        return false;
    }
    keepRow(out->pixels);
    while (cinfo->output_scanline < cinfo->output_height) {
        unsigned char* target = out->pixels + rowBytes * cinfo->output_scanline;
        row = cmyk ? out->row : target;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1 || err->dataLost) {
            return false;
        }
        if (cmyk) {
            keepRow(target);
        }
    }
    return !err->dataLost;
}

// The only frame that libjpeg may jump back into; it holds nothing with a destructor of its own past
// the setjmp point, and everything it must release on a jump is reachable through out.
bool decodeFromMemory(const unsigned char* data, unsigned long size, int desW, DecodedJpeg* out)
{
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrorManager err;
    cinfo.err = err.install();
    volatile bool ok = false;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        ok = decodeSteps(&cinfo, &err, data, size, desW, out);
    }
    jpeg_destroy_decompress(&cinfo);
    delete[] out->row;
    out->row = nullptr;
    if (!ok) {
        delete[] out->pixels;
        out->pixels = nullptr;
    }
    return ok;
}

void encodeSteps(jpeg_compress_struct* cinfo, const unsigned char* src, int width, int height, int components,
                 const JPEGInfo_Fendo& info, FileDestination* out)
{
    out->pub.init_destination = startPiece;
    out->pub.empty_output_buffer = writeFullPiece;
    out->pub.term_destination = writeLastPiece;
    cinfo->dest = &out->pub;
    cinfo->image_width = JDIMENSION(width);
    cinfo->image_height = JDIMENSION(height);
    cinfo->input_components = components;
    cinfo->in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, int(qMin<uint32_t>(info.compression, 100)), TRUE);
    // The JFIF segment states dots per inch; without both denominators libjpeg's 1 x 1 stays.
    cinfo->density_unit = 1;
    if (info.xResolution.b != 0 && info.yResolution.b != 0) {
        cinfo->X_density = static_cast<UINT16>(info.xResolution.a / info.xResolution.b);
        cinfo->Y_density = static_cast<UINT16>(info.yResolution.a / info.yResolution.b);
    }
    jpeg_start_compress(cinfo, TRUE);
    const size_t rowBytes = size_t(width) * size_t(components);
    while (cinfo->next_scanline < cinfo->image_height) {
        // libjpeg only reads the rows it is given.
        JSAMPROW row = const_cast<unsigned char*>(src + rowBytes * cinfo->next_scanline);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
}

// The only frame that libjpeg may jump back into; it holds nothing with a destructor of its own past
// the setjmp point.
bool encodeToFile(const unsigned char* src, int width, int height, int components, const JPEGInfo_Fendo& info,
                  FileDestination* out)
{
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrorManager err;
    cinfo.err = err.install();
    volatile bool ok = false;
    if (setjmp(err.jump) == 0) {
        jpeg_create_compress(&cinfo);
        encodeSteps(&cinfo, src, width, height, components, info, out);
        ok = !out->failed && out->written > 0;
    }
    jpeg_destroy_compress(&cinfo);
    return ok;
}

} // namespace

int CJpeg_Fendo::saveImageToJpeg(const unsigned char* src, int width, int height, int bpp,
                                 const char* filePath, JPEGInfo_Fendo jpegInfo)
{
    const int components = bpp / 8;
    if (!src || !filePath || !*filePath || width <= 0 || height <= 0 ||
        (components != 1 && components != 3)) {
        qWarning("saveImageToJpeg: bad arguments (%d x %d, %d bits a pixel)", width, height, bpp);
        return -1;
    }
    const QString path = QFile::decodeName(filePath);
    // Written under a temporary name and renamed into place once whole, so a failed encode or write
    // never leaves a part of a picture where an earlier file was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return -1;
    }
    std::vector<unsigned char> piece(kOutputPiece);
    FileDestination destination{{}, &file, piece.data(), 0, false};
    if (!encodeToFile(src, width, height, components, jpegInfo, &destination)) {
        if (destination.failed) {
            qWarning("writing %s failed: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        }
        return -1;
    }
    // Qt 5's commit() misses a failure of the last buffered write (a full disk
    // leaves an empty file in place): the flush is checked first.
    if (!file.flush() || !file.commit()) {
        qWarning("writing %s failed: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return -1;
    }
    return 1;
}

int CJpeg_Fendo::readBufFromJpeg(const char* filepath, unsigned char** des_buff, JPEGInfo_Fendo& jpgInfo,
                                 int desW, int /*desH*/)
{
    if (!filepath || !des_buff) {
        return -1;
    }
    QByteArray content;
    QFile file(QFile::decodeName(filepath));
    if (file.open(QIODevice::ReadOnly)) {
        content = file.readAll();
    }
    if (content.isEmpty() || content.at(0) == 0) {
        qWarning("readBufFromJpeg: %s is empty or unreadable", filepath);
        return -1;
    }
    DecodedJpeg decoded;
    if (!decodeFromMemory(reinterpret_cast<const unsigned char*>(content.constData()),
                          static_cast<unsigned long>(content.size()), desW, &decoded)) {
        qWarning("readBufFromJpeg: %s is not a readable JPEG", filepath);
        return -1;
    }
    *des_buff = decoded.pixels;
    jpgInfo.width = decoded.width;
    jpgInfo.height = decoded.height;
    jpgInfo.colorSpace = uint32_t(decoded.components);
    return 0;
}
