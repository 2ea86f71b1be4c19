#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>

namespace ofd {

// The physical size of a page image.
class PageGeometry
{
public:
    // The image's size in millimetres at its own density. A QImage always has one: whoever makes the
    // image gives it the density its file states, or the default one (setDensity with 0) when the file
    // states none; Qt's own default follows the screen and says nothing about the page.
    static QSizeF imageSizeMm(const QImage& image);
    // pixels at that many dots per metre, or at 200 dpi when either is not positive.
    static QSizeF sizeMm(const QSize& pixels, int dotsPerMeterX, int dotsPerMeterY);
    // The density, in dots per metre, of pixels shown over millimetres; 0, meaning none, when either
    // is not a finite positive number or the density would lie outside 1 to 10^7 dots per metre (no
    // page of a package is that coarse or that fine, so such a size is damage, not a density).
    static int dotsPerMeter(double pixels, double millimetres);
    // Gives image that density in both directions, or 200 dpi when either is 0.
    static void setDensity(QImage& image, int dotsPerMeterX, int dotsPerMeterY);
};

} // namespace ofd
