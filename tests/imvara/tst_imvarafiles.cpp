// Loading and saving pictures through the image library, and its watermark.

#include "scenes.h"

#include "../codecs/badfiles.h"
#include "../codecs/workmeter.h"

#include <opencv2/imgproc.hpp>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <jpeglib.h>
#include <tiffio.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Builds the 331 x 257 picture most save tests store: a text page on a light background with a
// filled circle, reddish in blue, green, red order, centred at (200, 120) with radius 40. Its size
// is what the replace test later checks to tell a new file from an old one.
cv::Mat colourPage()
{
    cv::Mat page = scenes::textPage({331, 257}, cv::Scalar(230, 235, 240));
    cv::circle(page, {200, 120}, 40, cv::Scalar(40, 40, 210), cv::FILLED);
    return page;
}

// The density a file states, in dots per inch, as Qt's readers (or libtiff) report it.
bool readDensity(const QString& path, double& xdpi, double& ydpi)
{
    // TIFF density is read through libtiff rather than Qt. A file counts only when both
    // resolutions are present and the unit is inches, so a TIFF stated in centimetres makes this
    // return false.
    if (path.endsWith(".tif", Qt::CaseInsensitive)) {
        TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
        if (!tiff)
            return false;
        float x = 0, y = 0;
        uint16_t unit = 0;
        // TIFFGetFieldDefaulted yields the TIFF default unit, inches, when the tag is absent. The
        // chain stops at the first missing field. The values read so far are still written out
        // below even when false is returned.
        const bool ok = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) &&
                        TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) &&
                        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit) && unit == RESUNIT_INCH;
        TIFFClose(tiff);
        xdpi = x;
        ydpi = y;
        return ok;
    }
    QImage image(path);
    if (image.isNull())
        return false;
    // Qt keeps density in dots per metre, and an inch is 0.0254 m. A file saved at 300 dpi holds
    // 11811 dots per metre, which reads back as 299.9994. That is why callers compare with a
    // tolerance and not for equality.
    xdpi = image.dotsPerMeterX() * 0.0254;
    ydpi = image.dotsPerMeterY() * 0.0254;
    return true;
}

// Hidden files are listed too, so a left-over temporary file of any name shows up. The save tests
// use this to prove a save leaves exactly the named file, or nothing at all.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Counts exact matches only; a blended pixel one step off is not counted. The image must be 8-bit
// with three channels, because every pixel is read as cv::Vec3b.
int pixelsOfColour(const cv::Mat& image, const cv::Vec3b& colour)
{
    int count = 0;
    for (int y = 0; y < image.rows; ++y) {
        for (int x = 0; x < image.cols; ++x)
            count += image.at<cv::Vec3b>(y, x) == colour;
    }
    return count;
}

// With equal lower and upper bounds, inRange gives 255 where all three channels equal the colour
// and 0 elsewhere. The result is a one-channel mask that countNonZero and reduce can work on.
cv::Mat colourMask(const cv::Mat& image, const cv::Vec3b& colour)
{
    cv::Mat mask;
    cv::inRange(image, cv::Scalar(colour), cv::Scalar(colour), mask);
    return mask;
}

// ---- files as other writers make them -----------------------------------------------------------

using BadFiles::le16;
using BadFiles::le32;

// A BMP of the given header size (12 for the core header, 40 or more for the info header and later
// ones, whose fields past the first 40 bytes are extension and zeros), then what follows the header
// (masks, palette) and the pixel data.
QByteArray bmpFile(quint32 infoSize, qint32 width, qint32 height, int bits, quint32 compression,
                   const QByteArray& afterHeader, const QByteArray& data, const QByteArray& extension = {})
{
    QByteArray info;
    // The core header is 12 bytes: its own size, then width, height, planes and bits as 16-bit
    // fields. It has no compression field, so the compression argument is not written here.
    if (infoSize == 12) {
        info = le32(12) + le16(quint16(width)) + le16(quint16(height)) + le16(1) + le16(quint16(bits));
    } else {
        // These are the 40 bytes every later header begins with: size, signed width and height,
        // planes, bits, compression, image size, then 2835 pixels per metre each way (2835 x
        // 0.0254 = 72 dpi), and zero colours used and important. A negative height, cast through
        // quint32, keeps its two's-complement bits and marks rows stored top down.
        info = le32(infoSize) + le32(quint32(width)) + le32(quint32(height)) + le16(1) + le16(quint16(bits)) +
               le32(compression) + le32(quint32(data.size())) + le32(2835) + le32(2835) + le32(0) + le32(0);
        // For a 124-byte V5 header with 12 bytes of masks, 124 - 40 - 12 = 72 zero bytes follow
        // the masks.
        info += extension + QByteArray(int(infoSize) - 40 - extension.size(), 0);
    }
    // This is the pixel data offset: the 14-byte file header, the info header and whatever follows
    // it. With a 40-byte header and nothing after it, the offset is 54.
    const quint32 dataAt = 14 + quint32(info.size() + afterHeader.size());
    // The file header holds the "BM" signature, the total file size, the two reserved 16-bit
    // fields written as one zero le32, and the offset of the pixel data.
    return QByteArray("BM") + le32(dataAt + quint32(data.size())) + le32(0) + le32(dataAt) + info +
           afterHeader + data;
}

// Palette entries of blue, green, red and a reserved byte.
QByteArray bmpPalette(std::initializer_list<cv::Vec3b> colours)
{
    QByteArray out;
    for (const cv::Vec3b& c : colours) {
        for (int k = 0; k < 3; ++k)
            out.append(char(c[k]));
        out.append('\0');
    }
    return out;
}

// Palette entry k is grey k, 1024 bytes in all. The tests expect an 8-bit BMP that uses this
// palette to load as one channel.
QByteArray greyPalette()
{
    QByteArray out;
    for (int k = 0; k < 256; ++k)
        out += QByteArray(3, char(k)) + '\0';
    return out;
}

// Each int keeps only its low byte once it is cast to char.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

// The 3 x 2 colour picture most BMP cases store: rows from the top, blue, green, red.
const QByteArray kSixColours = bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});

// A PNG of one IDAT chunk from rows (filter byte 0 prepended), and the chunks given before it.
QByteArray pngFile(quint32 width, quint32 height, int colourType, int bitDepth,
                   const QVector<QByteArray>& rows, const QByteArray& before = {})
{
    // The rows callback indexes rows by y, so rows must hold at least height entries. The chunks
    // come in this order: signature, IHDR, the given chunks such as PLTE and tRNS, then IDAT and
    // IEND.
    return BadFiles::pngSignature() + BadFiles::pngHeader(width, height, colourType, bitDepth) + before +
           BadFiles::pngChunk("IDAT",
                              BadFiles::deflatedRows(height, [&](quint32 y) { return rows[int(y)]; })) +
           BadFiles::pngChunk("IEND", QByteArray());
}

