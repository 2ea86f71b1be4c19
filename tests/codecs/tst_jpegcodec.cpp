/*
 * Tests the JPEG codec CJpeg_Fendo through its two calls: saveImageToJpeg takes raw interleaved
 * pixels, a bit depth and resolutions and returns 1 or -1, and readBufFromJpeg fills a new[]
 * buffer and a JPEGInfo_Fendo and returns 0 or -1. Input comes from helpers in the anonymous
 * namespace: synthetic ramps and noise that the codec encodes itself, or files written with
 * libjpeg directly, so decoding is also checked against files the codec did not produce. init
 * gives each test a fresh temporary directory, and one codec object serves all tests. Failure
 * cases check that the output pointer, earlier files and the directory stay as they were.
 */
#include "Jpeg/cjpeg_fendo.h"

#include "badfiles.h"
#include "workmeter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <csignal>
#include <cstdio>
#include <jpeglib.h>

#include <cstdlib>
#include <vector>

#include <sys/resource.h>

// Registers the struct with Qt's meta-type system so it can be a QTest data column and be fetched
// with QFETCH in densityBytes.
Q_DECLARE_METATYPE(JPEGInfo_Fendo)

namespace {

// Horizontal and vertical ramps: smooth, so a JPEG keeps them within a few levels.
std::vector<unsigned char> ramp(int width, int height, int components)
{
    // Samples are interleaved, components bytes a pixel, with rows packed and no padding; this is
    // the layout given to the save call and expected back from the decoder.
    std::vector<unsigned char> pixels(size_t(width) * height * components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(size_t(y) * width + x) * components];
            // Red, or the grey level, runs from 0 at the left edge to 255 at the right; with width
            // 97, x = 48 gives 48 * 255 / 96 = 127. The max keeps a one-pixel-wide picture from
            // dividing by zero.
            p[0] = static_cast<unsigned char>(x * 255 / std::max(1, width - 1));
            if (components == 3) {
                p[1] = static_cast<unsigned char>(y * 255 / std::max(1, height - 1));
                p[2] = 128;
            }
        }
    }
    return pixels;
}

// Resolutions are fractions a / b; the densityBytes rows expect 200000 / 1000 to be written as 200
// dpi.
JPEGInfo_Fendo info(uint64_t xa, uint64_t xb, uint64_t ya, uint64_t yb, uint32_t quality = 50)
{
    JPEGInfo_Fendo result;
    result.xResolution = {xa, xb};
    result.yResolution = {ya, yb};
    result.compression = quality;
    return result;
}

// Gives an empty array when the file cannot be opened, so a missing file compares like an empty
// one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// A JPEG written with libjpeg directly: rows of components bytes a pixel in the given colour space,
// as a progressive file when asked.
QByteArray libjpegFile(int width, int height, int components, J_COLOR_SPACE space, bool progressive,
                       const std::vector<unsigned char>& pixels)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // With libjpeg's standard error manager, an error in this function prints a message and ends
    // the process instead of returning.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer with malloc and sets data and size when compression
    // finishes; the bytes are copied into a QByteArray and the buffer is freed below.
    jpeg_mem_dest(&cinfo, &data, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // jpeg_set_defaults reads in_color_space, so the colour space has to be set before this call.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive) {
        // Replaces the single baseline scan with libjpeg's standard progressive scan script.
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(&pixels[size_t(cinfo.next_scanline) * width * components]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    std::free(data);
    return bytes;
}

// A CMYK JPEG as Adobe's programs write it (an Adobe marker, inks stored inverted): one red half and
// one blue half. Red is C 0, M 100 %, Y 100 %, K 0; blue is C 100 %, M 100 %, Y 0, K 0.
QByteArray cmykJpeg(int width, int height)
{
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool red = x < width / 2;
            // Samples are C, M, Y, K stored inverted, 255 meaning no ink: red is 255, 0, 0, 255
            // and blue is 0, 0, 255, 255.
            pixels.insert(pixels.end(), {static_cast<unsigned char>(red ? 255 : 0), 0,
                                         static_cast<unsigned char>(red ? 0 : 255), 255});
        }
    }
    return libjpegFile(width, height, 4, JCS_CMYK, false, pixels);
}

