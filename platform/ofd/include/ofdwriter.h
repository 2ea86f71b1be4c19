#pragma once

#include "ofdglobal.h"

#include <QImage>
#include <QString>
#include <QVector>

namespace ofd {

// Writes an OFD document of one page per image.
class OFDCPP_EXPORT Writer
{
public:
    // Each page is as large as its image at the image's density (200 dpi when it states none) plus
    // marginX millimetres left and right and marginY millimetres above and below. The package is
    // written under a temporary name beside path and renamed into place, so path never holds a
    // half-written file. Returns false, writing nothing, for an empty list, a null image or a failed write.
    bool createFromImages(const QString& path, const QVector<QImage>& images, float marginX, float marginY);
};

} // namespace ofd
