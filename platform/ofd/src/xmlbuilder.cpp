/*
 * Builds the XML parts of an OFD package with QXmlStreamWriter. Part opens a document in the OFD
 * namespace with its root element, and its calls nest elements in the order they are made.
 * ofdEntry, document, documentRes and pageContent each produce one part, writing numbers through
 * number() and box().
 */
#include "xmlbuilder.h"

#include "ofdnames.h"

#include <QXmlStreamWriter>

namespace ofd {

namespace {

// QXmlStreamWriter escapes every text and attribute value it is given.
class Part
{
public:
    // writer is handed bytes in the initializer list, which relies on bytes being declared before
    // writer.
    explicit Part(const QString& rootName) : writer(&bytes)
    {
        writer.setAutoFormatting(true);
        writer.writeStartDocument();
        writer.writeNamespace(names::kNamespace, names::kPrefix);
        writer.writeStartElement(names::kNamespace, rootName);
    }

    // Every start() needs its end() before the next sibling, because a new element nests inside
    // whatever is still open.
    void start(const QString& name) { writer.writeStartElement(names::kNamespace, name); }
    void end() { writer.writeEndElement(); }
    void text(const QString& name, const QString& value)
    {
        writer.writeTextElement(names::kNamespace, name, value);
    }
    // An attribute belongs to the element most recently started, so it must come before any child
    // or text of that element.
    void attribute(const QString& name, const QString& value) { writer.writeAttribute(name, value); }

    QByteArray finish()
    {
        // writeEndDocument closes every element still open, which is why no builder ends its root
        // element itself.
        writer.writeEndDocument();
        return bytes;
    }

private:
    QByteArray bytes;
    QXmlStreamWriter writer;
};

// Four numbers separated by spaces: box(0, 0, 210, 297.5) gives "0 0 210 297.5".
QString box(double x, double y, double width, double height)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(XmlBuilder::number(x), XmlBuilder::number(y), XmlBuilder::number(width),
             XmlBuilder::number(height));
}

} // namespace

QString XmlBuilder::number(double value)
{
    // Three decimals, then trailing zeros and the dot are dropped: 12.500 becomes "12.5" and 7.000
    // becomes "7". A value such as -0.0004 prints "-0.000", shrinks to "-0" and is then written as
    // "0".
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QByteArray XmlBuilder::ofdEntry(const QString& docId, const QDate& creationDate, const QString& docRoot)
{
    Part part(QStringLiteral("OFD"));
    part.attribute(QStringLiteral("Version"), QStringLiteral("1.0"));
    part.attribute(QStringLiteral("DocType"), QStringLiteral("OFD"));
    part.start(QStringLiteral("DocBody"));
    part.start(QStringLiteral("DocInfo"));
    part.text(QStringLiteral("DocID"), docId);
    part.text(QStringLiteral("CreationDate"), creationDate.toString(Qt::ISODate));
    part.text(QStringLiteral("Creator"), names::kCreator);
    part.end();
    part.text(QStringLiteral("DocRoot"), docRoot);
    part.end();
    return part.finish();
}

QByteArray XmlBuilder::document(const QSizeF& pageArea, int maxUnitId, const QString& documentRes,
                                const QVector<PageRef>& pages)
{
    Part part(QStringLiteral("Document"));
    part.start(QStringLiteral("CommonData"));
    part.text(QStringLiteral("MaxUnitID"), QString::number(maxUnitId));
    part.start(QStringLiteral("PageArea"));
    // Only the first page's size is written here; each page also writes its own Area in
    // pageContent.
    part.text(QStringLiteral("PhysicalBox"), box(0, 0, pageArea.width(), pageArea.height()));
    part.end();
    part.text(QStringLiteral("DocumentRes"), documentRes);
    part.end();
    part.start(QStringLiteral("Pages"));
    for (const PageRef& page : pages) {
        part.start(QStringLiteral("Page"));
        part.attribute(QStringLiteral("ID"), QString::number(page.id));
        // BaseLoc is relative to the folder that holds Document.xml, for example
        // "Pages/Page_0/Content.xml".
        part.attribute(QStringLiteral("BaseLoc"), page.baseLoc);
        part.end();
    }
    part.end();
    return part.finish();
}

QByteArray XmlBuilder::documentRes(const QString& baseLoc, const QVector<MediaRef>& media)
{
    Part part(QStringLiteral("Res"));
    // PackageWriter stores each media file in this folder, so "Image_0.jpg" under "Res" is the
    // part Doc_0/Res/Image_0.jpg.
    part.attribute(QStringLiteral("BaseLoc"), baseLoc);
    part.start(QStringLiteral("MultiMedias"));
    for (const MediaRef& item : media) {
        part.start(QStringLiteral("MultiMedia"));
        part.attribute(QStringLiteral("ID"), QString::number(item.id));
        part.attribute(QStringLiteral("Type"), QStringLiteral("Image"));
        part.text(QStringLiteral("MediaFile"), item.file);
        part.end();
    }
    part.end();
    return part.finish();
}

QByteArray XmlBuilder::pageContent(const QSizeF& pageSize, const QRectF& imageBox, int layerId, int objectId,
                                   int resourceId)
{
    Part part(QStringLiteral("Page"));
    part.start(QStringLiteral("Area"));
    part.text(QStringLiteral("PhysicalBox"), box(0, 0, pageSize.width(), pageSize.height()));
    part.end();
    part.start(QStringLiteral("Content"));
    part.start(QStringLiteral("Layer"));
    part.attribute(QStringLiteral("ID"), QString::number(layerId));
    part.start(QStringLiteral("ImageObject"));
    part.attribute(QStringLiteral("ID"), QString::number(objectId));
    // ResourceID matches the ID of a MultiMedia entry in DocumentRes.xml.
    part.attribute(QStringLiteral("ResourceID"), QString::number(resourceId));
    part.attribute(QStringLiteral("Boundary"),
                   box(imageBox.x(), imageBox.y(), imageBox.width(), imageBox.height()));
    // The image's unit square stretched over the boundary.
    part.attribute(QStringLiteral("CTM"),
                   QStringLiteral("%1 0 0 %2 0 0").arg(number(imageBox.width()), number(imageBox.height())));
    part.end();
    part.end();
    part.end();
    return part.finish();
}

} // namespace ofd