// The offset of the first SOF0 frame header's height field.
int sofSizeOffset(const QByteArray& jpeg)
{
    // Starts after the FF D8 start-of-image marker and only accepts a match while the height and
    // width bytes that follow it still fit in the array.
    for (int i = 2; i + 9 < jpeg.size(); ++i) {
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == 0xC0) {
            // A frame header is FF C0, a two-byte length, a one-byte precision, then two bytes of
            // height and two of width, so the height starts five bytes past the marker.
            return i + 5;
        }
    }
    // -1 when there is no baseline frame header, as in a progressive file.
    return -1;
}

} // namespace

class TestJpegCodec : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and each data row, so every test writes into a
    // new, empty directory; resetting the pointer deletes the previous directory and its files.
    void init()
    {
        dir.reset(new QTemporaryDir);
        QVERIFY(dir->isValid());
    }

    void densityBytes_data();
    void densityBytes();
    void decodesWhatItEncodes_data();
    void decodesWhatItEncodes();
    void decodeRefuses_data();
    void decodeRefuses();
    void wideRowsAreComplete();
    void scaledDecode();
    void cmykBecomesRgb();
    void progressiveDecodes();
    void unwritableTarget_data();
    void unwritableTarget();
    void replacesWholeFile();
    void largePictureWholeOrNotAtAll_data();
    void largePictureWholeOrNotAtAll();
    void hugeClaimFailsFast_data();
    void hugeClaimFailsFast();

private:
    QString path(const QString& name) const { return dir->filePath(name); }
    QByteArray encoded(int width, int height, int components);
    std::unique_ptr<QTemporaryDir> dir;
    // One codec object is shared by all tests, so each test also runs on a codec that earlier
    // tests have used.
    CJpeg_Fendo codec;
};

// Encodes a ramp at quality 90 and 300 dpi into source.jpg and returns the file's bytes, or an
// empty array if saving fails; decodeRefuses damages copies of these bytes.
QByteArray TestJpegCodec::encoded(int width, int height, int components)
{
    const std::vector<unsigned char> pixels = ramp(width, height, components);
    const QByteArray name = QFile::encodeName(path(QStringLiteral("source.jpg")));
    if (codec.saveImageToJpeg(pixels.data(), width, height, components * 8, name.constData(),
                              info(300000, 1000, 300000, 1000, 90)) != 1) {
        return QByteArray();
    }
    return fileBytes(path(QStringLiteral("source.jpg")));
}

void TestJpegCodec::densityBytes_data()
{
    QTest::addColumn<JPEGInfo_Fendo>("jpegInfo");
    QTest::addColumn<QByteArray>("bytes13to17");
    // Bytes 13 to 17 of a JFIF file are the density unit, 1 for dots per inch, and two big-endian
    // 16-bit densities: 00C8 is 200, 012C is 300 and 0096 is 150.
    QTest::newRow("200 dpi") << info(200000, 1000, 200000, 1000) << QByteArray::fromHex("0100C800C8");
    QTest::newRow("300 by 150 dpi") << info(300000, 1000, 150000, 1000) << QByteArray::fromHex("01012C0096");
    QTest::newRow("b = 0 keeps 1 x 1") << info(200000, 0, 200000, 1000) << QByteArray::fromHex("0100010001");
    // 70000 = 0x11170: only the low 16 bits (4464) fit.
    QTest::newRow("70000 dpi") << info(70000000, 1000, 70000000, 1000) << QByteArray::fromHex("0111701170");
}