// An APP1 segment of an Exif block in the given byte order that states only the orientation.
QByteArray exifSegment(bool bigEndian, quint16 orientation)
{
    // Writes a 16-bit value in the chosen byte order. u32 below is built from two of these, high
    // half first for big-endian.
    auto u16 = [&](quint16 v) {
        return bigEndian ? bytesOf({v >> 8, v & 0xFF}) : bytesOf({v & 0xFF, v >> 8});
    };
    auto u32 = [&](quint32 v) {
        return bigEndian ? u16(quint16(v >> 16)) + u16(quint16(v)) : u16(quint16(v)) + u16(quint16(v >> 16));
    };
    // The TIFF block holds the byte-order mark, 42, and offset 8 to the first IFD. That IFD has
    // one entry: tag 0x0112 of type 3 (SHORT), count 1, whose value fills the first two bytes of
    // its 4-byte field. A next-IFD offset of 0 ends it, giving 26 bytes.
    const QByteArray tiff = QByteArray(bigEndian ? "MM" : "II") + u16(42) + u32(8) + u16(1) + u16(0x0112) +
                            u16(3) + u32(1) + u16(orientation) + u16(0) + u32(0);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes but not the FF E1 marker: 6 + 26 + 2 = 34,
    // written as 0x00 0x22.
    return bytesOf({0xFF, 0xE1, (body.size() + 2) >> 8, (body.size() + 2) & 0xFF}) + body;
}

// A flat CMYK JPEG of the given stored inks, as libjpeg writes it: with the Adobe marker, whose
// writers store the inks inverted.
QByteArray cmykJpeg(const uchar (&inks)[4])
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // With the standard error manager, a libjpeg error ends the process rather than returning, so
    // this helper has no failure path.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer and sets data and size when compression finishes.
    // The buffer is released with std::free after it has been copied into the QByteArray.
    jpeg_mem_dest(&cinfo, &data, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 16;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // jpeg_set_defaults chooses the JPEG colour space from in_color_space, so in_color_space must
    // be set first. For JCS_CMYK that choice is what brings in the Adobe marker.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Every pixel holds the same four inks, so one 16-pixel row of 64 bytes is written for all 16
    // scanlines.
    std::vector<uchar> row(16 * 4);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = inks[i % 4];
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    std::free(data);
    return bytes;
}

// A short write returns nullptr, so the caller sees a failed load and never a partial file loaded.
// The caller owns any image returned and wraps it in scenes::Image.
MImage* loadBytes(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return nullptr;
    file.close();
    // A writable copy of the encoded name is passed to mcvLoadImage, as in every other load here.
    QByteArray local = QFile::encodeName(path);
    return mcvLoadImage(local.data());
}

} // namespace

class TestImvaraFiles : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsPixelsAndDensity_data();
    void roundTripKeepsPixelsAndDensity();
    void loadHandsOutTheFilesDensity_data();
    void loadHandsOutTheFilesDensity();
    void jpegQualityIsApplied();
    void saveFailsCleanly();
    void existingFileIsReplacedOnlyOnRequest();
    void loadRefusesWhatIsNoPicture();
    void loadPutsTransparencyOnWhite();
    void badPictureFailsCleanly_data();
    void badPictureFailsCleanly();
    void largeOrTiledPictureLoads_data();
    void largeOrTiledPictureLoads();
    void chineseWatermarkInTheGivenColour();
    void watermarkOnGreyAndWithTheNamedFont();
    void otherWritersFilesLoad_data();
    void otherWritersFilesLoad();
    void jpegIsTurnedUpright_data();
    void jpegIsTurnedUpright();
    void cmykJpegLoadsAsColour();
    void concurrentCallsAgree();
};

// The suffixes vary in case (JPG, Png, BMP, TIF) so each format's check is shown not to depend on
// case. Rows with unequal densities, 150 x 600 and 400 x 200, show x and y are kept apart. Lossy
// JPEG may differ by a mean of 3 per sample; the lossless formats must match exactly.
void TestImvaraFiles::roundTripKeepsPixelsAndDensity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<int>("xdpi");
    QTest::addColumn<int>("ydpi");
    QTest::addColumn<double>("tolerance"); // mean difference per sample

    QTest::newRow("jpg colour") << "page.jpg" << false << 300 << 300 << 3.0;
    QTest::newRow("JPG grey") << "PAGE.JPG" << true << 200 << 200 << 3.0;
    QTest::newRow("jpeg") << "page.jpeg" << false << 150 << 600 << 3.0;
    QTest::newRow("png colour") << "page.png" << false << 300 << 300 << 0.0;
    QTest::newRow("png grey") << "page.Png" << true << 600 << 600 << 0.0;
    QTest::newRow("bmp colour") << "page.bmp" << false << 300 << 300 << 0.0;
    QTest::newRow("bmp grey") << "page.BMP" << true << 200 << 200 << 0.0;
    QTest::newRow("tif colour") << "page.tif" << false << 300 << 300 << 0.0;
    QTest::newRow("tif grey") << "page.TIF" << true << 400 << 200 << 0.0;
}

void TestImvaraFiles::roundTripKeepsPixelsAndDensity()
{
    QFETCH(QString, name);
    QFETCH(bool, grey);
    QFETCH(int, xdpi);
    QFETCH(int, ydpi);
    QFETCH(double, tolerance);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    cv::Mat pixels = colourPage();
    // In-place conversion to one channel, so the grey rows save and compare a single-channel
    // picture.
    if (grey)
        cv::cvtColor(pixels, pixels, cv::COLOR_BGR2GRAY);
    scenes::Image image = scenes::toImage(pixels);
    const QString path = folder.filePath(name);
    const QByteArray file = QFile::encodeName(path);
    // The arguments after the image are x and y density, JPEG quality 80, and false, which refuses
    // to replace an existing file.
    QVERIFY(mcvSaveImage(file.constData(), image.get(), xdpi, ydpi, 80, false));
    // Exactly one entry, with the name in the case it was given: no temporary or renamed file
    // remains.
    QCOMPARE(folderEntries(folder.path()), QStringList{name});

    double x = 0, y = 0;
    QVERIFY(readDensity(path, x, y));
    QVERIFY2(std::abs(x - xdpi) < 0.5 && std::abs(y - ydpi) < 0.5,
             qPrintable(QString("%1 x %2").arg(x).arg(y)));

    // mcvLoadImage gets a writable copy of the encoded path.
    QByteArray writable = file;
    scenes::Image loaded(mcvLoadImage(writable.data()));
    QVERIFY(loaded);
    QCOMPARE(loaded->channel, grey ? 1 : 3);
    QCOMPARE(loaded->xDPI, xdpi);
    QCOMPARE(loaded->yDPI, ydpi);
    const cv::Mat back = scenes::view(loaded.get());
    QCOMPARE(back.size(), pixels.size());
    const double difference =
        cv::norm(back, pixels, cv::NORM_L1) / double(pixels.total() * pixels.channels());
    QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
}

