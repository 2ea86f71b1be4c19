#pragma once

#include <QImage>
#include <QSizeF>

namespace ofd {

// The physical size of a page image.
class PageGeometry
{
public:
    // The image's size in millimetres at its density; 200 dpi when it states none.
    static QSizeF imageSizeMm(const QImage& image);
    // Qt gives an image that states no density the screen's default one; such an image counts as
    // stating none.
    static bool hasOwnDensity(const QImage& image);
};

} // namespace ofd
