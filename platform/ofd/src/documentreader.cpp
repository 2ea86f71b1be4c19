/*
 * Turns an OFD package into page images in two passes driven by readPages. The first pass walks
 * the entry, document, resource and page parts into one PagePlan per page, reading only the
 * headers of the images they name. withinBudget then weighs the plan, and renderPage decodes and
 * composes. The media hash and the byte counters are shared by every step, so each resource is
 * read and decoded once for all the pages that show it.
 */
#include "documentreader.h"

#include "ofdnames.h"
#include "packagearchive.h"
#include "packagepath.h"
#include "pagecomposer.h"
#include "pagegeometry.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtGlobal>

#include <cmath>
#include <cstring>

namespace ofd {

namespace {

// Limit passed to the archive for one XML part: 16 << 20 bytes, 16 MiB.
constexpr qint64 kMaxXmlSize = qint64(16) << 20;
// All XML parts of one package together: far beyond what thousands of pages need, and a bound on the
// parsing time of a package that repeats one large part many times.
constexpr qint64 kMaxXmlTotal = qint64(256) << 20;
// Limit passed to the archive for the file bytes of one image resource, 256 MiB; decoded pixels
// are weighed separately against kMaxDecodedBytes.
constexpr qint64 kMaxMediaSize = qint64(256) << 20;
// Largest pixel count an image header may state, 1 << 28 = 268,435,456, checked before decoding:
// 16384 x 16384 just fits, while 20000 x 20000 (400,000,000) does not.
constexpr qint64 kMaxImagePixels = qint64(1) << 28;
// Deeper nesting than any OFD part needs; refusing it keeps tree building and walking off the stack's limits.
constexpr int kMaxXmlDepth = 256;

// Matches elements by local name whatever their prefix; when localName is empty it takes the text
// after the last colon of the tag name, so "ofd:Page" and "Page" both give "Page".
QString nameOf(const QDomElement& element)
{
    return element.localName().isEmpty() ? element.tagName().section(QLatin1Char(':'), -1)
                                         : element.localName();
}

// Looks only at direct children, in document order; a null parent has none, so a missing element
// yields an empty list.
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
    // A matching element is collected without looking inside it, so an ImageObject nested in
    // another is not collected; the recursion depth is bounded by the check in loadXml.
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (nameOf(e) == name) {
            found.append(e);
        } else {
            collectDescendants(e, name, found);
        }
    }
}

// Counts open elements and fails as soon as level 257 opens; malformed XML ends the loop early
// because atEnd() turns true on an error, and setContent then reports it.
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

// Surrounding whitespace is ignored; a fraction, text or a value above 4294967295 fails and leaves
// id 0.
bool parseId(const QString& text, quint32& id)
{
    bool ok = false;
    id = text.trimmed().toUInt(&ok);
    return ok;
}

// The raster formats an OFD document may carry, told by content alone: a part's name and Qt's own
// guesses do not count, so that no other decoder (one that follows links to local files, say) ever
// sees a part. Empty for anything else.
QByteArray rasterFormatOf(const QByteArray& bytes)
{
    // The length is passed rather than measured, since the PNG and TIFF signatures hold zero bytes
    // that would end a C string.
    auto startsWith = [&](const char* magic, int length) {
        return bytes.size() >= length && std::memcmp(bytes.constData(), magic, size_t(length)) == 0;
    };
    if (startsWith("\xFF\xD8\xFF", 3)) {
        return QByteArrayLiteral("jpeg");
    }
    if (startsWith("\x89PNG\r\n\x1A\n", 8)) {
        return QByteArrayLiteral("png");
    }
    if (startsWith("BM", 2)) {
        return QByteArrayLiteral("bmp");
    }
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4)) {
        return QByteArrayLiteral("tiff");
    }
    return QByteArray();
}

// A reader of exactly that format, never one that Qt picks by content.
void restrictTo(QImageReader& reader, const QByteArray& format)
{
    // With both off the reader keeps to the named format even when the content disagrees, so
    // damaged data fails instead of reaching another decoder.
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    reader.setFormat(format);
}