void TestJpegCodec::densityBytes()
{
    QFETCH(JPEGInfo_Fendo, jpegInfo);
    QFETCH(QByteArray, bytes13to17);
    const std::vector<unsigned char> pixels = ramp(40, 30, 3);
    const QByteArray name = QFile::encodeName(path(QStringLiteral("d.jpg")));
    QCOMPARE(codec.saveImageToJpeg(pixels.data(), 40, 30, 24, name.constData(), jpegInfo), 1);
    const QByteArray bytes = fileBytes(path(QStringLiteral("d.jpg")));
    // FF D8 is the start-of-image marker and FF E0 the APP0 segment; bytes 4 and 5 hold the
    // segment length and are not checked.
    QCOMPARE(bytes.left(4), QByteArray::fromHex("FFD8FFE0"));
    QCOMPARE(bytes.mid(6, 5), QByteArray("JFIF\0", 5));
    // Compared as hex strings so a failure prints readable bytes.
    QCOMPARE(bytes.mid(13, 5).toHex(), bytes13to17.toHex());
}

void TestJpegCodec::decodesWhatItEncodes_data()
{
    QTest::addColumn<int>("components");
    QTest::newRow("RGB") << 3;
    QTest::newRow("grey") << 1;
}

void TestJpegCodec::decodesWhatItEncodes()
{
    QFETCH(int, components);
    // 97 by 61 is not a multiple of the 8- or 16-pixel JPEG blocks, so partial blocks at the right
    // and bottom edges are part of the comparison.
    const int width = 97;
    const int height = 61;
    const std::vector<unsigned char> pixels = ramp(width, height, components);
    const QByteArray name = QFile::encodeName(path(QStringLiteral("r.jpg")));
    QCOMPARE(codec.saveImageToJpeg(pixels.data(), width, height, components * 8, name.constData(),
                                   info(200000, 1000, 200000, 1000, 95)),
             1);
    // The file itself says how many components it holds: a grey source gives a grey JPEG.
    QImage asQt(path(QStringLiteral("r.jpg")));
    QCOMPARE(asQt.isGrayscale(), components == 1);

    unsigned char* decoded = nullptr;
    JPEGInfo_Fendo out;
    // With 0 for both size arguments the picture is expected back at full size; the caller owns
    // the returned buffer and frees it with delete[].
    QCOMPARE(codec.readBufFromJpeg(name.constData(), &decoded, out, 0, 0), 0);
    QVERIFY(decoded);
    QCOMPARE(out.width, uint64_t(width));
    QCOMPARE(out.height, uint64_t(height));
    // colorSpace is expected to hold the number of components a pixel in the decoded buffer: 3 for
    // RGB, 1 for grey.
    QCOMPARE(out.colorSpace, uint32_t(components));
    int worst = 0;
    // The buffer is compared byte by byte with the source, so it must come back in the same packed
    // layout.
    for (size_t i = 0; i < pixels.size(); ++i) {
        worst = std::max(worst, std::abs(int(decoded[i]) - int(pixels[i])));
    }
    delete[] decoded;
    // 12 levels allows for the loss of a quality-95 JPEG on these smooth ramps.
    QVERIFY2(worst <= 12, qPrintable(QString::number(worst)));
}

void TestJpegCodec::decodeRefuses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("first byte zero") << "zero";
    QTest::newRow("text file") << "text";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("corrupt image data") << "corrupt";
    QTest::newRow("header asks for 4 gigapixels") << "huge";
}

