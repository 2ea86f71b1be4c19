#pragma once

#include "imvarahelper/picturereader.h"

#include <QByteArray>
#include <QImage>

// The thumbnail of one file, named by its path's bytes as the folder lists them, fitted into 200 x 200
// pixels: the first page of a PDF file (a path ending in exactly ".pdf") rendered at the size the thumbnail
// needs, or a picture read through the program's own decoders. Nothing is ever decoded at more than the
// file's own size, and a page box or picture header that claims a huge size costs no more than the thumbnail.
// One instance serves one thread.
class ThumbnailRenderer
{
public:
    static constexpr int kSide = 200;

    // A null image when the file gives no picture; hasResult is false for a PDF that does not open or
    // has no pages.
    QImage render(const QByteArray& localPath, bool* hasResult);

private:
    PictureReader reader;
};