// 11811 dots per metre is 300 dpi and 4724 is 119.99, which rounds to 120. The TIFF rows store
// 118.11 per centimetre (300 dpi), 300 per inch, or 11811 with no unit. The expected 0 for the
// unitless row shows that density without a unit is not handed out.
void TestImvaraFiles::loadHandsOutTheFilesDensity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("dotsPerMetre"); // as written by other writers; 0 writes none
    QTest::addColumn<int>("tiffUnit");     // the TIFF's resolution unit
    QTest::addColumn<int>("dpi");          // what the library hands out

    QTest::newRow("Qt's JPEG at 300 dpi") << "q.jpg" << 11811 << 0 << 300;
    QTest::newRow("Qt's PNG at 120 dpi") << "q.png" << 4724 << 0 << 120;
    QTest::newRow("Qt's BMP at 300 dpi") << "q.bmp" << 11811 << 0 << 300;
    QTest::newRow("BMP without density") << "q.bmp" << 0 << 0 << 0;
    QTest::newRow("TIFF in centimetres") << "q.tif" << 11811 << int(RESUNIT_CENTIMETER) << 300;
    QTest::newRow("TIFF in inches") << "q.tif" << 11811 << int(RESUNIT_INCH) << 300;
    QTest::newRow("TIFF without unit") << "q.tif" << 11811 << int(RESUNIT_NONE) << 0;
    QTest::newRow("TIFF without density") << "q.tif" << 0 << 0 << 0;
}

void TestImvaraFiles::loadHandsOutTheFilesDensity()
{
    QFETCH(QString, name);
    QFETCH(int, dotsPerMetre);
    QFETCH(int, tiffUnit);
    QFETCH(int, dpi);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(name);
    QImage picture(24, 16, QImage::Format_RGB888);
    picture.fill(QColor(200, 120, 40));
    // The TIFF is written through libtiff as uncompressed 8-bit RGB, so the resolution unit can be
    // chosen freely; Qt does not offer that choice.
    if (name.endsWith(".tif")) {
        TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
        QVERIFY(tiff);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(picture.width()));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(picture.height()));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        if (dotsPerMetre > 0) {
            // For 11811 dots per metre, centimetres store 118.11 and inches store round(299.9994)
            // = 300. With no unit, the raw 11811 is stored.
            const float perUnit = tiffUnit == RESUNIT_CENTIMETER ? dotsPerMetre / 100.0f
                                  : tiffUnit == RESUNIT_INCH     ? std::round(dotsPerMetre * 0.0254f)
                                                                 : float(dotsPerMetre);
            TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(tiffUnit));
            TIFFSetField(tiff, TIFFTAG_XRESOLUTION, perUnit);
            TIFFSetField(tiff, TIFFTAG_YRESOLUTION, perUnit);
        }
        for (int y = 0; y < picture.height(); ++y)
            QVERIFY(TIFFWriteScanline(tiff, picture.scanLine(y), uint32_t(y), 0) == 1);
        TIFFClose(tiff);
    } else {
        if (dotsPerMetre > 0) {
            picture.setDotsPerMeterX(dotsPerMetre);
            picture.setDotsPerMeterY(dotsPerMetre);
        }
        QVERIFY(picture.save(path));
        if (dotsPerMetre == 0) {
            // Qt's BMP writer always states the image's density: the file is cleared to none.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Offset 38 is the 14-byte file header plus 24 bytes into the info header. There the
            // two 4-byte pixels-per-metre fields lie, so 8 zero bytes clear both.
            QVERIFY(file.seek(38));
            QCOMPARE(file.write(QByteArray(8, '\0')), qint64(8));
        }
    }
    QByteArray file = QFile::encodeName(path);
    scenes::Image loaded(mcvLoadImage(file.data()));
    QVERIFY(loaded);
    QCOMPARE(loaded->width, 24);
    QCOMPARE(loaded->xDPI, dpi);
    QCOMPARE(loaded->yDPI, dpi);
}

void TestImvaraFiles::jpegQualityIsApplied()
{
    QTemporaryDir folder;
    cv::Mat page = colourPage();
    // Noise makes the file size depend clearly on quality, since a flat page compresses to nearly
    // the same size at any quality.
    scenes::addNoise(page, 6.0, 2);
    scenes::Image image = scenes::toImage(page);
    // Each quality gets its own file name because saving refuses to replace a file. A failed save
    // returns -1, which the low > 0 check catches.
    auto sizeAt = [&](int quality) {
        const QString path = folder.filePath(QString("q%1.jpg").arg(quality));
        const QByteArray file = QFile::encodeName(path);
        return mcvSaveImage(file.constData(), image.get(), 300, 300, quality, false) ? QFileInfo(path).size()
                                                                                     : -1;
    };
    const qint64 low = sizeAt(20);
    const qint64 usual = sizeAt(80);
    const qint64 high = sizeAt(98);
    QVERIFY(low > 0 && low < usual && usual < high);
    // Out of range means the usual 80.
    QCOMPARE(sizeAt(0), usual);
}

// None of the refused paths (an unknown suffix, no suffix, a missing folder, a null path) may
// leave any file behind, not even a partial one.
void TestImvaraFiles::saveFailsCleanly()
{
    QTemporaryDir folder;
    scenes::Image image = scenes::toImage(colourPage());
    const QByteArray unknown = QFile::encodeName(folder.filePath("page.gif"));
    QVERIFY(!mcvSaveImage(unknown.constData(), image.get(), 300, 300, 80, false));
    const QByteArray noSuffix = QFile::encodeName(folder.filePath("page"));
    QVERIFY(!mcvSaveImage(noSuffix.constData(), image.get(), 300, 300, 80, false));
    const QByteArray missingFolder = QFile::encodeName(folder.filePath("missing/page.png"));
    QVERIFY(!mcvSaveImage(missingFolder.constData(), image.get(), 300, 300, 80, false));
    QVERIFY(!mcvSaveImage(nullptr, image.get(), 300, 300, 80, false));
    QVERIFY(folderEntries(folder.path()).isEmpty());

    // A folder that cannot be written: nothing appears, not even a temporary file.
    const QString locked = folder.filePath("locked");
    QVERIFY(QDir().mkdir(locked));
    // The owner keeps read and search rights but not write. When the process can write anyway, as
    // with administrator rights, the test is skipped rather than failed.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray inLocked = QFile::encodeName(locked + "/page.png");
    if (QFileInfo(locked).isWritable())
        QSKIP("running with rights that ignore folder permissions");
    QVERIFY(!mcvSaveImage(inLocked.constData(), image.get(), 300, 300, 80, false));
    QVERIFY(folderEntries(locked).isEmpty());
}

void TestImvaraFiles::existingFileIsReplacedOnlyOnRequest()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("scan.png");
    {
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("the user's earlier scan");
    }
    scenes::Image image = scenes::toImage(colourPage());
    const QByteArray file = QFile::encodeName(path);
    // Saving over an existing file without the replace flag fails. The next checks show its bytes
    // are untouched and no second file appeared.
    QVERIFY(!mcvSaveImage(file.constData(), image.get(), 300, 300, 80, false));
    {
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the user's earlier scan"));
    }
    QCOMPARE(folderEntries(folder.path()), QStringList{"scan.png"});

    // With replace set to true the save succeeds. The 331 x 257 size proves the new picture is in
    // place, and the single entry proves no temporary file was left.
    QVERIFY(mcvSaveImage(file.constData(), image.get(), 300, 300, 80, true));
    QCOMPARE(QImage(path).size(), QSize(331, 257));
    QCOMPARE(folderEntries(folder.path()), QStringList{"scan.png"});
}