void TestJpegCodec::decodeRefuses()
{
    QFETCH(QString, kind);
    const QString file = path(QStringLiteral("bad.jpg"));
    // source.jpg is written even in the missing case; only bad.jpg is left absent there.
    const QByteArray good = encoded(320, 240, 3);
    QVERIFY(!good.isEmpty());
    if (kind == "empty") {
        writeBytes(file, QByteArray());
    } else if (kind == "zero") {
        QByteArray bytes = good;
        bytes[0] = 0;
        writeBytes(file, bytes);
    } else if (kind == "text") {
        writeBytes(file, "not a picture at all\n");
    } else if (kind == "truncated") {
        writeBytes(file, good.left(good.size() / 2));
    } else if (kind == "corrupt") {
        // Markers in the middle of the entropy-coded data.
        QByteArray bytes = good;
        // Puts 32 restart markers, FF D0 to FF D7, into 64 bytes starting a third of the way into
        // the file, inside the compressed data.
        for (int i = bytes.size() / 3; i < bytes.size() / 3 + 64; i += 2) {
            bytes[i] = char(0xFF);
            bytes[i + 1] = char(0xD0 + (i % 8));
        }
        writeBytes(file, bytes);
    } else if (kind == "huge") {
        QByteArray bytes = good;
        // sofSizeOffset finds a frame header only if the codec wrote a baseline file.
        const int at = sofSizeOffset(bytes);
        QVERIFY(at > 0);
        bytes.replace(at, 4, QByteArray::fromHex("FDE8FDE8")); // 65000 x 65000
        writeBytes(file, bytes);
    }
    // The pointer starts at a local sentinel so the test can tell that a failed decode left it
    // unchanged, neither null nor pointing at a new buffer.
    unsigned char sentinel = 0;
    unsigned char* decoded = &sentinel;
    JPEGInfo_Fendo out;
    QCOMPARE(codec.readBufFromJpeg(QFile::encodeName(file).constData(), &decoded, out, 0, 0), -1);
    QCOMPARE(decoded, &sentinel);
}

void TestJpegCodec::wideRowsAreComplete()
{
    // 22000 RGB pixels are 66000 bytes a row, more than 16 bits can count.
    const int width = 22000;
    const int height = 16;
    // Zero-filled, so everything but the green stretch is black.
    std::vector<unsigned char> pixels(size_t(width) * height * 3, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = width - 2000; x < width; ++x) {
            pixels[(size_t(y) * width + x) * 3 + 1] = 255; // the last 2000 pixels of every row are green
        }
    }
    const QByteArray name = QFile::encodeName(path(QStringLiteral("wide.jpg")));
    QCOMPARE(codec.saveImageToJpeg(pixels.data(), width, height, 24, name.constData(),
                                   info(200000, 1000, 200000, 1000)),
             1);
    unsigned char* decoded = nullptr;
    JPEGInfo_Fendo out;
    QCOMPARE(codec.readBufFromJpeg(name.constData(), &decoded, out, 0, 0), 0);
    QCOMPARE(out.width, uint64_t(width));
    for (int y = 0; y < height; ++y) {
        // The last pixel of a row starts at byte 21999 * 3 = 65997 within the row, past 65535, so
        // a green pixel there shows the whole row was written and read back.
        const unsigned char* last = decoded + (size_t(y) * width + width - 1) * 3;
        QVERIFY2(last[1] > 200 && last[0] < 60, qPrintable(QStringLiteral("row %1").arg(y)));
    }
    delete[] decoded;
}

void TestJpegCodec::scaledDecode()
{
    // 1000 by 80 divides exactly by 8, giving 125 by 10.
    const std::vector<unsigned char> pixels = ramp(1000, 80, 3);
    const QByteArray name = QFile::encodeName(path(QStringLiteral("s.jpg")));
    QCOMPARE(codec.saveImageToJpeg(pixels.data(), 1000, 80, 24, name.constData(),
                                   info(200000, 1000, 200000, 1000)),
             1);
    unsigned char* decoded = nullptr;
    JPEGInfo_Fendo out;
    // The fourth argument is the wanted width, with 0 for the fifth.
    QCOMPARE(codec.readBufFromJpeg(name.constData(), &decoded, out, 100, 0), 0);
    // 100 / 1000 is below 1/8, the smallest scale, so the picture comes out at 1/8.
    QCOMPARE(out.width, uint64_t(125));
    QCOMPARE(out.height, uint64_t(10));
    delete[] decoded;
}

