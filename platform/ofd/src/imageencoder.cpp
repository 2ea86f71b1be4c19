#include "imageencoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QVector>
#include <QtGlobal>

#include <algorithm>

namespace ofd {

namespace {

// More distinct colours than this make a picture a photograph (a scan with smooth shading).
constexpr int kFewColours = 16;
// High enough that re-encoding a page that was a JPEG already loses no visible detail.
constexpr int kJpegQuality = 90;

// A small sorted set; a page of line art has two entries, and a photograph overflows it at once.
class ColourSet
{
public:
    explicit ColourSet(int limit) : limit(limit) {}

    bool add(QRgb colour)
    {
        if (colour == last && !colours.isEmpty()) {
            return true;
        }
        last = colour;
        auto it = std::lower_bound(colours.begin(), colours.end(), colour);
        if (it != colours.end() && *it == colour) {
            return true;
        }
        if (colours.size() >= limit) {
            return false;
        }
        colours.insert(it, colour);
        return true;
    }

    QVector<QRgb> colours;

private:
    int limit;
    QRgb last = 0;
};

bool writeAs(const QImage& image, const char* format, int quality, QByteArray& data)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        qWarning("cannot encode a page image as %s: %s", format, qUtf8Printable(writer.errorString()));
        return false;
    }
    return true;
}

// Whether the image has at most limit distinct colours; they are stored in colours when it has.
bool fewColours(const QImage& image, int limit, QVector<QRgb>& colours)
{
    ColourSet set(limit);
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    for (int y = 0; y < image.height(); ++y) {
        // Other formats are converted a row at a time: a photograph is told after its first row.
        const QImage row =
            direct ? QImage() : image.copy(0, y, image.width(), 1).convertToFormat(QImage::Format_ARGB32);
        const QRgb* line =
            reinterpret_cast<const QRgb*>(direct ? image.constScanLine(y) : row.constScanLine(0));
        for (int x = 0; x < image.width(); ++x) {
            if (!set.add(line[x])) {
                return false;
            }
        }
    }
    colours = set.colours;
    return true;
}

} // namespace

bool ImageEncoder::encode(const QImage& image, EncodedImage& out)
{
    out.data.clear();
    if (image.hasAlphaChannel()) {
        out.suffix = QStringLiteral("png");
        return writeAs(image, "png", -1, out.data);
    }
    QVector<QRgb> colours;
    if (fewColours(image, kFewColours, colours)) {
        // A palette image keeps line art and halftone pages small and exact.
        const QImage::Format format = colours.size() == 2 ? QImage::Format_Mono : QImage::Format_Indexed8;
        QImage indexed = image.convertToFormat(format, colours, Qt::ThresholdDither | Qt::AvoidDither);
        indexed.setDotsPerMeterX(image.dotsPerMeterX());
        indexed.setDotsPerMeterY(image.dotsPerMeterY());
        out.suffix = QStringLiteral("png");
        return writeAs(indexed, "png", -1, out.data);
    }
    out.suffix = QStringLiteral("jpg");
    return writeAs(image, "jpeg", kJpegQuality, out.data);
}

} // namespace ofd