void TestImvaraFiles::loadRefusesWhatIsNoPicture()
{
    QTemporaryDir folder;
    scenes::Image image = scenes::toImage(colourPage());
    // A real JPEG from the library supplies the bytes that the cut case truncates to its first 40.
    const QByteArray good = QFile::encodeName(folder.filePath("good.jpg"));
    QVERIFY(mcvSaveImage(good.constData(), image.get(), 300, 300, 80, false));
    QFile source(QString::fromLocal8Bit(good));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();

    struct Case
    {
        const char* name;
        QByteArray content;
    };
    // The cases are an empty file, plain text, a truncated JPEG, and GIF bytes under a .bmp name.
    // The last shows content that does not match its suffix is refused.
    const Case cases[] = {
        {"empty.jpg", QByteArray()},
        {"text.jpg", QByteArray("not a picture at all, only words")},
        {"cut.jpg", bytes.left(40)},
        {"gif.bmp", QByteArray("GIF89a\x01\x00\x01\x00")},
    };
    for (const Case& c : cases) {
        const QString path = folder.filePath(c.name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        QByteArray name = QFile::encodeName(path);
        MImage* loaded = mcvLoadImage(name.data());
        QVERIFY2(!loaded, c.name);
    }
    QByteArray missing = QFile::encodeName(folder.filePath("missing.png"));
    // A missing file and a null path both yield a null image rather than a crash.
    QVERIFY(!mcvLoadImage(missing.data()));
    QVERIFY(!mcvLoadImage(nullptr));
}

void TestImvaraFiles::loadPutsTransparencyOnWhite()
{
    QTemporaryDir folder;
    // The left 20 columns are opaque red and the right 20 are fully transparent. Loading drops
    // alpha to three channels: red reads as (0, 0, 200) in blue, green, red order at column 5, and
    // the clear half reads as white at column 35.
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgba(200, 0, 0, 255));
    }
    const QString path = folder.filePath("alpha.png");
    QVERIFY(picture.save(path));
    QByteArray name = QFile::encodeName(path);
    scenes::Image loaded(mcvLoadImage(name.data()));
    QVERIFY(loaded);
    QCOMPARE(loaded->channel, 3);
    const cv::Mat pixels = scenes::view(loaded.get());
    QCOMPARE(pixels.at<cv::Vec3b>(10, 5), cv::Vec3b(0, 0, 200));
    QCOMPARE(pixels.at<cv::Vec3b>(10, 35), cv::Vec3b(255, 255, 255));
}

void TestImvaraFiles::badPictureFailsCleanly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // Headers that decode over data that does not: the decoder's empty image still said 4 channels,
    // and putting its alpha on white crashed the program.
    QTest::newRow("truncated RGBA PNG") << "cut.png" << BadFiles::truncatedPng(6);
    QTest::newRow("truncated grey and alpha PNG") << "cut.png" << BadFiles::truncatedPng(4);
    QTest::newRow("truncated RGBA TIFF")
        << "cut.tif"
        << BadFiles::tiff(
               64, 64, 4, 0, [](int x, int y, int s) { return uchar(x + y * s); }, 0.5);
    // 1,080 bytes that became a 30000 x 30000 picture (5 s, 900 MB): refused by its header.
    QTest::newRow("RLE8 BMP claiming 30000 x 30000") << "claim.bmp" << BadFiles::rle8Bmp(30000, 30000);
    // 63 bytes whose text chunk claims 2 GB, which the PNG decoder allocated before finding the end.
    QTest::newRow("PNG with a 2 GB text chunk") << "text.png" << BadFiles::pngWithHugeChunk("zTXt");
    QTest::newRow("TIFF claiming 30000 x 30000")
        << "claim.tif"
        << BadFiles::withTiffSize(BadFiles::tiff(16, 16, 1, 0, [](int, int, int) { return uchar(0); }), 30000,
                                  30000);
    // 12.9 KB whose 64 strips share one compressed strip: 14 s and 1.8 GB for a 16384 x 16384 picture.
    const QByteArray blackRow(16384 * 3, 0);
    QTest::newRow("TIFF of 64 strips sharing one")
        << "shared.tif"
        << BadFiles::deflatedTiff(
               16384, 16384, 3, 256, [&](quint32) { return blackRow; }, true);
    // Each strip's byte count says 2 bytes: no compression holds 64 rows of 4096 in that.
    const QByteArray tooSmall = BadFiles::deflatedTiff(
        4096, 4096, 1, 64, [](quint32) { return QByteArray(4096, 0); }, false, 2);
    QTest::newRow("TIFF whose strips are too small for their rows") << "small.tif" << tooSmall;
    QTest::newRow("JPEG claiming 65535 x 65535")
        << "claim.jpg" << BadFiles::withFrame(BadFiles::jpeg(64, 48, 3), 8, 65535, 65535);
    // About 1 KB claiming 16000 x 16000, under the pixel limit: decoding every row that the header
    // claims took seconds and 1.6 GB; the reader stops at the first lost data.
    QTest::newRow("baseline JPEG claiming 16000 x 16000") << "claim.jpg" << BadFiles::hugeClaimJpeg(false);
    QTest::newRow("progressive JPEG claiming 16000 x 16000") << "claim.jpg" << BadFiles::hugeClaimJpeg(true);
    QTest::newRow("JPEG cut after its scan header")
        << "cut.jpg" << BadFiles::cutAfterScanHeader(BadFiles::jpeg(64, 48, 3));
    // Only half the pixel bytes are present: 6144 of the 64 x 64 x 3 = 12288 the header claims.
    QTest::newRow("24-bit BMP cut short")
        << "cut.bmp" << bmpFile(40, 64, 64, 24, 0, {}, QByteArray(64 * 64 * 3 / 2, char(90)));
    // 16000 x 16000 of run-length data that stops without its end-of-picture code.
    QTest::newRow("RLE8 BMP cut short")
        << "cut.bmp" << bmpFile(40, 16000, 16000, 8, 1, greyPalette(), bytesOf({255, 7, 255, 7, 0, 0}));
    // Run-length data that ends before the last row cannot cover the picture its header claims: 1,080
    // bytes gave 768 MB, a fuzzed 647 bytes 640 MB.
    QTest::newRow("RLE8 BMP of 16384 x 16384 ending at once")
        << "claim.bmp" << BadFiles::rle8Bmp(16384, 16384);
    QTest::newRow("RLE8 BMP of 13 x 16777223 ending at once")
        << "claim.bmp" << BadFiles::rle8Bmp(13, 16777223);
    // The picture ends (0, 1) after one run in the bottom row of three, and this is refused. The
    // RLE8 row among the loading cases ends in its top row and is accepted.
    QTest::newRow("RLE8 BMP ending in its first row")
        << "cut.bmp" << bmpFile(40, 4, 3, 8, 1, greyPalette(), bytesOf({4, 9, 0, 1}));
    // 0, 2, 10, 0 moves 10 right and none up in a row only 4 wide. The end of line, a run of two,
    // and the end of picture follow.
    QTest::newRow("RLE8 BMP moving past the end of a row")
        << "move.bmp" << bmpFile(40, 4, 2, 8, 1, greyPalette(), bytesOf({0, 2, 10, 0, 0, 0, 2, 1, 0, 1}));
    // After a run of two pixels, 0, 2, 0, 5 moves 5 rows up in a picture of 2 rows.
    QTest::newRow("RLE4 BMP moving past its top")
        << "move.bmp"
        << bmpFile(40, 4, 2, 4, 2, bmpPalette({{0, 0, 0}, {9, 9, 9}}), bytesOf({2, 0x11, 0, 2, 0, 5, 0, 1}));
    // 8.4 million moves of 255 to the right: the column overflowed, and a few million more put it
    // before the picture's first byte.
    const QByteArray moves = bytesOf({1, 7}) + bytesOf({0, 2, 255, 0}).repeated(8421506) + bytesOf({0, 1});
    QTest::newRow("RLE8 BMP of 8.4 million moves right")
        << "move.bmp" << bmpFile(40, 16, 16, 8, 1, greyPalette(), moves);
    QByteArray insideHeaders = bmpFile(40, 3, 2, 24, 0, {}, QByteArray(24, char(90)));
    // Bytes 10 to 13 of the file header hold the pixel data offset. An offset of 20 points into
    // the info header, which starts at byte 14.
    insideHeaders.replace(10, 4, le32(20));
    QTest::newRow("BMP whose pixels start inside its headers") << "head.bmp" << insideHeaders;
    // Two bits a pixel is a depth the loader refuses, even with a palette present.
    QTest::newRow("BMP of 2 bits a pixel")
        << "two.bmp" << bmpFile(40, 4, 1, 2, 0, bmpPalette({{0, 0, 0}}), bytesOf({0, 0, 0, 0}));
    // The header claims a 40-byte info header, so the pixel data would start at 54, but the file
    // ends at byte 40.
    QTest::newRow("BMP with a header past its end")
        << "head.bmp" << bmpFile(40, 4, 1, 24, 0, {}, {}).left(40);
}

