#pragma once

#include "pagecomposer.h"

#include <QByteArray>
#include <QDomDocument>
#include <QHash>
#include <QImage>
#include <QString>
#include <QVector>

namespace ofd {

class PackageArchive;

// Follows an OFD package from OFD.xml through every document's Document.xml and resources to its
// pages, and gives each page as one image. Any damaged or missing part fails the whole read.
//
// The read runs in two passes. The first reads the XML parts and only the headers of the image
// resources, and adds up what the second would hold: every image resource's bytes and decoded pixels
// (each resource is decoded once and shared by every page that shows it), every canvas of a page of
// several objects and every copy that a differing density forces. A package whose total exceeds
// kMaxDecodedBytes is refused before any pixel is decoded. The second pass decodes and composes.
class DocumentReader
{
public:
    // 2 GiB: about fifteen A4 colour pages at 600 dpi, or sixty at 300 dpi, as the pages come out of
    // readPages (four bytes a colour pixel).
    static constexpr qint64 kMaxDecodedBytes = qint64(1) << 31;

    explicit DocumentReader(PackageArchive& archive);

    bool readPages(QVector<QImage>& pages);

private:
    // Image resources of one scope: their ID to the part that holds the image.
    using MediaMap = QHash<quint32, QString>;

    // One image resource: its bytes until they are decoded, what its header says, and the decoded
    // image with the density that the first page showing it alone gave it.
    struct Media
    {
        QByteArray bytes;
        QByteArray format;
        QSize size;
        qint64 decodedBytes = 0;
        QImage image;
        bool densitySet = false;
    };

    struct PagePlan
    {
        QString part;
        QVector<QString> mediaParts;
        QVector<PlacedImage> objects;
    };

    bool loadXml(const QString& part, const QString& rootName, QDomDocument& document);
    bool readDocument(const QString& part, QVector<PagePlan>& plan);
    bool readResources(const QString& part, MediaMap& found);
    bool readPage(const QString& part, const MediaMap& documentMedia, PagePlan& page);
    bool inspectImage(const QString& part);
    bool withinBudget(const QVector<PagePlan>& plan);
    bool decodeImage(const QString& part, Media& item);
    bool renderPage(PagePlan& page, QImage& image);

    PackageArchive& archive;
    QHash<QString, Media> media;
    // What the resources read so far hold, as bytes and as decoded pixels.
    qint64 mediaBytes = 0;
    qint64 xmlBytes = 0;
};

} // namespace ofd
