// The OFD library's entry points for the program, which loads this library
// with the first OFD document it writes or reads: the OFD library and what it
// pulls in (QuaZip, Qt XML) stay out of the program's start. Plain functions
// over the library's own classes; a writer is the program's to delete.
#include <ofdreader.h>
#include <ofdwriter.h>

extern "C" Q_DECL_EXPORT ofd::Writer* paginorOfdNewWriter()
{
    return new ofd::Writer;
}

extern "C" Q_DECL_EXPORT void paginorOfdDeleteWriter(ofd::Writer* writer)
{
    delete writer;
}

extern "C" Q_DECL_EXPORT bool paginorOfdOpen(ofd::Writer* writer, const QString* path, float marginX,
                                             float marginY)
{
    return writer->open(*path, marginX, marginY);
}

extern "C" Q_DECL_EXPORT bool paginorOfdAddPage(ofd::Writer* writer, const QImage* image)
{
    return writer->addPage(*image);
}

extern "C" Q_DECL_EXPORT bool paginorOfdAddJpegPage(ofd::Writer* writer, const QByteArray* jpeg)
{
    return writer->addJpegPage(*jpeg);
}

extern "C" Q_DECL_EXPORT bool paginorOfdFinish(ofd::Writer* writer)
{
    return writer->finish();
}

extern "C" Q_DECL_EXPORT bool paginorOfdCreateFromImages(ofd::Writer* writer, const QString* path,
                                                         const QVector<QImage>* images, float marginX,
                                                         float marginY)
{
    return writer->createFromImages(*path, *images, marginX, marginY);
}

extern "C" Q_DECL_EXPORT bool paginorOfdCanEmbedJpeg(const QByteArray* data, QSize* pixelSize)
{
    return ofd::Writer::canEmbedJpeg(*data, pixelSize);
}

extern "C" Q_DECL_EXPORT bool paginorOfdReadFile(const QString* path, QVector<QImage>* images)
{
    return ofd::Reader().readFile(*path, *images);
}