void TestImvaraFiles::badPictureFailsCleanly()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
    file.close();
    QByteArray local = QFile::encodeName(path);
    // The non-null start value means the check below also fails if the measured call never stores
    // a result.
    MImage* loaded = reinterpret_cast<MImage*>(1);
    const WorkMeter::Cost cost = WorkMeter::measure([&] { loaded = mcvLoadImage(local.data()); });
    qInfo("%s", WorkMeter::describe(cost).constData());
    QVERIFY(!loaded);
    // The cost must stay within the limits given to WorkMeter::within. The loading test passes
    // 60000 and its maxMegabytes column in the same places.
    QVERIFY2(WorkMeter::within(cost, 3000, 100), WorkMeter::describe(cost).constData());
}

void TestImvaraFiles::largeOrTiledPictureLoads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("channels");
    QTest::addColumn<qint64>("maxMegabytes");
    // 261 KB, 8192 x 8192 RGBA, transparent but for a red top left corner: composed on white in
    // place, where float copies took 55 s and 5.4 GB.
    QTest::newRow("8192 x 8192 RGBA PNG")
        << "large.png" << BadFiles::largeRgbaPng() << QSize(8192, 8192) << 3 << 1200ll;
    // libtiff reads tiles; the image library refused them.
    auto ramp = [](int x, int y, int s) { return uchar(s == 0 ? x * 7 : s == 1 ? y * 9 : 200); };
    QTest::newRow("tiled RGB TIFF") << "tiled.tif" << BadFiles::tiff(40, 24, 3, 16, ramp) << QSize(40, 24)
                                    << 3 << 100ll;
    QTest::newRow("tiled grey TIFF") << "tiled.tif" << BadFiles::tiff(40, 24, 1, 16, ramp) << QSize(40, 24)
                                     << 1 << 100ll;
    // Read strip by strip into the result: a whole-picture raster of four bytes a pixel beside it took
    // 64 MB more.
    QByteArray rampRow(4096, 0);
    for (int x = 0; x < rampRow.size(); ++x)
        rampRow[x] = char(uchar(x * 7));
    // The result is 4096 x 4096 of one byte, 16 MB, against a limit of 60 MB. Strips hold 64 rows
    // each, as the strip-size case above states.
    QTest::newRow("4096 x 4096 grey TIFF in strips")
        << "strips.tif" << BadFiles::deflatedTiff(4096, 4096, 1, 64, [&](quint32) { return rampRow; })
        << QSize(4096, 4096) << 1 << 60ll;
}

void TestImvaraFiles::largeOrTiledPictureLoads()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QSize, size);
    QFETCH(int, channels);
    QFETCH(qint64, maxMegabytes);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
    file.close();
    QByteArray local = QFile::encodeName(path);
    scenes::Image loaded;
    // Only the load is measured. reset takes ownership of the result inside the measured call.
    const WorkMeter::Cost cost = WorkMeter::measure([&] { loaded.reset(mcvLoadImage(local.data())); });
    qInfo("%s", WorkMeter::describe(cost).constData());
    QVERIFY(loaded);
    QVERIFY2(WorkMeter::within(cost, 60000, maxMegabytes), WorkMeter::describe(cost).constData());
    QCOMPARE(QSize(loaded->width, loaded->height), size);
    QCOMPARE(loaded->channel, channels);
    const cv::Mat pixels = scenes::view(loaded.get());
    if (name == "large.png") {
        QCOMPARE(pixels.at<cv::Vec3b>(5, 5), cv::Vec3b(0, 0, 255));
        QCOMPARE(pixels.at<cv::Vec3b>(5, 20), cv::Vec3b(255, 255, 255));
        // (5, 5) lies in the red corner, while (5, 20) and (8000, 8000) lie in the transparent
        // part, which is put on white.
        QCOMPARE(pixels.at<cv::Vec3b>(8000, 8000), cv::Vec3b(255, 255, 255));
    } else if (name == "strips.tif") {
        // Rows 63 and 64 lie on either side of the first strip boundary. uchar(x x 7) wraps modulo
        // 256: x = 37 gives 259, read as 3, and x = 4095 gives 28665, read as 249.
        for (int y : {0, 63, 64, 2000, 4095})
            for (int x : {0, 1, 37, 4095})
                QCOMPARE(pixels.at<uchar>(y, x), uchar(x * 7));
    } else {
        // Every pixel, the padded parts of the tiles at the right and bottom edges left out.
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                if (channels == 3) {
                    // Stored red, green, blue come back in blue, green, red order, so the constant
                    // 200 lands in the first byte.
                    QCOMPARE(pixels.at<cv::Vec3b>(y, x), cv::Vec3b(200, uchar(y * 9), uchar(x * 7)));
                } else {
                    QCOMPARE(pixels.at<uchar>(y, x), uchar(x * 7));
                }
            }
        }
    }
}

