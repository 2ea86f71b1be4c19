#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ofd {

// An image resource as it goes into the package.
struct EncodedImage
{
    QByteArray data;
    QString suffix;
};

// Chooses the file format of a page image: PNG, losslessly, for images with an alpha channel or with so
// few colours that they are line art, halftone or drawings; JPEG for colour and grey photographs.
class ImageEncoder
{
public:
    static bool encode(const QImage& image, EncodedImage& out);
};

} // namespace ofd
