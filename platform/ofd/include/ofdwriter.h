#pragma once

#include "ofdglobal.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

namespace ofd {

class PackageWriter;

// Writes an OFD document of one page per image.
//
// Each page is as large as its image at the image's own density plus
// marginX millimetres left and right and marginY millimetres above and below. The package is
// written under a temporary name beside path and renamed into place only when it is complete, so
// path never holds a half-written file and an earlier file there stays as it was until then.
//
// A document can be written in one call (createFromImages) or page by page: open(), one addPage()
// or addJpegPage() per page, then finish(). Every page goes into the package as it is added, so a
// writer holds no more than the page in hand however long the document grows. A step that fails
// discards the whole document (every later step fails too); so do cancel() and destroying a writer
// that was not finished.
class OFDCPP_EXPORT Writer
{
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Returns false, writing nothing, for an empty list, a null image or a failed write.
    bool createFromImages(const QString& path, const QVector<QImage>& images, float marginX, float marginY);

    // Starts a document for path; a document still open in this writer is discarded first.
    bool open(const QString& path, float marginX, float marginY);
    // Encodes image as a page: PNG for line art, drawings and pictures with transparency, JPEG for
    // photographs. A null image fails. The page takes the image's density as it is: an image read from a
    // file that states none should be given the caller's default density first, because Qt gives it
    // the screen's.
    bool addPage(const QImage& image);
    // Puts the bytes of a JPEG file into the package unchanged, so the page loses nothing and costs
    // no decoding; its size comes from the JPEG's own density. Data that canEmbedJpeg() refuses is
    // not added and leaves the document as it was (add it through addPage instead); a failed write
    // discards the document.
    bool addJpegPage(const QByteArray& jpeg);
    // Completes the package and moves it to its path. A document without pages is not written.
    bool finish();
    // Discards the document; the path stays as it was.
    void cancel();

    bool isOpen() const;
    int pageCount() const;

    // Whether data is a complete JPEG that OFD readers take as it is: baseline or progressive, 8 bits
    // a sample, grey or colour. Its size in pixels goes to pixelSize when given.
    static bool canEmbedJpeg(const QByteArray& data, QSize* pixelSize = nullptr);

private:
    std::unique_ptr<PackageWriter> package;
};

} // namespace ofd
