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
    // The density, in dots per metre, of pixels shown over millimetres; 0, meaning none, when either
    // is not a finite positive number or the density would lie outside 1 to 10^7 dots per metre (no
    // page of a package is that coarse or that fine, so such a size is damage, not a density).
    static int dotsPerMeter(double pixels, double millimetres);
    // Gives image that density in both directions, or Qt's default one, which counts as none, when
    // either is 0.
    static void setDensity(QImage& image, int dotsPerMeterX, int dotsPerMeterY);
};

} // namespace ofd