void TestImvaraFiles::chineseWatermarkInTheGivenColour()
{
    // The font the callers name is not shipped: the library finds one itself.
    QTemporaryDir folder;
    // The named font path lies in an empty temporary folder, so it never exists.
    QByteArray font = QFile::encodeName(folder.filePath("simhei.ttf"));
    // The colour arguments below are given as red 200, green 30, blue 40. From this test and the
    // next, a last argument of 0 places text at the bottom right and 2 at the top left.
    const cv::Vec3b colour(40, 30, 200); // blue, green, red

    auto draw = [&](const char* text) {
        scenes::Image page = scenes::toImage(cv::Mat(300, 600, CV_8UC3, cv::Scalar::all(255)));
        QByteArray utf8(text);
        // Each call gets its own fresh white 600 x 300 page, so the three results are drawn
        // independently.
        return scenes::Image(mcvWaterMark2(page.get(), utf8.data(), font.data(), 60, 200, 30, 40, 0.0f, 0));
    };
    scenes::Image zhong = draw("中");
    scenes::Image guo = draw("国");
    scenes::Image phrase = draw("扫描文件 2024-05-01");
    QVERIFY(zhong && guo && phrase);
    QCOMPARE(phrase->channel, 3);
    const cv::Mat mark = scenes::view(phrase.get());
    QVERIFY2(pixelsOfColour(mark, colour) > 500, qPrintable(QString::number(pixelsOfColour(mark, colour))));
    // Nothing but white, the colour and its blends with white.
    for (int y = 0; y < mark.rows; ++y) {
        for (int x = 0; x < mark.cols; ++x) {
            const cv::Vec3b p = mark.at<cv::Vec3b>(y, x);
            // Anti-aliased edges blend the colour with white. Red stays the largest channel in the
            // colour, in white and in every such blend, so any other colour shows up here.
            QVERIFY(p[2] >= p[1] && p[2] >= p[0]);
        }
    }
    // Real glyphs, not the same missing-glyph box twice.
    const cv::Mat a = colourMask(scenes::view(zhong.get()), colour);
    const cv::Mat b = colourMask(scenes::view(guo.get()), colour);
    QVERIFY(cv::countNonZero(a) > 100 && cv::countNonZero(b) > 100);
    // More than 200 differing mask pixels show that the two characters drew different shapes.
    QVERIFY(cv::countNonZero(a != b) > 200);
    // Bottom right by default: the text lies in the lower right part.
    cv::Mat rows;
    // Taking the maximum of each row across all columns gives a column that is set wherever a row
    // holds the colour. The upper 150 of the 300 rows must hold none.
    cv::reduce(colourMask(mark, colour), rows, 1, cv::REDUCE_MAX);
    QCOMPARE(cv::countNonZero(rows(cv::Rect(0, 0, 1, 150))), 0);
}

void TestImvaraFiles::watermarkOnGreyAndWithTheNamedFont()
{
    const QString dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The page is a one-channel white page, 400 x 200.
    scenes::Image grey = scenes::toImage(cv::Mat(200, 400, CV_8UC1, cv::Scalar(255)));
    QByteArray text("Paginor");
    QByteArray font = QFile::encodeName(dejaVu);

    // A red mark needs colour, so the result has three channels even though the input has one.
    scenes::Image red(mcvWaterMark2(grey.get(), text.data(), font.data(), 40, 255, 0, 0, 0.0f, 2));
    QVERIFY(red);
    QCOMPARE(red->channel, 3);
    QVERIFY(pixelsOfColour(scenes::view(red.get()), cv::Vec3b(0, 0, 255)) > 100);

    // A null font is accepted, and a black mark on grey keeps one channel.
    scenes::Image black(mcvWaterMark2(grey.get(), text.data(), nullptr, 40, 0, 0, 0, 0.0f, 2));
    QVERIFY(black);
    QCOMPARE(black->channel, 1);
    const cv::Mat pixels = scenes::view(black.get());
    QVERIFY(cv::countNonZero(pixels == 0) > 100);
    // Top left: the upper left quarter holds the text.
    QVERIFY(cv::countNonZero(pixels(cv::Rect(0, 0, 200, 100)) == 0) == cv::countNonZero(pixels == 0));

    QByteArray broken("\xff\xfe");
    // The text is not valid UTF-8, since 0xFF never occurs in it, and the watermark is refused
    // with a null result.
    QVERIFY(!mcvWaterMark2(grey.get(), broken.data(), font.data(), 40, 0, 0, 0, 0.0f, 0));
}

