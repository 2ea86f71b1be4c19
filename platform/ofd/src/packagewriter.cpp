#include "packagewriter.h"

#include "ofdnames.h"

#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDate>
#include <QFile>
#include <QPointF>
#include <QRectF>
#include <QUuid>
#include <QtGlobal>

namespace ofd {

namespace {

QString inDocFolder(const QString& name)
{
    return names::kDocFolder + QLatin1Char('/') + name;
}

// The "version made by" system whose attribute layout the entries use: Unix keeps its file mode in the
// top half of the external attributes, which is where unzip tools look for it.
constexpr uint kUnixOsCode = 3;
// Every part is a plain file its owner may change and anyone may read (0644), as zip tools store the
// files of a folder; without a mode an unpacked part could not be opened by anyone.
constexpr QFile::Permissions kPartPermissions =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

} // namespace

PackageWriter::PackageWriter(const QString& path, double marginX, double marginY)
    : path(path), marginX(marginX), marginY(marginY), file(path)
{
}

PackageWriter::~PackageWriter()
{
    if (state == State::New || state == State::Open) {
        discard();
    }
}

bool PackageWriter::open()
{
    if (state != State::New) {
        return false;
    }
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        qWarning("cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return fail();
    }
    zip = std::make_unique<QuaZip>(&file);
    zip->setAutoClose(false);
    zip->setOsCode(kUnixOsCode);
    if (!zip->open(QuaZip::mdCreate)) {
        qWarning("cannot start the OFD package %s (%d)", qUtf8Printable(path), zip->getZipError());
        return fail();
    }
    state = State::Open;
    const QString docId = QUuid::createUuid().toString(QUuid::Id128);
    return addEntry(names::kEntry,
                    XmlBuilder::ofdEntry(docId, QDate::currentDate(), inDocFolder(names::kDocument)), true);
}

bool PackageWriter::addEntry(const QString& name, const QByteArray& data, bool compress)
{
    QuaZipFile entry(zip.get());
    QuaZipNewInfo info(name);
    info.setPermissions(kPartPermissions);
    // Image data is compressed already; deflating it again only costs time.
    if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, compress ? Z_DEFLATED : 0,
                    compress ? Z_DEFAULT_COMPRESSION : 0)) {
        qWarning("cannot add %s to the OFD package (%d)", qUtf8Printable(name), entry.getZipError());
        return fail();
    }
    const bool written = entry.write(data) == data.size();
    entry.close();
    if (!written || entry.getZipError() != UNZ_OK) {
        qWarning("cannot write %s into the OFD package (%d)", qUtf8Printable(name), entry.getZipError());
        return fail();
    }
    return true;
}

bool PackageWriter::addPage(const QByteArray& data, const QString& suffix, const QSize& pixelSize,
                            const QSizeF& imageMm)
{
    if (state != State::Open) {
        return false;
    }
    if (data.isEmpty() || pixelSize.isEmpty() || !imageMm.isValid() || imageMm.isEmpty()) {
        qWarning("OFD document %s: a page image is empty", qUtf8Printable(path));
        return fail();
    }
    // Unit identifiers in the order the parts are written: the image, then its page, layer and object.
    const int mediaId = lastUnitId + 1;
    const int pageId = lastUnitId + 2;
    const int layerId = lastUnitId + 3;
    const int objectId = lastUnitId + 4;
    const int index = pages.size();

    const QString mediaFile = QStringLiteral("Image_%1.%2").arg(index).arg(suffix);
    if (!addEntry(inDocFolder(names::kResFolder + QLatin1Char('/') + mediaFile), data, false)) {
        return false;
    }
    const QSizeF pageMm(imageMm.width() + 2 * marginX, imageMm.height() + 2 * marginY);
    const QString pageLoc = QStringLiteral("Pages/Page_%1/Content.xml").arg(index);
    const QByteArray content = XmlBuilder::pageContent(pageMm, QRectF(QPointF(marginX, marginY), imageMm),
                                                       layerId, objectId, mediaId);
    if (!addEntry(inDocFolder(pageLoc), content, true)) {
        return false;
    }
    if (index == 0) {
        firstPage = pageMm;
    }
    media.append({mediaId, mediaFile});
    pages.append({pageId, pageLoc});
    lastUnitId = objectId;
    return true;
}

bool PackageWriter::finish()
{
    if (state != State::Open) {
        return false;
    }
    if (pages.isEmpty()) {
        qWarning("OFD document %s: no pages to write", qUtf8Printable(path));
        return fail();
    }
    if (!addEntry(inDocFolder(names::kDocument),
                  XmlBuilder::document(firstPage, lastUnitId, names::kDocumentRes, pages), true) ||
        !addEntry(inDocFolder(names::kDocumentRes), XmlBuilder::documentRes(names::kResFolder, media),
                  true)) {
        return false;
    }
    zip->close();
    const bool closed = zip->getZipError() == UNZ_OK;
    zip.reset();
    // Only a complete package is renamed into place.
    // Qt 5's commit() misses a failure of the last buffered write (a full disk
    // leaves an empty file in place): the flush is checked first.
    if (!closed || !file.flush() || !file.commit()) {
        qWarning("writing the OFD document %s failed", qUtf8Printable(path));
        return fail();
    }
    state = State::Finished;
    return true;
}

void PackageWriter::discard()
{
    if (zip) {
        zip->close();
        zip.reset();
    }
    if (file.isOpen()) {
        // Committing after cancelWriting removes the temporary file at once and leaves path as it was.
        file.cancelWriting();
        file.commit();
    }
    state = State::Discarded;
}

bool PackageWriter::fail()
{
    discard();
    return false;
}

} // namespace ofd
