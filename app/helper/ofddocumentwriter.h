#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

namespace ofd {
class Writer;
}

// The OFD library's document writer (ofd::Writer) as the program calls it,
// through the OFD module loaded at the first document (helper/ofdmodule.h).
// The same calls, answers and files as that writer's; without the module
// every call fails and nothing is written. A document not finished is
// discarded with its writer.
class OfdDocumentWriter
{
public:
    OfdDocumentWriter();
    ~OfdDocumentWriter();
    OfdDocumentWriter(const OfdDocumentWriter&) = delete;
    OfdDocumentWriter& operator=(const OfdDocumentWriter&) = delete;

    bool createFromImages(const QString& path, const QVector<QImage>& images, float marginX, float marginY);
    bool open(const QString& path, float marginX, float marginY);
    bool addPage(const QImage& image);
    bool addJpegPage(const QByteArray& jpeg);
    bool finish();

    static bool canEmbedJpeg(const QByteArray& data, QSize* pixelSize = nullptr);

private:
    // The library's writer, made with the first call that needs one.
    ofd::Writer* writer();

    ofd::Writer* m_writer = nullptr;
};