void TestImvaraFiles::otherWritersFilesLoad_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QByteArray>("pixels"); // rows from the top, blue, green, red

    // Rows bottom up, each padded to four bytes.
    const QByteArray bottomUp24 =
        kSixColours.mid(9, 9) + QByteArray(3, 0) + kSixColours.left(9) + QByteArray(3, 0);
    QTest::newRow("24-bit BMP") << "p.bmp" << bmpFile(40, 3, 2, 24, 0, {}, bottomUp24) << QSize(3, 2) << 3
                                << kSixColours;
    // The negative height marks rows stored from the top, so the rows appear in picture order.
    QTest::newRow("24-bit BMP stored top down")
        << "p.bmp"
        << bmpFile(40, 3, -2, 24, 0, {},
                   kSixColours.left(9) + QByteArray(3, 0) + kSixColours.mid(9, 9) + QByteArray(3, 0))
        << QSize(3, 2) << 3 << kSixColours;
    QTest::newRow("24-bit BMP of the core header")
        << "p.bmp" << bmpFile(12, 3, 2, 24, 0, {}, bottomUp24) << QSize(3, 2) << 3 << kSixColours;
    // The fourth byte is no transparency: a zero there still shows the colour.
    QByteArray plain32;
    for (int k : {3, 4, 5, 0, 1, 2})
        plain32 += kSixColours.mid(k * 3, 3) + '\0';
    // The pixel bytes are blue, green, red and a fourth byte, bottom row first. With compression 0
    // and 32 bits, the fourth byte is ignored.
    QTest::newRow("32-bit BMP") << "p.bmp" << bmpFile(40, 3, 2, 32, 0, {}, plain32) << QSize(3, 2) << 3
                                << kSixColours;
    // Red in the second byte, green in the third, blue in the fourth, as the V5 header's masks say.
    QByteArray shifted32;
    for (int k : {3, 4, 5, 0, 1, 2}) {
        const QByteArray bgr = kSixColours.mid(k * 3, 3);
        shifted32 += '\x7F' + QByteArray(1, bgr[2]) + bgr[1] + bgr[0];
    }
    // Compression 3 takes its masks from the V5 header's extension. Read little-endian, 0xFF00
    // selects byte 1 for red, 0xFF0000 byte 2 for green, and 0xFF000000 byte 3 for blue; the 0x7F
    // in byte 0 is masked out.
    QTest::newRow("32-bit BMP with masks in a V5 header")
        << "p.bmp"
        << bmpFile(124, 3, 2, 32, 3, {}, shifted32, le32(0xFF00) + le32(0xFF0000) + le32(0xFF000000))
        << QSize(3, 2) << 3 << kSixColours;
    // A V5 header's alpha mask makes the fourth byte transparency, put on white: an opaque pixel keeps its
    // colour, a clear one is white, one of alpha 128 is halfway.
    QTest::newRow("32-bit BMP with an alpha mask")
        << "p.bmp"
        << bmpFile(124, 3, 1, 32, 3, {}, bytesOf({10, 20, 30, 255, 200, 100, 50, 0, 0, 0, 0, 128}),
                   le32(0xFF0000) + le32(0xFF00) + le32(0xFF) + le32(0xFF000000))
        << QSize(3, 1) << 3 << bytesOf({10, 20, 30, 255, 255, 255, 127, 127, 127});
    // An alpha mask over alpha that is zero everywhere means an opaque picture.
    QTest::newRow("32-bit BMP with an alpha mask and no alpha")
        << "p.bmp"
        << bmpFile(124, 2, 1, 32, 3, {}, bytesOf({10, 20, 30, 0, 200, 100, 50, 0}),
                   le32(0xFF0000) + le32(0xFF00) + le32(0xFF) + le32(0xFF000000))
        << QSize(2, 1) << 3 << bytesOf({10, 20, 30, 200, 100, 50});
    // Five bits a channel: 31 is 255, 16 is 132.
    const QByteArray rgb555 = le16(0x7C00) + le16(0x03E0) + le16(0x001F) + le16(0) + le16(0x4210) +
                              le16(0x7FFF) + le16(0) + le16(0);
    // Compression 0 at 16 bits means 5-5-5. The three words 0x7C00, 0x03E0 and 0x001F are full
    // red, green and blue. Two zero bytes pad the 6-byte row to 8.
    QTest::newRow("16-bit BMP") << "p.bmp" << bmpFile(40, 3, 1, 16, 0, {}, rgb555.left(6) + QByteArray(2, 0))
                                << QSize(3, 1) << 3 << bytesOf({0, 0, 255, 0, 255, 0, 255, 0, 0});
    // The 5-6-5 masks follow the 40-byte header. 0x07E0 is full green. 0x8410 has red 16 (132),
    // green 32 of 63, which widens to (32 << 2) | (32 >> 4) = 130, and blue 16 (132).
    QTest::newRow("16-bit BMP with 5-6-5 masks")
        << "p.bmp"
        << bmpFile(40, 2, 1, 16, 3, le32(0xF800) + le32(0x07E0) + le32(0x001F), le16(0x07E0) + le16(0x8410))
        << QSize(2, 1) << 3 << bytesOf({0, 255, 0, 132, 130, 132});
    // Rows are stored bottom first and padded from 3 bytes to 4. Because the palette is grey, the
    // result has one channel.
    QTest::newRow("8-bit BMP of a grey palette")
        << "p.bmp" << bmpFile(40, 3, 2, 8, 0, greyPalette(), bytesOf({40, 50, 60, 0, 10, 20, 30, 0}))
        << QSize(3, 2) << 1 << bytesOf({10, 20, 30, 40, 50, 60});
    const QByteArray colours = bmpPalette({{255, 255, 255}, {0, 0, 200}, {0, 150, 0}, {90, 90, 90}});
    // Index 1 is (0, 0, 200) and index 2 is (0, 150, 0), in blue, green, red order.
    QTest::newRow("8-bit BMP of a colour palette")
        << "p.bmp" << bmpFile(40, 2, 1, 8, 0, colours, bytesOf({1, 2, 0, 0})) << QSize(2, 1) << 3
        << bytesOf({0, 0, 200, 0, 150, 0});
    // Core-header palette entries are 3 bytes with no reserved byte, so these 9 bytes are three
    // colours.
    QTest::newRow("8-bit BMP of the core header")
        << "p.bmp" << bmpFile(12, 2, 1, 8, 0, bytesOf({0, 0, 0, 0, 0, 200, 0, 150, 0}), bytesOf({1, 2, 0, 0}))
        << QSize(2, 1) << 3 << bytesOf({0, 0, 200, 0, 150, 0});
    // The high nibble comes first: 0x12, 0x30 are pixels 1, 2, 3, and the low nibble 0 lies past
    // the third pixel.
    QTest::newRow("4-bit BMP") << "p.bmp" << bmpFile(40, 3, 1, 4, 0, colours, bytesOf({0x12, 0x30, 0, 0}))
                               << QSize(3, 1) << 3 << bytesOf({0, 0, 200, 0, 150, 0, 90, 90, 90});
    // Ten pixels over two bytes: 1000 0001 01.
    QTest::newRow("1-bit BMP") << "p.bmp"
                               << bmpFile(40, 10, 1, 1, 0, colours.left(8), bytesOf({0x81, 0x40, 0, 0}))
                               << QSize(10, 1) << 3
                               << bytesOf({0,   0,   200, 255, 255, 255, 255, 255, 255, 255,
                                           255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                           255, 0,   0,   200, 255, 255, 255, 0,   0,   200});
    // Bottom row: a run of two 1s, an absolute run of 2, 3, 1 (and its padding), the end of the row;
    // top row: a run of two 2s, then the end of the picture, which leaves the rest in the palette's
    // first colour.
    QTest::newRow("RLE8 BMP")
        << "p.bmp" << bmpFile(40, 5, 2, 8, 1, colours, bytesOf({2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 2, 2, 0, 1}))
        << QSize(5, 2) << 3 << bytesOf({0, 150, 0, 0, 150, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0,
                                        0, 200, 0, 0, 200, 0, 150, 0,   90,  90,  90,  0,   0,   200});
    // Bottom row: a run of 1, 2; a move of one right and one up; an absolute run of 3, 1 and a third
    // pixel past the edge; the end of the picture.
    QTest::newRow("RLE4 BMP") << "p.bmp"
                              << bmpFile(40, 5, 2, 4, 2, colours,
                                         bytesOf({2, 0x12, 0, 2, 1, 1, 0, 3, 0x31, 0x20, 0, 1}))
                              << QSize(5, 2) << 3
                              << bytesOf({255, 255, 255, 255, 255, 255, 255, 255, 255, 90,
                                          90,  90,  0,   0,   200, 0,   0,   200, 0,   150,
                                          0,   255, 255, 255, 255, 255, 255, 255, 255, 255});
    // 16-bit samples rounded to the nearest 8-bit ones.
    QTest::newRow("16-bit RGB PNG")
        << "p.png"
        << pngFile(2, 1, 2, 16, {bytesOf({0xFF, 0xFF, 0x80, 0x80, 0, 0, 0x01, 0x01, 0x7F, 0x80, 0xFF, 0x00})})
        << QSize(2, 1) << 3 << bytesOf({0, 128, 255, 254, 127, 1});
    // 0x1234 / 257 = 18.1 rounds to 18, and 0xFFFE / 257 = 254.996 rounds to 255.
    QTest::newRow("16-bit grey PNG") << "p.png" << pngFile(2, 1, 0, 16, {bytesOf({0x12, 0x34, 0xFF, 0xFE})})
                                     << QSize(2, 1) << 1 << bytesOf({18, 255});
    // A palette whose second colour is fully transparent: white paper shows.
    QTest::newRow("palette PNG with transparency")
        << "p.png"
        << pngFile(2, 1, 3, 8, {bytesOf({0, 1})},
                   BadFiles::pngChunk("PLTE", bytesOf({200, 0, 0, 0, 0, 200})) +
                       BadFiles::pngChunk("tRNS", bytesOf({255, 0})))
        << QSize(2, 1) << 3 << bytesOf({0, 0, 200, 255, 255, 255});
    // With one bit of grey, a 1 is white (255) and a 0 is black. The bits are read most
    // significant first.
    QTest::newRow("1-bit grey PNG") << "p.png" << pngFile(10, 1, 0, 1, {bytesOf({0x81, 0x40})})
                                    << QSize(10, 1) << 1 << bytesOf({255, 0, 0, 0, 0, 0, 0, 255, 0, 255});
}

