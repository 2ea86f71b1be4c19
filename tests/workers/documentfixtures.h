#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>

// Small real files for the merge and thumbnail tests, and the readers that
// check what the workers wrote.
namespace DocumentFixtures {

// A picture of one colour; the format decides what the file holds (grey,
// RGB, RGBA).
QImage solid(int width, int height, const QColor& colour, QImage::Format format = QImage::Format_RGB32);

// Writes the image in the format that the suffix of path names (Qt's own
// writers: "jpg", "png", "bmp"); false when nothing was written.
bool write(const QString& path, const QImage& image);
// An 8-bit RGB TIFF of one colour, written with libtiff.
bool writeTiff(const QString& path, int width, int height, const QColor& colour);
// A valid JPEG with two stray bytes between two of its segments: the JPEG
// decoder reads it, the PDF writer refuses it. Its first segment states the
// Exif orientation when one (1 to 8) is given.
bool writeStrayByteJpeg(const QString& path, const QImage& image, int exifOrientation = 0);
bool writeBytes(const QString& path, const QByteArray& bytes);
QByteArray readBytes(const QString& path);

// Every page of a PDF file as poppler shows it at 72 dots per inch (turned
// as the page says); empty when the file does not open.
QList<QImage> pdfPageImages(const QString& path);
// The colour at the centre of every page of a PDF file, rendered by poppler;
// empty when the file does not open.
QList<QColor> pdfPageColours(const QString& path);
// The colour space of every image of a PDF file, in the order the file
// holds them ("DeviceRGB", "DeviceGray"); the writer stores its objects
// uncompressed, so their dictionaries can be read as they are.
QStringList pdfImageColourSpaces(const QString& path);
// The names in a folder, hidden ones included, sorted.
QStringList allEntries(const QString& folder);
// Runs "qpdf --check"; true when it finds neither errors nor warnings.
bool qpdfCheck(const QString& path, QString* output);

// The paths' bytes, as the file list hands them to the workers.
QList<QByteArray> localPaths(const QStringList& paths);
// A byte that is no UTF-8, and the UTF-8 of the character a lossy decoding shows it as: two names
// "<stem>\xff.<suffix>" and "<stem>\xef\xbf\xbd.<suffix>" that look the same and are two files.
enum class Twin
{
    NotUtf8,
    Replacement
};
QByteArray twinName(const QByteArray& stem, Twin twin, const QByteArray& suffix);
// Writes the image as path (as write() does) and then moves it to a name given as bytes.
bool writeAs(const QByteArray& localPath, const QString& path, const QImage& image);
// Moves a file to a name given as bytes, and back.
bool moveRaw(const QByteArray& from, const QByteArray& to);

// Whether two colours differ by at most tolerance in every channel.
bool near(const QColor& a, const QColor& b, int tolerance);

} // namespace DocumentFixtures

Q_DECLARE_METATYPE(DocumentFixtures::Twin)
