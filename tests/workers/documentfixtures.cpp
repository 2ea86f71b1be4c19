/*
 * Builds and inspects document files for the worker tests. The builders write solid images,
 * uniform RGB TIFFs through libtiff, and JPEGs carrying stray bytes after their first segment.
 * They also write files whose names are raw bytes. The inspectors render PDF pages with Poppler,
 * find image colour spaces by pattern in the raw bytes, list folders including hidden entries, and
 * run qpdf --check. writeAs relies on moveRaw: the image is saved under a QString path first, then
 * renamed byte for byte to its local name.
 */
#include "documentfixtures.h"
#include "testwait.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <poppler-qt5.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace DocumentFixtures {

QImage solid(int width, int height, const QColor& colour, QImage::Format format)
{
    // Filled in ARGB32 and then converted, so the pixels in format are Qt's conversion of that one
    // colour.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image.convertToFormat(format);
}

bool write(const QString& path, const QImage& image)
{
    // A null format lets Qt choose the encoder from the suffix of path; 95 is the quality.
    return image.save(path, nullptr, 95);
}

bool writeTiff(const QString& path, int width, int height, const QColor& colour)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif) {
        return false;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // A single strip holds every row of the image.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    // One row of 3 bytes per pixel, built once and written for every line because the picture is
    // uniform.
    std::vector<unsigned char> row(size_t(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[size_t(x) * 3] = uchar(colour.red());
        row[size_t(x) * 3 + 1] = uchar(colour.green());
        row[size_t(x) * 3 + 2] = uchar(colour.blue());
    }
    bool ok = true;
    // Stops at the first failed scanline, while TIFFClose still runs so the handle is released
    // either way.
    for (int y = 0; y < height && ok; ++y) {
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

bool writeStrayByteJpeg(const QString& path, const QImage& image, int exifOrientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "jpg", 95)) {
        return false;
    }
    // After the start marker comes the first segment (its length in bytes 4 and 5); the stray
    // bytes go right behind it.
    if (jpeg.size() < 6 || uchar(jpeg.at(2)) != 0xFF) {
        return false;
    }
    // An orientation of 0 or less writes no Exif segment at all.
    if (exifOrientation > 0) {
        // An Exif block of one entry, big-endian: Orientation (0x0112), a SHORT, one value.
        const QByteArray exif = QByteArray("Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 25) +
                                char(exifOrientation) + QByteArray(6, '\0');
        // A segment's length counts its own two length bytes: 25 + 1 + 6 = 32 bytes of Exif give
        // 34.
        const int length = exif.size() + 2;
        // Inserted right after the start marker, so this segment becomes the first one that
        // segmentEnd measures below.
        jpeg.insert(2, QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + exif);
    }
    // The length at bytes 4 and 5 counts from offset 4, e.g. the Exif length 34 puts the end at
    // 38.
    const int segmentEnd = 4 + (uchar(jpeg.at(4)) << 8 | uchar(jpeg.at(5)));
    jpeg.insert(segmentEnd, QByteArray(2, '\0'));
    return writeBytes(path, jpeg);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QImage> pdfPageImages(const QString& path)
{
    QList<QImage> pages;
    // A file that fails to load or is locked yields an empty list, and unique_ptr frees the
    // document.
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
    if (!document || document->isLocked()) {
        return pages;
    }
    for (int i = 0; i < document->numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page(document->page(i));
        // A page that cannot be loaded still adds a null image, so list indexes stay page numbers.
        pages << (page ? page->renderToImage(72, 72) : QImage());
    }
    return pages;
}

QList<QColor> pdfPageColours(const QString& path)
{
    QList<QColor> colours;
    for (const QImage& image : pdfPageImages(path)) {
        // Samples the centre pixel; a null page gives an invalid QColor in its place.
        colours << (image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2));
    }
    return colours;
}

QStringList pdfImageColourSpaces(const QString& path)
{
    QStringList spaces;
    const QByteArray bytes = readBytes(path);
    // The QByteArray overload would stop at the first zero byte of the binary streams.
    const QString text = QString::fromLatin1(bytes.constData(), bytes.size());
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("/ColorSpace\\s*/(Device[A-Za-z]+)")).globalMatch(text);
    while (it.hasNext()) {
        spaces << it.next().captured(1);
    }
    return spaces;
}

QStringList allEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

bool qpdfCheck(const QString& path, QString* output)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // False when qpdf fails to start or exceeds the guard; output then explains why.
    if (!qpdf.waitForFinished(PAGINOR_GUARD_MS)) {
        *output = QStringLiteral("qpdf did not run: ") + qpdf.errorString();
        return false;
    }
    *output = QString::fromLocal8Bit(qpdf.readAllStandardOutput() + qpdf.readAllStandardError());
    // Output holds both streams whatever the result; a crash or any nonzero exit code counts as
    // failure.
    return qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    // Alpha is ignored and the tolerance is inclusive on each channel.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

QList<QByteArray> localPaths(const QStringList& paths)
{
    QList<QByteArray> bytes;
    for (const QString& path : paths) {
        bytes << QFile::encodeName(path);
    }
    return bytes;
}

QByteArray twinName(const QByteArray& stem, Twin twin, const QByteArray& suffix)
{
    // The two twins share stem and suffix and differ only in the bytes placed between them.
    return stem + (twin == Twin::NotUtf8 ? QByteArray("\xff") : QByteArray("\xef\xbf\xbd")) + '.' + suffix;
}

bool writeAs(const QByteArray& localPath, const QString& path, const QImage& image)
{
    // Fails if either the save or the rename fails; on success the file's name is exactly the
    // bytes of localPath.
    return write(path, image) && moveRaw(QFile::encodeName(path), localPath);
}

bool moveRaw(const QByteArray& from, const QByteArray& to)
{
    // POSIX rename replaces an existing file at to and returns 0 on success.
    return ::rename(from.constData(), to.constData()) == 0;
}

} // namespace DocumentFixtures