void TestJpegCodec::cmykBecomesRgb()
{
    const QString file = path(QStringLiteral("cmyk.jpg"));
    writeBytes(file, cmykJpeg(64, 16));
    unsigned char* decoded = nullptr;
    JPEGInfo_Fendo out;
    QCOMPARE(codec.readBufFromJpeg(QFile::encodeName(file).constData(), &decoded, out, 0, 0), 0);
    QCOMPARE(out.colorSpace, uint32_t(3));
    // Pixels (4, 8) and (60, 8) in 3-byte RGB rows of 64 pixels, well away from the colour edge at
    // x = 32 where JPEG blurs the two halves together.
    const unsigned char* left = decoded + (8 * 64 + 4) * 3;
    const unsigned char* right = decoded + (8 * 64 + 60) * 3;
    // The bounds 220 and 35 allow for JPEG loss and for the CMYK to RGB conversion.
    QVERIFY2(left[0] > 220 && left[1] < 35 && left[2] < 35, "left half is red");
    QVERIFY2(right[0] < 35 && right[1] < 35 && right[2] > 220, "right half is blue");
    delete[] decoded;
}

void TestJpegCodec::progressiveDecodes()
{
    const std::vector<unsigned char> pixels = ramp(120, 90, 3);
    const QString file = path(QStringLiteral("progressive.jpg"));
    // The progressive file is written by libjpeg at quality 95, not by the codec.
    writeBytes(file, libjpegFile(120, 90, 3, JCS_RGB, true, pixels));
    unsigned char* decoded = nullptr;
    JPEGInfo_Fendo out;
    QCOMPARE(codec.readBufFromJpeg(QFile::encodeName(file).constData(), &decoded, out, 0, 0), 0);
    QCOMPARE(out.width, uint64_t(120));
    QCOMPARE(out.colorSpace, uint32_t(3));
    int worst = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        worst = std::max(worst, std::abs(int(decoded[i]) - int(pixels[i])));
    }
    delete[] decoded;
    QVERIFY2(worst <= 12, qPrintable(QString::number(worst)));
}

void TestJpegCodec::unwritableTarget_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing folder") << "no/such/folder/x.jpg";
    QTest::newRow("a folder of that name") << "folder.jpg";
}

void TestJpegCodec::unwritableTarget()
{
    QFETCH(QString, name);
    // Made in both rows so the second row finds a folder where the file should go; as a directory
    // it does not appear in the Files listing below.
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("folder.jpg")));
    const std::vector<unsigned char> pixels = ramp(30, 20, 3);
    QCOMPARE(codec.saveImageToJpeg(pixels.data(), 30, 20, 24, QFile::encodeName(path(name)).constData(),
                                   info(200000, 1000, 200000, 1000)),
             -1);
    // No file of any kind, not even a hidden one, may be left after a failed save.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // A depth the encoder does not take writes nothing either.
    QCOMPARE(codec.saveImageToJpeg(pixels.data(), 30, 20, 32, QFile::encodeName(path("x.jpg")).constData(),
                                   info(200000, 1000, 200000, 1000)),
             -1);
    QVERIFY(!QFile::exists(path("x.jpg")));
}

void TestJpegCodec::replacesWholeFile()
{
    const QString file = path(QStringLiteral("page.jpg"));
    // 200000 bytes of old content, far longer than the new JPEG.
    writeBytes(file, QByteArray(200000, 'x'));
    const std::vector<unsigned char> pixels = ramp(30, 20, 1);
    QCOMPARE(codec.saveImageToJpeg(pixels.data(), 30, 20, 8, QFile::encodeName(file).constData(),
                                   info(200000, 1000, 200000, 1000)),
             1);
    const QByteArray bytes = fileBytes(file);
    // A small file ending in the FF D9 end-of-image marker shows the old content was cut off, not
    // partly overwritten.
    QVERIFY(bytes.size() < 2000);
    QVERIFY(bytes.endsWith(QByteArray::fromHex("FFD9")));
    // No temporary or backup file may remain beside the result.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.jpg"});
}

void TestJpegCodec::largePictureWholeOrNotAtAll_data()
{
    // The largest file the process may write, as a share of the picture's JPEG (0: no limit).
    QTest::addColumn<int>("limitPercent");
    QTest::newRow("written whole") << 0;
    QTest::newRow("the disk takes half of it") << 50;
    QTest::newRow("the disk takes all but its end") << 99;
}

