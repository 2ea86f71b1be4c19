#include "ofdwriter.h"

#include "imageencoder.h"
#include "ofdnames.h"
#include "pagegeometry.h"
#include "xmlbuilder.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDate>
#include <QSaveFile>
#include <QUuid>
#include <QtGlobal>

#include <cmath>

namespace ofd {

namespace {

double validMargin(float margin)
{
    return std::isfinite(margin) && margin > 0 ? double(margin) : 0.0;
}

bool addEntry(QuaZip& zip, const QString& name, const QByteArray& data, bool compress)
{
    QuaZipFile entry(&zip);
    // Image data is compressed already; deflating it again only costs time.
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, compress ? Z_DEFLATED : 0,
                    compress ? Z_DEFAULT_COMPRESSION : 0)) {
        qWarning("cannot add %s to the OFD package (%d)", qUtf8Printable(name), entry.getZipError());
        return false;
    }
    const bool written = entry.write(data) == data.size();
    entry.close();
    if (!written || entry.getZipError() != UNZ_OK) {
        qWarning("cannot write %s into the OFD package (%d)", qUtf8Printable(name), entry.getZipError());
        return false;
    }
    return true;
}

// Unit identifiers: the images take 1..N, then each page its page, layer and image object.
struct PageIds
{
    int media;
    int page;
    int layer;
    int object;
};

PageIds idsOf(int index, int count)
{
    const int base = count + 1 + 3 * index;
    return {index + 1, base, base + 1, base + 2};
}

bool writePackage(QuaZip& zip, const QVector<QImage>& images, double marginX, double marginY)
{
    const QString docRoot = names::kDocFolder + QLatin1Char('/') + names::kDocument;
    const QString docId = QUuid::createUuid().toString(QUuid::Id128);
    if (!addEntry(zip, names::kEntry, XmlBuilder::ofdEntry(docId, QDate::currentDate(), docRoot), true)) {
        return false;
    }
    const int count = images.size();
    QVector<PageRef> pages;
    QVector<MediaRef> media;
    QSizeF firstPage;
    for (int i = 0; i < count; ++i) {
        const PageIds ids = idsOf(i, count);
        EncodedImage encoded;
        if (!ImageEncoder::encode(images.at(i), encoded)) {
            return false;
        }
        const QString mediaFile = QStringLiteral("Image_%1.%2").arg(i).arg(encoded.suffix);
        const QString mediaPath =
            names::kDocFolder + QLatin1Char('/') + names::kResFolder + QLatin1Char('/') + mediaFile;
        if (!addEntry(zip, mediaPath, encoded.data, false)) {
            return false;
        }
        media.append({ids.media, mediaFile});

        const QSizeF imageMm = PageGeometry::imageSizeMm(images.at(i));
        const QSizeF pageMm(imageMm.width() + 2 * marginX, imageMm.height() + 2 * marginY);
        if (i == 0) {
            firstPage = pageMm;
        }
        const QString pageLoc = QStringLiteral("Pages/Page_%1/Content.xml").arg(i);
        const QByteArray content = XmlBuilder::pageContent(pageMm, QRectF(QPointF(marginX, marginY), imageMm),
                                                           ids.layer, ids.object, ids.media);
        if (!addEntry(zip, names::kDocFolder + QLatin1Char('/') + pageLoc, content, true)) {
            return false;
        }
        pages.append({ids.page, pageLoc});
    }
    const int maxUnitId = idsOf(count - 1, count).object;
    return addEntry(zip, docRoot, XmlBuilder::document(firstPage, maxUnitId, names::kDocumentRes, pages),
                    true) &&
           addEntry(zip, names::kDocFolder + QLatin1Char('/') + names::kDocumentRes,
                    XmlBuilder::documentRes(names::kResFolder, media), true);
}

} // namespace

bool Writer::createFromImages(const QString& path, const QVector<QImage>& images, float marginX,
                              float marginY)
{
    if (path.isEmpty() || images.isEmpty()) {
        qWarning("OFD document %s: no pages to write", qUtf8Printable(path));
        return false;
    }
    for (const QImage& image : images) {
        if (image.isNull()) {
            qWarning("OFD document %s: a page image is empty", qUtf8Printable(path));
            return false;
        }
    }
    // The package is built under a temporary name beside path; only a complete one is renamed into place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return false;
    }
    bool ok = false;
    {
        QuaZip zip(&file);
        zip.setAutoClose(false);
        if (zip.open(QuaZip::mdCreate)) {
            ok = writePackage(zip, images, validMargin(marginX), validMargin(marginY));
            zip.close();
            ok = ok && zip.getZipError() == UNZ_OK;
        }
    }
    if (!ok || !file.commit()) {
        qWarning("writing the OFD document %s failed", qUtf8Printable(path));
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace ofd
