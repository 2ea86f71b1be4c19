/*
 * Writes OFD documents through a PackageWriter that open() creates. addPage re-encodes a QImage,
 * while addJpegPage carries the JPEG bytes unchanged once JpegFrame accepts them. finish() or
 * cancel() ends the package, and createFromImages runs the whole sequence for a list of images.
 */
#include "ofdwriter.h"

#include "imageencoder.h"
#include "jpegframe.h"
#include "packagewriter.h"
#include "pagegeometry.h"

#include <QtGlobal>

#include <cmath>

namespace ofd {

namespace {

// A margin that is NaN, infinite, zero or negative becomes 0, so a page is never smaller than its
// image.
double validMargin(float margin)
{
    return std::isfinite(margin) && margin > 0 ? double(margin) : 0.0;
}

// The physical size of a JPEG page: its density, or 200 dpi when it states none.
QSizeF jpegSizeMm(const JpegFrame& frame)
{
    return PageGeometry::sizeMm(frame.size, frame.dotsPerMeterX(), frame.dotsPerMeterY());
}

} // namespace

Writer::Writer() = default;

Writer::~Writer() = default;

// Each call replaces any earlier package; replacing or destroying an unfinished PackageWriter
// discards it.
bool Writer::open(const QString& path, float marginX, float marginY)
{
    package = std::make_unique<PackageWriter>(path, validMargin(marginX), validMargin(marginY));
    return package->open();
}

bool Writer::addPage(const QImage& image)
{
    if (!isOpen()) {
        return false;
    }
    // A null image discards the whole package, not just this page, so nothing more can be added
    // until open() is called again.
    if (image.isNull()) {
        qWarning("OFD document: a page image is empty");
        package->discard();
        return false;
    }
    EncodedImage encoded;
    if (!ImageEncoder::encode(image, encoded)) {
        package->discard();
        return false;
    }
    return package->addPage(encoded.data, encoded.suffix, image.size(), PageGeometry::imageSizeMm(image));
}

bool Writer::addJpegPage(const QByteArray& jpeg)
{
    if (!isOpen()) {
        return false;
    }
    const JpegFrame frame = JpegFrame::fromData(jpeg);
    // Unlike a failed encode, a refused JPEG leaves the package open, so the caller may still add
    // that page as a decoded image.
    if (!frame.isEmbeddable()) {
        qWarning("OFD document: the data is not a JPEG that can be carried as it is");
        return false;
    }
    return package->addPage(jpeg, QStringLiteral("jpg"), frame.size, jpegSizeMm(frame));
}

bool Writer::finish()
{
    // Without an open package nothing is written; finish() itself also refuses a package with no
    // pages.
    return isOpen() && package->finish();
}

void Writer::cancel()
{
    if (isOpen()) {
        package->discard();
    }
}

bool Writer::isOpen() const
{
    return package && package->isOpen();
}

int Writer::pageCount() const
{
    return package ? package->pageCount() : 0;
}

bool Writer::canEmbedJpeg(const QByteArray& data, QSize* pixelSize)
{
    const JpegFrame frame = JpegFrame::fromData(data);
    if (!frame.isEmbeddable()) {
        return false;
    }
    if (pixelSize) {
        *pixelSize = frame.size;
    }
    return true;
}

bool Writer::createFromImages(const QString& path, const QVector<QImage>& images, float marginX,
                              float marginY)
{
    if (path.isEmpty() || images.isEmpty()) {
        qWarning("OFD document %s: no pages to write", qUtf8Printable(path));
        return false;
    }
    // Refused before the temporary file exists, as a list with an empty page writes nothing.
    for (const QImage& image : images) {
        if (image.isNull()) {
            qWarning("OFD document %s: a page image is empty", qUtf8Printable(path));
            return false;
        }
    }
    if (!open(path, marginX, marginY)) {
        return false;
    }
    // A failing addPage has already discarded the package, so returning here leaves no temporary
    // file behind.
    for (const QImage& image : images) {
        if (!addPage(image)) {
            return false;
        }
    }
    return finish();
}

} // namespace ofd