// Estimates decoded memory from a header, rounding each line up to whole 32-bit words; an unknown
// format counts as 32 bits. A 1000 x 1000 picture at 24 bits takes (24000 + 31) / 32 = 750 words,
// 3000 bytes a line, 3,000,000 in all.
qint64 imageBytes(const QSize& size, QImage::Format format)
{
    const int bits =
        format == QImage::Format_Invalid ? 32 : qMax(1, int(QImage::toPixelFormat(format).bitsPerPixel()));
    const qint64 lineBytes = ((qint64(size.width()) * bits + 31) / 32) * 4;
    return lineBytes * size.height();
}

} // namespace

// Holds the archive by reference, so it must outlive the reader; the counters are never reset, so
// a second readPages starts from the totals of the first.
DocumentReader::DocumentReader(PackageArchive& archive) : archive(archive) {}

bool DocumentReader::loadXml(const QString& part, const QString& rootName, QDomDocument& document)
{
    QByteArray bytes;
    if (!archive.read(part, kMaxXmlSize, bytes)) {
        return false;
    }
    // Every load counts, including a part loaded again for another page, so many pages pointing at
    // one large part reach kMaxXmlTotal.
    xmlBytes += bytes.size();
    if (xmlBytes > kMaxXmlTotal) {
        qWarning("the XML parts of the OFD package are too large together");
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
    // A part of the wrong kind, say a Page part named where a Document is expected, fails here
    // even when it is valid XML.
    if (nameOf(document.documentElement()) != rootName) {
        qWarning("part %s of the OFD package is not a %s part", qUtf8Printable(part),
                 qUtf8Printable(rootName));
        return false;
    }
    return true;
}

// Pages of every DocBody follow one another in order; nothing reaches pages until all of them
// render, so a failure leaves pages as it was.
bool DocumentReader::readPages(QVector<QImage>& pages)
{
    QDomDocument ofd;
    if (!loadXml(names::kEntry, QStringLiteral("OFD"), ofd)) {
        return false;
    }
    QVector<PagePlan> plan;
    const QVector<QDomElement> bodies = childrenNamed(ofd.documentElement(), QStringLiteral("DocBody"));
    for (const QDomElement& body : bodies) {
        QString documentPart;
        if (!PackagePath::resolve(QString(), childNamed(body, QStringLiteral("DocRoot")).text(),
                                  documentPart)) {
            qWarning("the OFD package names no valid document root");
            return false;
        }
        if (!readDocument(documentPart, plan)) {
            return false;
        }
    }
    // Reached only when the entry part holds no DocBody, since readDocument fails on a document
    // without pages.
    if (plan.isEmpty()) {
        qWarning("the OFD package holds no pages");
        return false;
    }
    if (!withinBudget(plan)) {
        return false;
    }
    QVector<QImage> read;
    read.reserve(plan.size());
    for (PagePlan& page : plan) {
        QImage image;
        if (!renderPage(page, image)) {
            return false;
        }
        read.append(image);
    }
    pages += read;
    return true;
}

bool DocumentReader::readDocument(const QString& part, QVector<PagePlan>& plan)
{
    QDomDocument document;
    if (!loadXml(part, QStringLiteral("Document"), document)) {
        return false;
    }
    const QString folder = PackagePath::folderOf(part);
    const QDomElement root = document.documentElement();
    MediaMap documentMedia;
    const QDomElement common = childNamed(root, QStringLiteral("CommonData"));
    // Only PublicRes and DocumentRes entries are read, in order, into one map for the whole
    // document; an ID in a later part replaces the same ID from an earlier one.
    for (QDomElement e = common.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (nameOf(e) != QLatin1String("PublicRes") && nameOf(e) != QLatin1String("DocumentRes")) {
            continue;
        }
        QString resPart;
        if (!PackagePath::resolve(folder, e.text(), resPart) || !readResources(resPart, documentMedia)) {
            return false;
        }
    }
    const QVector<QDomElement> pageRefs =
        childrenNamed(childNamed(root, QStringLiteral("Pages")), QStringLiteral("Page"));
    if (pageRefs.isEmpty()) {
        qWarning("document %s of the OFD package has no pages", qUtf8Printable(part));
        return false;
    }
    // Pages that name the same content part are the same page; it is read once.
    QHash<QString, PagePlan> readParts;
    for (const QDomElement& pageRef : pageRefs) {
        PagePlan page;
        if (!PackagePath::resolve(folder, pageRef.attribute(QStringLiteral("BaseLoc")), page.part)) {
            return false;
        }
        // A second reference to one content part appends the same plan again without reading the
        // part, so its XML is parsed and counted once.
        const auto known = readParts.constFind(page.part);
        if (known != readParts.constEnd()) {
            plan.append(known.value());
            continue;
        }
        if (!readPage(page.part, documentMedia, page)) {
            return false;
        }
        readParts.insert(page.part, page);
        plan.append(page);
    }
    return true;
}

bool DocumentReader::readResources(const QString& part, MediaMap& found)
{
    QDomDocument res;
    if (!loadXml(part, QStringLiteral("Res"), res)) {
        return false;
    }
    const QDomElement root = res.documentElement();
    QString base = PackagePath::folderOf(part);
    const QString baseLoc = root.attribute(QStringLiteral("BaseLoc"));
    // A blank BaseLoc keeps the part's own folder as base; otherwise BaseLoc, taken from that
    // folder, becomes the base for every MediaFile of the part.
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
            found.insert(id, file);
        }
    }
    return true;
}

