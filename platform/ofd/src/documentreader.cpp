#include "documentreader.h"

#include "ofdnames.h"
#include "packagearchive.h"
#include "packagepath.h"
#include "pagecomposer.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtGlobal>

#include <cmath>

namespace ofd {

namespace {

constexpr qint64 kMaxXmlSize = qint64(16) << 20;
constexpr qint64 kMaxMediaSize = qint64(256) << 20;
constexpr qint64 kMaxImagePixels = qint64(1) << 28;
// Deeper nesting than any OFD part needs; refusing it keeps tree building and walking off the stack's limits.
constexpr int kMaxXmlDepth = 256;

QString nameOf(const QDomElement& element)
{
    return element.localName().isEmpty() ? element.tagName().section(QLatin1Char(':'), -1)
                                         : element.localName();
}

QVector<QDomElement> childrenNamed(const QDomElement& parent, const QString& name)
{
    QVector<QDomElement> found;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (nameOf(e) == name) {
            found.append(e);
        }
    }
    return found;
}

QDomElement childNamed(const QDomElement& parent, const QString& name)
{
    const QVector<QDomElement> found = childrenNamed(parent, name);
    return found.isEmpty() ? QDomElement() : found.first();
}

// Image objects may sit in layers and in nested page blocks; document order is drawing order.
void collectDescendants(const QDomElement& parent, const QString& name, QVector<QDomElement>& found)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (nameOf(e) == name) {
            found.append(e);
        } else {
            collectDescendants(e, name, found);
        }
    }
}

bool withinDepth(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxXmlDepth) {
            return false;
        }
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return true;
}

bool parseNumbers(const QString& text, int count, QVector<double>& numbers)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.size() != count) {
        return false;
    }
    numbers.clear();
    for (const QString& part : parts) {
        bool ok = false;
        const double value = part.toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            return false;
        }
        numbers.append(value);
    }
    return true;
}

bool parseId(const QString& text, quint32& id)
{
    bool ok = false;
    id = text.trimmed().toUInt(&ok);
    return ok;
}

} // namespace

DocumentReader::DocumentReader(PackageArchive& archive) : archive(archive) {}

bool DocumentReader::loadXml(const QString& part, const QString& rootName, QDomDocument& document)
{
    QByteArray bytes;
    if (!archive.read(part, kMaxXmlSize, bytes)) {
        return false;
    }
    if (!withinDepth(bytes)) {
        qWarning("part %s of the OFD package is nested too deeply", qUtf8Printable(part));
        return false;
    }
    // The stream reader refuses runaway entity expansion; the DOM is built from it.
    QXmlStreamReader reader(bytes);
    QString error;
    int line = 0;
    if (!document.setContent(&reader, true, &error, &line)) {
        qWarning("part %s of the OFD package is not XML: %s (line %d)", qUtf8Printable(part),
                 qUtf8Printable(error), line);
        return false;
    }
    if (nameOf(document.documentElement()) != rootName) {
        qWarning("part %s of the OFD package is not a %s part", qUtf8Printable(part),
                 qUtf8Printable(rootName));
        return false;
    }
    return true;
}

bool DocumentReader::readPages(QVector<QImage>& pages)
{
    QDomDocument ofd;
    if (!loadXml(names::kEntry, QStringLiteral("OFD"), ofd)) {
        return false;
    }
    const QVector<QDomElement> bodies = childrenNamed(ofd.documentElement(), QStringLiteral("DocBody"));
    for (const QDomElement& body : bodies) {
        QString documentPart;
        if (!PackagePath::resolve(QString(), childNamed(body, QStringLiteral("DocRoot")).text(),
                                  documentPart)) {
            qWarning("the OFD package names no valid document root");
            return false;
        }
        if (!readDocument(documentPart, pages)) {
            return false;
        }
    }
    if (pages.isEmpty()) {
        qWarning("the OFD package holds no pages");
        return false;
    }
    return true;
}

bool DocumentReader::readDocument(const QString& part, QVector<QImage>& pages)
{
    QDomDocument document;
    if (!loadXml(part, QStringLiteral("Document"), document)) {
        return false;
    }
    const QString folder = PackagePath::folderOf(part);
    const QDomElement root = document.documentElement();
    MediaMap media;
    const QDomElement common = childNamed(root, QStringLiteral("CommonData"));
    for (QDomElement e = common.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (nameOf(e) != QLatin1String("PublicRes") && nameOf(e) != QLatin1String("DocumentRes")) {
            continue;
        }
        QString resPart;
        if (!PackagePath::resolve(folder, e.text(), resPart) || !readResources(resPart, media)) {
            return false;
        }
    }
    const QVector<QDomElement> pageRefs =
        childrenNamed(childNamed(root, QStringLiteral("Pages")), QStringLiteral("Page"));
    if (pageRefs.isEmpty()) {
        qWarning("document %s of the OFD package has no pages", qUtf8Printable(part));
        return false;
    }
    for (const QDomElement& pageRef : pageRefs) {
        QString pagePart;
        QImage page;
        if (!PackagePath::resolve(folder, pageRef.attribute(QStringLiteral("BaseLoc")), pagePart) ||
            !readPage(pagePart, media, page)) {
            return false;
        }
        pages.append(page);
    }
    return true;
}

