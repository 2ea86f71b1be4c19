#pragma once

// OFD packages made to lead the reader astray: an image part that is no raster picture, one large
// image shown by many pages, page boundaries no number can scale. Made in code so each says what it
// is; the OFD tests use them, and the fuzz harness starts from them.

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QBuffer>
#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace BadPackages {

using Entries = QVector<QPair<QString, QByteArray>>;

inline QByteArray zip(const Entries& content)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip archive(&buffer);
    if (!archive.open(QuaZip::mdCreate)) {
        return QByteArray();
    }
    for (const auto& entry : content) {
        QuaZipFile file(&archive);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)) ||
            file.write(entry.second) != entry.second.size()) {
            return QByteArray();
        }
        file.close();
    }
    archive.close();
    return archive.getZipError() == UNZ_OK ? bytes : QByteArray();
}

// One document of pageCount pages, each its own content part holding one image object per boundary
// given, every object showing the one image resource, stored as mediaName.
inline QByteArray package(const QByteArray& image, const QString& mediaName, int pageCount,
                          const QStringList& boundaries)
{
    const QByteArray ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
    Entries entries;
    entries.append({"OFD.xml", "<?xml version=\"1.0\"?><ofd:OFD " + ns +
                                   " Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody>"
                                   "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>"});
    QByteArray pages;
    for (int i = 0; i < pageCount; ++i) {
        pages += "<ofd:Page ID=\"" + QByteArray::number(10 + i) + "\" BaseLoc=\"Pages/Page_" +
                 QByteArray::number(i) + "/Content.xml\"/>";
    }
    entries.append({"Doc_0/Document.xml", "<?xml version=\"1.0\"?><ofd:Document " + ns +
                                              "><ofd:CommonData><ofd:DocumentRes>DocumentRes.xml"
                                              "</ofd:DocumentRes></ofd:CommonData><ofd:Pages>" +
                                              pages + "</ofd:Pages></ofd:Document>"});
    entries.append(
        {"Doc_0/DocumentRes.xml", "<?xml version=\"1.0\"?><ofd:Res " + ns +
                                      " BaseLoc=\"Res\"><ofd:MultiMedias><ofd:MultiMedia ID=\"1\" "
                                      "Type=\"Image\"><ofd:MediaFile>" +
                                      mediaName.toUtf8() +
                                      "</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias></ofd:Res>"});
    entries.append({"Doc_0/Res/" + mediaName, image});
    QByteArray objects;
    for (int i = 0; i < boundaries.size(); ++i) {
        objects += "<ofd:ImageObject ID=\"" + QByteArray::number(2 + i) + "\" ResourceID=\"1\" Boundary=\"" +
                   boundaries.at(i).toUtf8() + "\"/>";
    }
    const QByteArray content = "<?xml version=\"1.0\"?><ofd:Page " + ns +
                               "><ofd:Content><ofd:Layer ID=\"9\">" + objects +
                               "</ofd:Layer></ofd:Content></ofd:Page>";
    for (int i = 0; i < pageCount; ++i) {
        entries.append({"Doc_0/Pages/Page_" + QString::number(i) + "/Content.xml", content});
    }
    return zip(entries);
}

// An SVG drawing stored as a JPEG part, whose only content is a link to a picture file of the
// computer that reads it.
inline QByteArray svgDisguisedAsJpeg(const QString& localPicture)
{
    const QByteArray svg = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" height=\"30\">"
                           "<image x=\"0\" y=\"0\" width=\"40\" height=\"30\" xlink:href=\"" +
                           localPicture.toHtmlEscaped().toUtf8() + "\"/></svg>";
    return package(svg, QStringLiteral("Image_0.jpg"), 1, {QStringLiteral("0 0 40 30")});
}

} // namespace BadPackages