bool DocumentReader::readPage(const QString& part, const MediaMap& documentMedia, PagePlan& page)
{
    QDomDocument content;
    if (!loadXml(part, QStringLiteral("Page"), content)) {
        return false;
    }
    const QDomElement root = content.documentElement();
    // A copy, so the page's own PageRes parts apply to this page only and may override document
    // IDs for it.
    MediaMap pageMedia = documentMedia;
    for (const QDomElement& pageRes : childrenNamed(root, QStringLiteral("PageRes"))) {
        QString resPart;
        if (!PackagePath::resolve(PackagePath::folderOf(part), pageRes.text(), resPart) ||
            !readResources(resPart, pageMedia)) {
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
    for (const QDomElement& object : imageObjects) {
        PlacedImage item;
        quint32 id = 0;
        QVector<double> box;
        // Boundary is x, y, width, height: "0 0 210 297" gives QRectF(0, 0, 210, 297); a zero or
        // negative width or height fails.
        if (!parseId(object.attribute(QStringLiteral("ResourceID")), id) || !pageMedia.contains(id) ||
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
            // Six numbers a b c d e f fill QTransform's m11, m12, m21, m22, dx, dy in that order.
            item.ctm = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
            item.hasCtm = true;
        }
        const QString mediaPart = pageMedia.value(id);
        // Only the header is read now, so the plan carries pixel sizes for the budget while
        // decoding waits for renderPage.
        if (!inspectImage(mediaPart)) {
            return false;
        }
        item.pixels = media.value(mediaPart).size;
        // mediaParts and objects grow together, so index i of one belongs to index i of the other,
        // which renderPage relies on.
        page.mediaParts.append(mediaPart);
        page.objects.append(item);
    }
    return true;
}

bool DocumentReader::inspectImage(const QString& part)
{
    if (media.contains(part)) {
        return true;
    }
    Media item;
    if (!archive.read(part, kMaxMediaSize, item.bytes)) {
        return false;
    }
    // Resources are counted as they are read, so that many of them cannot fill the memory before
    // the whole package is weighed.
    mediaBytes += item.bytes.size();
    if (mediaBytes > kMaxDecodedBytes) {
        qWarning("the image resources of the OFD package are too large together");
        return false;
    }
    // Decided from the leading bytes alone; a file of any other kind fails the read rather than
    // being skipped.
    item.format = rasterFormatOf(item.bytes);
    if (item.format.isEmpty()) {
        qWarning("image %s of the OFD package is no JPEG, PNG, BMP or TIFF picture", qUtf8Printable(part));
        return false;
    }
    QBuffer buffer(&item.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    restrictTo(reader, item.format);
    item.size = reader.size();
    if (!item.size.isValid() || item.size.isEmpty()) {
        qWarning("image %s of the OFD package is damaged: %s", qUtf8Printable(part),
                 qUtf8Printable(reader.errorString()));
        return false;
    }
    if (qint64(item.size.width()) * item.size.height() > kMaxImagePixels) {
        qWarning("image %s of the OFD package is too large", qUtf8Printable(part));
        return false;
    }
    // Counted a second time as decoded pixels, so each resource weighs its file bytes plus its
    // pixels: a 2480 x 3508 RGB32 scan adds 9920 bytes a line, 34,799,360 in all.
    item.decodedBytes = imageBytes(item.size, reader.imageFormat());
    mediaBytes += item.decodedBytes;
    if (mediaBytes > kMaxDecodedBytes) {
        qWarning("the image resources of the OFD package are too large together");
        return false;
    }
    media.insert(part, item);
    return true;
}

// Adds to what the resources already weigh a full RGB32 canvas for every page of several objects,
// and a decoded copy for each further density of a resource shown alone. A resource of 34,799,360
// decoded bytes shown alone at 300 and at 600 dpi adds it once more; at 300 dpi on ten pages it
// adds nothing.
bool DocumentReader::withinBudget(const QVector<PagePlan>& plan)
{
    qint64 total = mediaBytes;
    // A resource shown alone on pages of different densities needs one copy for every density but
    // the first.
    QHash<QString, QSet<QPair<int, int>>> densities;
    for (const PagePlan& page : plan) {
        // Totals only grow, so once over the limit the walk stops early.
        if (total > kMaxDecodedBytes) {
            break;
        }
        if (page.objects.size() > 1) {
            const QSize canvas = PageComposer::canvasSize(page.objects);
            total += imageBytes(canvas.isValid() ? canvas : QSize(1, 1), QImage::Format_RGB32);
            continue;
        }
        const PlacedImage& only = page.objects.first();
        QSet<QPair<int, int>>& seen = densities[page.mediaParts.first()];
        const QPair<int, int> density(PageComposer::singleDotsPerMeterX(only),
                                      PageComposer::singleDotsPerMeterY(only));
        if (!seen.contains(density)) {
            if (!seen.isEmpty()) {
                total += media.value(page.mediaParts.first()).decodedBytes;
            }
            seen.insert(density);
        }
    }
    if (total > kMaxDecodedBytes) {
        qWarning("the pages of the OFD package would take more than %lld bytes", kMaxDecodedBytes);
        return false;
    }
    return true;
}

bool DocumentReader::decodeImage(const QString& part, Media& item)
{
    if (!item.image.isNull()) {
        return true;
    }
    QBuffer buffer(&item.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    restrictTo(reader, item.format);
    item.image = reader.read();
    // The decoded size must equal the header's, since the budget was weighed from the header; a
    // mismatch fails like a damaged image.
    if (item.image.isNull() || item.image.size() != item.size) {
        qWarning("image %s of the OFD package is damaged: %s", qUtf8Printable(part),
                 qUtf8Printable(reader.errorString()));
        item.image = QImage();
        return false;
    }
    // The bytes are not needed again; the pixels are what the pages share.
    item.bytes = QByteArray();
    return true;
}

bool DocumentReader::renderPage(PagePlan& page, QImage& image)
{
    // Each object gets the resource's decoded image; QImage shares the pixels, so this adds no
    // copy.
    for (int i = 0; i < page.objects.size(); ++i) {
        Media& item = media[page.mediaParts.at(i)];
        if (!decodeImage(page.mediaParts.at(i), item)) {
            return false;
        }
        page.objects[i].image = item.image;
    }
    if (page.objects.size() == 1) {
        const PlacedImage& only = page.objects.first();
        const int x = PageComposer::singleDotsPerMeterX(only);
        const int y = PageComposer::singleDotsPerMeterY(only);
        Media& item = media[page.mediaParts.first()];
        // The first page to show a resource alone gives the shared image its density; later pages at
        // that density share it, and only a page at another density takes a copy.
        page.objects.clear();
        if (!item.densitySet) {
            PageGeometry::setDensity(item.image, x, y);
            item.densitySet = true;
        }
        image = item.image;
        PageGeometry::setDensity(image, x, y);
        return true;
    }
    image = PageComposer::compose(page.objects);
    // Clearing the objects drops this page's references to the decoded images once the page is
    // composed.
    page.objects.clear();
    if (image.isNull()) {
        qWarning("page %s of the OFD package could not be composed", qUtf8Printable(page.part));
        return false;
    }
    return true;
}

} // namespace ofd
