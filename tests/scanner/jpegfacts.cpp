/*
 * Reads what a JPEG file says in its header, without decoding pixels. libjpeg reads from an
 * in-memory copy of the file, and its errors are caught with setjmp and longjmp, so a broken file
 * only yields facts whose ok is false. The quality is inferred by rebuilding the scaled luminance
 * table for each quality from 1 to 100 and comparing it with table slot 0.
 */
#include "jpegfacts.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {
// base must stay the first member: libjpeg hands back a pointer to base as info->err, and onError
// casts it back to the whole struct to reach jump.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg's error_exit must not return, so this jumps back to the setjmp in readJpegFacts.
void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// The standard luminance quantisation table of JPEG (ITU-T T.81, Annex K), in natural order.
const unsigned kLuminance[DCTSIZE2] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                       14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                       18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                       49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

bool matchesQuality(const JQUANT_TBL* table, int quality)
{
    // Quality 50 gives scale 100, so each value equals the table entry. Quality 75 gives 50,
    // halving each entry, and quality 25 gives 5000 / 25 = 200, doubling it; the + 50 rounds to
    // nearest.
    const long scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    for (int i = 0; i < DCTSIZE2; ++i) {
        long value = (kLuminance[i] * scale + 50) / 100;
        // Clamped to 1..255, the range of a baseline table.
        value = value < 1 ? 1 : (value > 255 ? 255 : value);
        // libjpeg keeps tables in natural order, the order the standard lists them in.
        if (table->quantval[i] != value) {
            return false;
        }
    }
    return true;
}
} // namespace

JpegFacts readJpegFacts(const QString& path)
{
    JpegFacts facts;
    QFile file(path);
    // An unreadable file returns the defaults, with ok false.
    if (!file.open(QIODevice::ReadOnly)) {
        return facts;
    }
    // bytes must outlive the decompressor, because jpeg_mem_src reads straight from its buffer.
    const QByteArray bytes = file.readAll();
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    // setjmp returns 0 on the first pass. After a longjmp it returns nonzero, and the half-filled
    // facts are dropped in favour of a fresh, not-ok result.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return JpegFacts();
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    // Only the header is parsed; no scan lines are read.
    jpeg_read_header(&info, TRUE);
    facts.width = int(info.image_width);
    facts.height = int(info.image_height);
    facts.components = info.num_components;
    // Without a JFIF marker the density fields keep their defaults, so densityUnit stays -1.
    if (info.saw_JFIF_marker) {
        facts.densityUnit = info.density_unit;
        facts.xDensity = info.X_density;
        facts.yDensity = info.Y_density;
    }
    if (info.quant_tbl_ptrs[0]) {
        // Qualities are tried in ascending order and the first match wins. quality stays -1 when
        // none matches, for example with a custom table.
        for (int q = 1; q <= 100; ++q) {
            if (matchesQuality(info.quant_tbl_ptrs[0], q)) {
                facts.quality = q;
                break;
            }
        }
    }
    jpeg_destroy_decompress(&info);
    facts.ok = true;
    return facts;
}
