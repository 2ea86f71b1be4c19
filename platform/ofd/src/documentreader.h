#pragma once

#include <QDomDocument>
#include <QHash>
#include <QImage>
#include <QString>
#include <QVector>

namespace ofd {

class PackageArchive;

// Follows an OFD package from OFD.xml through every document's Document.xml and resources to its
// pages, and gives each page as one image. Any damaged or missing part fails the whole read.
class DocumentReader
{
public:
    explicit DocumentReader(PackageArchive& archive);

    bool readPages(QVector<QImage>& pages);

private:
    // Image resources of one scope: their ID to the part that holds the image.
    using MediaMap = QHash<quint32, QString>;

    bool loadXml(const QString& part, const QString& rootName, QDomDocument& document);
    bool readDocument(const QString& part, QVector<QImage>& pages);
    bool readResources(const QString& part, MediaMap& media);
    bool readPage(const QString& part, const MediaMap& documentMedia, QImage& page);
    bool loadImage(const QString& part, QImage& image);

    PackageArchive& archive;
};

} // namespace ofd
