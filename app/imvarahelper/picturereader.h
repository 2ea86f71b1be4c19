#pragma once

#include "imvarahelper/imvarahelper.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures from files through the program's own hardened decoders, never through Qt's image plugins:
// JPEG files through the JPEG codec, the first page of a TIFF file through TiffPageReader, everything
// else (PNG, BMP) through the image library; the format is told from the content. A JPEG or TIFF file
// is shown the way it states (PageOrientation). A file is named by its path's bytes, as the folder lists
// them. Each refuses a header that claims more than 2^28 pixels, or data that cannot cover what the header
// claims, before it allocates the picture. One instance serves one thread.
class PictureReader
{
public:
    // The whole picture: 8-bit grey or RGB, transparency put on white, the file's density when the
    // decoder reports one, else the program's default one (PageDensity). Null when the file is missing,
    // damaged, of another format, or the image library is not there for a format that needs it.
    QImage read(const QByteArray& localPath);
    // The picture scaled to fit a box of side x side pixels (fittingSize), averaged down without a
    // full-size copy. JPEG files are decoded at the smallest scale of n/8 that is not narrower than the
    // box, so a large photo costs a sixty-fourth of its pixels.
    QImage readFitting(const QByteArray& localPath, int side);

    // The size that fits a picture of the given size into side x side: with r = width / height, r above
    // 1 gives side x trunc(side / r), otherwise trunc(side x r) x side; an unknown size gives the box.
    static QSize fittingSize(const QSize& pictureSize, int side);

private:
    // The whole picture when side is 0, else the one fitting side x side.
    QImage decode(const QByteArray& localPath, int side);
    // path opens the file (LocalFile::path), localPath names it in messages.
    QImage decodeJpeg(const QByteArray& path, const QByteArray& localPath, int side);
    QImage decodeTiff(const QByteArray& path, const QByteArray& localPath, int side);
    QImage decodeWithImageLibrary(const QByteArray& path, const QByteArray& localPath, int side);
    // Loads the image library at the first picture that needs it: a reader made at start (the
    // thumbnail thread's) must not load the library and its own (OpenCV's) beside the window's start,
    // nor at all while the folder holds only JPEG and PDF files.
    bool ensureImageLibrary();

    ImvaraHelper imageLibrary;
    bool imageLibraryTried = false;
    bool imageLibraryLoaded = false;
};