// A noisy picture's JPEG is many times what the encoder hands on at once.
void TestJpegCodec::largePictureWholeOrNotAtAll()
{
    QFETCH(int, limitPercent);
    const int width = 640;
    const int height = 480;
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    // A fixed-seed linear congruential generator gives the same noise on every run, so the second
    // save below can equal the reference byte for byte.
    quint32 state = 12345;
    for (unsigned char& sample : pixels) {
        state = state * 1103515245u + 12345u;
        // Keeps bits 23 to 30 of the state as the sample.
        sample = static_cast<unsigned char>(state >> 23);
    }
    const QString reference = path(QStringLiteral("reference.jpg"));
    const QByteArray referenceName = QFile::encodeName(reference);
    QCOMPARE(codec.saveImageToJpeg(pixels.data(), width, height, 24, referenceName.constData(),
                                   info(300000, 1000, 300000, 1000, 95)),
             1);
    const QByteArray whole = fileBytes(reference);
    // More than 256 KiB, so the size limits below fall well past the first bytes written.
    QVERIFY2(whole.size() > 4 * 64 * 1024, qPrintable(QString::number(whole.size())));

    const QString file = path(QStringLiteral("page.jpg"));
    // Old content that a failed save must leave in place.
    writeBytes(file, QByteArray("an earlier page"));
    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; with the signal
    // ignored, the write fails with EFBIG and the codec sees an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (limitPercent > 0) {
        struct rlimit small = saved;
        // A 400000-byte reference at 50 % gives a 200000-byte limit; qint64 keeps the product from
        // overflowing int.
        small.rlim_cur = rlim_t(qint64(whole.size()) * limitPercent / 100);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const int result =
        codec.saveImageToJpeg(pixels.data(), width, height, 24, QFile::encodeName(file).constData(),
                              info(300000, 1000, 300000, 1000, 95));
    // Restored before any QCOMPARE, because a failing compare returns at once and would leave the
    // limit and handler in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // Any limit below the full size must make the save fail and leave the earlier page exactly as
    // it was; with no limit the new file equals the reference byte for byte.
    QCOMPARE(result, limitPercent > 0 ? -1 : 1);
    QCOMPARE(fileBytes(file), limitPercent > 0 ? QByteArray("an earlier page") : whole);
    // Sorted by name so the list compares in a fixed order; no partial or temporary file may
    // remain.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"page.jpg", "reference.jpg"}));
}

void TestJpegCodec::hugeClaimFailsFast_data()
{
    QTest::addColumn<QByteArray>("file");
    // About 1 KB claiming 16000 x 16000: the rows after the data runs out are not decoded, nor is the
    // whole picture allocated (this took 5 s and 742 MB), and a progressive file's coefficients are not
    // allocated either.
    QTest::newRow("baseline") << BadFiles::hugeClaimJpeg(false);
    QTest::newRow("progressive") << BadFiles::hugeClaimJpeg(true);
}

void TestJpegCodec::hugeClaimFailsFast()
{
    QFETCH(QByteArray, file);
    const QString name = path(QStringLiteral("claim.jpg"));
    writeBytes(name, file);
    unsigned char sentinel = 0;
    unsigned char* decoded = &sentinel;
    JPEGInfo_Fendo out;
    int result = 0;
    // measure runs the decode and returns what it cost; result and decoded are set through the
    // reference capture.
    const WorkMeter::Cost cost = WorkMeter::measure(
        [&] { result = codec.readBufFromJpeg(QFile::encodeName(name).constData(), &decoded, out, 0, 0); });
    // Printed even when the test passes, so the cost shows in the log.
    qInfo("%s", WorkMeter::describe(cost).constData());
    QCOMPARE(result, -1);
    QCOMPARE(decoded, &sentinel);
    // The decode must fail, leave the pointer untouched and stay within the bounds passed to
    // WorkMeter::within.
    QVERIFY2(WorkMeter::within(cost, 2000, 100), WorkMeter::describe(cost).constData());
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestJpegCodec)
#include "tst_jpegcodec.moc"
