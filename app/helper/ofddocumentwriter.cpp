/*
 * Wraps a writer object that the OFD module makes and deletes. Each method resolves its module
 * entry once into a static and gets the writer through writer(), which makes it on first need.
 * Arguments go across as pointers. The destructor hands the writer back to the module's delete
 * entry, so an unfinished document goes with it.
 */
#include "helper/ofddocumentwriter.h"

#include "helper/ofdmodule.h"

OfdDocumentWriter::OfdDocumentWriter() = default;

OfdDocumentWriter::~OfdDocumentWriter()
{
    // No release is needed when no call ever made a writer.
    if (m_writer) {
        static const auto deleteWriter = OfdModule::entry<void (*)(ofd::Writer*)>("paginorOfdDeleteWriter");
        if (deleteWriter) {
            deleteWriter(m_writer);
        }
    }
}

ofd::Writer* OfdDocumentWriter::writer()
{
    if (!m_writer) {
        static const auto newWriter = OfdModule::entry<ofd::Writer* (*)()>("paginorOfdNewWriter");
        // A null writer leaves m_writer null, so the next call tries again.
        m_writer = newWriter ? newWriter() : nullptr;
    }
    return m_writer;
}

bool OfdDocumentWriter::createFromImages(const QString& path, const QVector<QImage>& images, float marginX,
                                         float marginY)
{
    using Create = bool (*)(ofd::Writer*, const QString*, const QVector<QImage>*, float, float);
    static const auto create = OfdModule::entry<Create>("paginorOfdCreateFromImages");
    // The entry is checked before writer(), so a missing entry never makes a writer. m_writer is
    // read only after writer() returned non-null.
    return create && writer() && create(m_writer, &path, &images, marginX, marginY);
}

bool OfdDocumentWriter::open(const QString& path, float marginX, float marginY)
{
    static const auto openDocument =
        OfdModule::entry<bool (*)(ofd::Writer*, const QString*, float, float)>("paginorOfdOpen");
    return openDocument && writer() && openDocument(m_writer, &path, marginX, marginY);
}

bool OfdDocumentWriter::addPage(const QImage& image)
{
    static const auto add = OfdModule::entry<bool (*)(ofd::Writer*, const QImage*)>("paginorOfdAddPage");
    return add && writer() && add(m_writer, &image);
}

bool OfdDocumentWriter::addJpegPage(const QByteArray& jpeg)
{
    static const auto add =
        OfdModule::entry<bool (*)(ofd::Writer*, const QByteArray*)>("paginorOfdAddJpegPage");
    return add && writer() && add(m_writer, &jpeg);
}

bool OfdDocumentWriter::finish()
{
    static const auto finishDocument = OfdModule::entry<bool (*)(ofd::Writer*)>("paginorOfdFinish");
    return finishDocument && writer() && finishDocument(m_writer);
}

bool OfdDocumentWriter::canEmbedJpeg(const QByteArray& data, QSize* pixelSize)
{
    // Static: needs only the module's entry, no writer. pixelSize is passed through as given and
    // may be null.
    static const auto canEmbed =
        OfdModule::entry<bool (*)(const QByteArray*, QSize*)>("paginorOfdCanEmbedJpeg");
    return canEmbed && canEmbed(&data, pixelSize);
}