bool DocumentReader::readResources(const QString& part, MediaMap& media)
{
    QDomDocument res;
    if (!loadXml(part, QStringLiteral("Res"), res)) {
        return false;
    }
    const QDomElement root = res.documentElement();
    QString base = PackagePath::folderOf(part);
    const QString baseLoc = root.attribute(QStringLiteral("BaseLoc"));
    if (!baseLoc.trimmed().isEmpty() && !PackagePath::resolve(base, baseLoc, base)) {
        qWarning("resource folder %s of the OFD package leaves the package", qUtf8Printable(baseLoc));
        return false;
    }
    for (const QDomElement& group : childrenNamed(root, QStringLiteral("MultiMedias"))) {
        for (const QDomElement& item : childrenNamed(group, QStringLiteral("MultiMedia"))) {
            if (item.attribute(QStringLiteral("Type")).compare(QLatin1String("Image"), Qt::CaseInsensitive) !=
                0) {
                continue;
            }
            quint32 id = 0;
            QString file;
            if (!parseId(item.attribute(QStringLiteral("ID")), id) ||
                !PackagePath::resolve(base, childNamed(item, QStringLiteral("MediaFile")).text(), file)) {
                qWarning("an image resource of %s is invalid or leaves the package", qUtf8Printable(part));
                return false;
            }
            media.insert(id, file);
        }
    }
    return true;
}

bool DocumentReader::readPage(const QString& part, const MediaMap& documentMedia, QImage& page)
{
    QDomDocument content;
    if (!loadXml(part, QStringLiteral("Page"), content)) {
        return false;
    }
    const QDomElement root = content.documentElement();
    MediaMap media = documentMedia;
    for (const QDomElement& pageRes : childrenNamed(root, QStringLiteral("PageRes"))) {
        QString resPart;
        if (!PackagePath::resolve(PackagePath::folderOf(part), pageRes.text(), resPart) ||
            !readResources(resPart, media)) {
            return false;
        }
    }
    QVector<QDomElement> imageObjects;
    collectDescendants(childNamed(root, QStringLiteral("Content")), QStringLiteral("ImageObject"),
                       imageObjects);
    if (imageObjects.isEmpty()) {
        qWarning("page %s of the OFD package holds no image", qUtf8Printable(part));
        return false;
    }
    QVector<PlacedImage> placed;
    for (const QDomElement& object : imageObjects) {
        PlacedImage item;
        quint32 id = 0;
        QVector<double> box;
        if (!parseId(object.attribute(QStringLiteral("ResourceID")), id) || !media.contains(id) ||
            !parseNumbers(object.attribute(QStringLiteral("Boundary")), 4, box) || box[2] <= 0 ||
            box[3] <= 0) {
            qWarning("an image object of page %s has no valid resource or boundary", qUtf8Printable(part));
            return false;
        }
        item.boundary = QRectF(box[0], box[1], box[2], box[3]);
        const QString ctm = object.attribute(QStringLiteral("CTM"));
        if (!ctm.trimmed().isEmpty()) {
            QVector<double> m;
            if (!parseNumbers(ctm, 6, m)) {
                qWarning("an image object of page %s has a damaged matrix", qUtf8Printable(part));
                return false;
            }
            item.ctm = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
            item.hasCtm = true;
        }
        if (!loadImage(media.value(id), item.image)) {
            return false;
        }
        placed.append(item);
    }
    page = PageComposer::compose(placed);
    if (page.isNull()) {
        qWarning("page %s of the OFD package could not be composed", qUtf8Printable(part));
        return false;
    }
    return true;
}

bool DocumentReader::loadImage(const QString& part, QImage& image)
{
    QByteArray bytes;
    if (!archive.read(part, kMaxMediaSize, bytes)) {
        return false;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxImagePixels) {
        qWarning("image %s of the OFD package is too large", qUtf8Printable(part));
        return false;
    }
    image = reader.read();
    if (image.isNull()) {
        qWarning("image %s of the OFD package is damaged: %s", qUtf8Printable(part),
                 qUtf8Printable(reader.errorString()));
        return false;
    }
    return true;
}

} // namespace ofd