void TestImvaraFiles::otherWritersFilesLoad()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QSize, size);
    QFETCH(int, channels);
    QFETCH(QByteArray, pixels);
    QTemporaryDir folder;
    scenes::Image loaded(loadBytes(folder.filePath(name), content));
    QVERIFY(loaded);
    QCOMPARE(QSize(loaded->width, loaded->height), size);
    QCOMPARE(loaded->channel, channels);
    const cv::Mat image = scenes::view(loaded.get());
    QByteArray got;
    // Rows are copied one at a time because a cv::Mat row may be padded beyond cols x channels
    // bytes.
    for (int y = 0; y < image.rows; ++y)
        got += QByteArray(reinterpret_cast<const char*>(image.ptr<uchar>(y)),
                          int(image.cols * image.channels()));
    // Comparing hex strings makes a failure show the exact bytes that differ.
    QCOMPARE(got.toHex(' '), pixels.toHex(' '));
}

void TestImvaraFiles::jpegIsTurnedUpright_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("rotation"); // -1: none, else a cv::RotateFlags
    QTest::addColumn<int>("flip");     // 2: none, else a cv::flip code, after the rotation

    // Orientation 2 is mirrored left to right, 3 is turned half way, and 6 and 8 are turned a
    // quarter. Orientation 5 is a clockwise quarter turn followed by a left-right flip, and 9 lies
    // outside the range and leaves the picture as it is. The rows alternate byte orders so both
    // Exif forms are read.
    QTest::newRow("upright") << false << 1 << -1 << 2;
    QTest::newRow("mirrored") << true << 2 << -1 << 1;
    QTest::newRow("upside down") << false << 3 << int(cv::ROTATE_180) << 2;
    QTest::newRow("turned left") << true << 6 << int(cv::ROTATE_90_CLOCKWISE) << 2;
    QTest::newRow("turned right") << false << 8 << int(cv::ROTATE_90_COUNTERCLOCKWISE) << 2;
    QTest::newRow("transposed") << false << 5 << int(cv::ROTATE_90_CLOCKWISE) << 1;
    QTest::newRow("out of range") << true << 9 << -1 << 2;
}

void TestImvaraFiles::jpegIsTurnedUpright()
{
    QFETCH(bool, bigEndian);
    QFETCH(int, orientation);
    QFETCH(int, rotation);
    QFETCH(int, flip);
    QTemporaryDir folder;
    const QByteArray plain = BadFiles::jpeg(64, 48, 3);
    scenes::Image reference(loadBytes(folder.filePath("plain.jpg"), plain));
    QVERIFY(reference);
    QCOMPARE(QSize(reference->width, reference->height), QSize(64, 48));
    // The Exif segment goes right after the 2-byte start-of-image marker, where APP segments come.
    const QByteArray tagged = plain.left(2) + exifSegment(bigEndian, quint16(orientation)) + plain.mid(2);
    scenes::Image loaded(loadBytes(folder.filePath("tagged.jpg"), tagged));
    QVERIFY(loaded);
    cv::Mat expected = scenes::view(reference.get()).clone();
    if (rotation >= 0)
        cv::rotate(expected, expected, rotation);
    if (flip != 2)
        cv::flip(expected, expected, flip);
    const cv::Mat got = scenes::view(loaded.get());
    QCOMPARE(got.size(), expected.size());
    // A largest difference of 0 means the tagged file decodes to exactly the reference pixels,
    // only rearranged.
    QCOMPARE(cv::norm(got, expected, cv::NORM_INF), 0.0);
}

void TestImvaraFiles::cmykJpegLoadsAsColour()
{
    QTemporaryDir folder;
    // Stored inverted: full cyan, magenta, yellow and black values mean no ink; red is magenta and
    // yellow alone.
    const uchar red[4] = {255, 0, 0, 255};
    scenes::Image loaded(loadBytes(folder.filePath("cmyk.jpg"), cmykJpeg(red)));
    QVERIFY(loaded);
    QCOMPARE(loaded->channel, 3);
    const cv::Vec3b centre = scenes::view(loaded.get()).at<cv::Vec3b>(8, 8);
    QVERIFY2(centre[0] < 8 && centre[1] < 8 && centre[2] > 247,
             qPrintable(QString("%1 %2 %3").arg(centre[0]).arg(centre[1]).arg(centre[2])));
}

void TestImvaraFiles::concurrentCallsAgree()
{
    // The scan worker, the merge worker and the GUI thread use the library at once.
    cv::Mat desk(900, 700, CV_8UC3, cv::Scalar(60, 60, 60));
    const scenes::Corners corners = scenes::turned({400, 560}, {350, 450}, 12);
    scenes::placePage(desk, scenes::textPage({400, 560}, cv::Scalar(235, 235, 235)), corners);
    scenes::Image image = scenes::toImage(desk);
    MRectR reference;
    // The reference area is found on this thread before any worker starts, so each worker compares
    // against a finished value.
    QVERIFY(mcvDetectRect(image.get(), reference.m_fAngle, reference.m_pt, MRect()));

    QTemporaryDir folder;
    constexpr int kThreads = 4;
    // Each thread writes only its own slot. join orders those writes before the reads below, so no
    // lock is needed.
    bool agreed[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            bool ok = true;
            // A thread stops at its first failed round. A failure is only reported, never retried.
            for (int round = 0; round < 3 && ok; ++round) {
                MRectR area;
                ok = mcvDetectRect(image.get(), area.m_fAngle, area.m_pt, MRect()) &&
                     std::memcmp(&area, &reference, sizeof(area)) == 0;
                scenes::Image cut(mcvCutR(image.get(), area));
                char text[] = "并发 watermark";
                // The colour arguments 0, 0, 255 are red, green and blue, so the mark is blue.
                scenes::Image marked(mcvWaterMark2(cut.get(), text, nullptr, 30, 0, 0, 255, 0.0f, 0));
                const QByteArray path =
                    QFile::encodeName(folder.filePath(QString("t%1-%2.png").arg(t).arg(round)));
                ok = ok && cut && marked && mcvSaveImage(path.constData(), marked.get(), 300, 300, 80, false);
            }
            agreed[t] = ok;
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        QVERIFY2(agreed[t], qPrintable(QString("thread %1").arg(t)));
    // Every one of the 4 x 3 = 12 rounds must have left its own file.
    QCOMPARE(folderEntries(folder.path()).size(), kThreads * 3);
}

// The test runs under a QCoreApplication, with no GUI application created.
QTEST_GUILESS_MAIN(TestImvaraFiles)
#include "tst_imvarafiles.moc"
