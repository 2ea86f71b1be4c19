// Writes the seed corpus of every harness: the bad files the tests are made of, and a few good ones
// of each kind, so that fuzzing starts from both sides of every check.
// Usage: fuzz_seeds <folder>; the seeds of harness fuzz_<name> land in <folder>/<name>.

#include "../tests/codecs/badfiles.h"
#include "../tests/ofd/badpackages.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>

namespace {

// Set once in main from the command line before the first seed call; every path seed builds starts
// from it.
QString root;

// Each seed lands at root/harness/name, and the harness folder is made on demand. A failed open or
// a short write ends the whole run with exit code 1, so an incomplete corpus is never reported as
// written. A repeated name under one harness overwrites the earlier bytes.
void seed(const char* harness, const char* name, const QByteArray& bytes)
{
    const QString folder = root + QLatin1Char('/') + QLatin1String(harness);
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

// Encodes through Qt's image writer into memory rather than to disk; if the save fails, the
// returned bytes stay empty.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Red rises with x, green with y, and blue stays at 128; for example, at width 16 and x = 8, red
// is 8 * 255 / 16 = 127.
QImage ramp(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
        }
    }
    return image;
}

// Given to tiff as its sample source; the sum wraps through uchar, so x = 10, y = 4, s = 2 gives
// 50 + 12 + 120 = 182, and larger sums fold modulo 256.
uchar sample(int x, int y, int s)
{
    return uchar(x * 5 + y * 3 + s * 60);
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder, is accepted.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // For the image writer plugins.
    QCoreApplication application(argc, argv);
    // The folder name is decoded with the local 8-bit codec, as the shell passed it.
    root = QString::fromLocal8Bit(argv[1]);
    using namespace BadFiles;

    // The plain JPEG is kept, since the cut and reframed variants below and several PDF seeds are
    // built from its bytes.
    const QByteArray baseline = jpeg(32, 24, 3);
    const QList<QPair<const char*, QByteArray>> jpegs = {
        {"baseline.jpg", baseline},
        {"progressive.jpg", jpeg(32, 24, 3, true)},
        {"grey.jpg", jpeg(32, 24, 1)},
        {"claim-16000.jpg", hugeClaimJpeg(false)},
        {"claim-16000-progressive.jpg", hugeClaimJpeg(true)},
        {"cut-after-scan-header.jpg", cutAfterScanHeader(baseline)},
        {"precision-0.jpg", withFrame(baseline, 0, 32, 24)},
        {"precision-12.jpg", withFrame(baseline, 12, 32, 24)},
        {"claim-65535.jpg", withFrame(baseline, 8, 65535, 65535)},
    };
    // Every row gets 48 bytes of one value, y * 30 wrapped through char, so row 3 holds 90
    // throughout.
    const QByteArray smallPng = png(16, 8, 2, [](quint32 y) { return QByteArray(48, char(y * 30)); });
    QList<QPair<const char*, QByteArray>> pngs = {
        {"small.png", smallPng},
        {"cut-rgba.png", truncatedPng(6)},
        {"cut-grey-alpha.png", truncatedPng(4)},
        {"alpha.png", encoded(QImage(16, 8, QImage::Format_ARGB32), "PNG")},
    };
    // The list keeps only a const char pointer per name, so each name must outlive this loop. The
    // static array holds their bytes past each pass, one slot for each of the six chunk types.
    for (const char* type : {"iTXt", "tEXt", "zTXt", "iCCP", "sPLT", "eXIf"}) {
        static QByteArray names[6];
        static int next = 0;
        names[next] = QByteArray("huge-") + type + ".png";
        pngs.append({names[next++].constData(), pngWithHugeChunk(type)});
    }
    const QList<QPair<const char*, QByteArray>> others = {
        {"strip.tif", tiff(24, 16, 3, 0, sample)},       {"tiled.tif", tiff(40, 24, 3, 16, sample)},
        {"tiled-grey.tif", tiff(40, 24, 1, 16, sample)}, {"cut-rgba.tif", tiff(64, 64, 4, 0, sample, 0.5)},
        {"claim-rle8.bmp", rle8Bmp(30000, 30000)},       {"small.bmp", encoded(ramp(16, 8), "BMP")},
    };
    // Each JPEG seeds three harnesses, since the decoder, the PDF writer's intake and the loader
    // all read JPEG.
    for (const auto& file : jpegs) {
        seed("jpegdecoder", file.first, file.second);
        seed("pdfjpeg", file.first, file.second);
        seed("imageloader", file.first, file.second);
    }
    // PNGs go to both the PNG decoder and the general loader.
    for (const auto& file : pngs) {
        seed("pngdecoder", file.first, file.second);
        seed("imageloader", file.first, file.second);
    }
    // TIFF and BMP files are read only by the general loader.
    for (const auto& file : others) {
        seed("imageloader", file.first, file.second);
    }
    // The thumbnail road takes every picture and PDF file.
    for (const auto& list : {jpegs, pngs, others}) {
        for (const auto& file : list) {
            seed("thumbnail", file.first, file.second);
        }
    }
    // These page contents are used by the hand-made PDFs below: a filled blue square and one line
    // of text in font F1.
    const QByteArray blue = "0 0 1 rg 0 0 100 100 re f";
    const QByteArray text = "BT /F1 24 Tf 10 50 Td (Paginor) Tj ET";
    const QByteArray grey = jpeg(32, 24, 1);
    // Images whose dictionaries claim far more pixels than their data holds, in each place a page may
    // hold one, so that fuzzing starts on every side of the renderer's check of those claims.
    const QByteArray within = withFrame(baseline, 8, 12000, 12000);
    // The inline dictionary declares 12000 x 12000, and the embedded JPEG's frame declares the
    // same size over 32 x 24 worth of data.
    const QByteArray inlineImage =
        "q 200 0 0 200 0 0 cm BI /W 12000 /H 12000 /CS /RGB /BPC 8 /F /DCT ID\n" + within + "\nEI Q";
    const QList<QPair<const char*, QByteArray>> pdfs = {
        {"page.pdf", handMadePdf("0 0 100 100", blue)},
        {"huge-page.pdf", handMadePdf("0 0 14400 14400", blue)},
        {"strip-page.pdf", handMadePdf("0 0 1 2000000000", blue)},
        {"text.pdf", handMadePdf("0 0 200 100", text, "/Font << /F1 5 0 R >>",
                                 {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"})},
        {"image.pdf", jpegImagePdf("32", "24", baseline)},
        {"frame.pdf", jpegImagePdf("65535", "65535", withFrame(baseline, 8, 65535, 65535))},
        {"claim-in-objects.pdf", jpegImagePdf("6 0 R", "7 0 R", within, {}, {"12000", "12000"})},
        {"claim-in-mask.pdf",
         jpegImagePdf("32", "24", baseline, "/SMask 6 0 R",
                      {"<< /Type /XObject /Subtype /Image /Width 12000 /Height 12000 /ColorSpace /DeviceGray "
                       "/BitsPerComponent 8 /Filter /DCTDecode /Length " +
                       QByteArray::number(grey.size()) + " >>\nstream\n" + withFrame(grey, 8, 12000, 12000) +
                       "\nendstream"})},
        {"claim-inline.pdf", handMadePdf("0 0 200 200", inlineImage)},
        // qCompress puts the length in front of a zlib stream.
        {"claim-inline-deflated.pdf",
         handMadePdf("0 0 200 200", qCompress(inlineImage).mid(4), {}, {}, " /Filter /FlateDecode")},
    };
    // Every PDF seeds both the thumbnail harness and the page render harness.
    for (const auto& file : pdfs) {
        seed("thumbnail", file.first, file.second);
        seed("pdfrender", file.first, file.second);
    }

    // The same ramp is encoded once as PNG and once as JPEG, so the two single-page packages
    // differ only in image format.
    const QByteArray page = encoded(ramp(64, 48), "PNG");
    const QByteArray photo = encoded(ramp(64, 48), "JPEG");
    seed("ofdreader", "one-page.ofd", BadPackages::package(page, "Image_0.png", 1, {"0 0 8.1 6.1"}));
    seed("ofdreader", "jpeg-page.ofd", BadPackages::package(photo, "Image_0.jpg", 1, {"0 0 8.1 6.1"}));
    seed("ofdreader", "two-objects.ofd",
         BadPackages::package(page, "Image_0.png", 2, {"0 0 8.1 6.1", "8.1 0 8.1 6.1"}));
    seed("ofdreader", "svg-as-jpeg.ofd",
         BadPackages::svgDisguisedAsJpeg(QStringLiteral("/usr/share/pixmaps/debian-logo.png")));
    seed("ofdreader", "many-pages.ofd", BadPackages::package(page, "Image_0.png", 100, {"0 0 8.1 6.1"}));
    // The boundaries sit at both extremes, far below and far above ordinary page sizes, around the
    // one 8.1 x 6.1 box used by the other packages.
    seed("ofdreader", "tiny-boundary.ofd",
         BadPackages::package(page, "Image_0.png", 1, {"0 0 1e-300 1e-300"}));
    seed("ofdreader", "vast-boundary.ofd",
         BadPackages::package(page, "Image_0.png", 1, {"0 0 2.4e13 2.4e13"}));
    return 0;
}
