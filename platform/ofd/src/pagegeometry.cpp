/*
 * Converts between pixels, millimetres and dots per metre, falling back to 200 dpi (7874 dots per
 * metre) wherever a density is missing.
 */
#include "pagegeometry.h"

#include <cmath>

namespace ofd {

namespace {

constexpr double kDefaultDpi = 200.0;
constexpr double kMmPerInch = 25.4;
constexpr double kMaxDotsPerMeter = 1e7;

} // namespace

int PageGeometry::dotsPerMeter(double pixels, double millimetres)
{
    if (!std::isfinite(pixels) || !std::isfinite(millimetres) || pixels <= 0 || millimetres <= 0) {
        return 0;
    }
    // Checked before it is converted: a density past int's range cannot be rounded to one.
    const double dots = pixels / millimetres * 1000.0;
    // For example, 2480 pixels over 210 mm gives 11809.5, which rounds to 11810. The 10^7 ceiling
    // also keeps the rounded value within int.
    if (!std::isfinite(dots) || dots < 1.0 || dots > kMaxDotsPerMeter) {
        return 0;
    }
    return int(std::lround(dots));
}

void PageGeometry::setDensity(QImage& image, int dotsPerMeterX, int dotsPerMeterY)
{
    if (dotsPerMeterX <= 0 || dotsPerMeterY <= 0) {
        dotsPerMeterX = dotsPerMeterY = int(std::lround(kDefaultDpi * 1000.0 / kMmPerInch));
    }
    // Only a value that differs is written, so an image already at that density is not changed.
    if (image.dotsPerMeterX() != dotsPerMeterX) {
        image.setDotsPerMeterX(dotsPerMeterX);
    }
    if (image.dotsPerMeterY() != dotsPerMeterY) {
        image.setDotsPerMeterY(dotsPerMeterY);
    }
}

QSizeF PageGeometry::sizeMm(const QSize& pixels, int dotsPerMeterX, int dotsPerMeterY)
{
    if (dotsPerMeterX <= 0 || dotsPerMeterY <= 0) {
        // At 200 dpi a pixel is 0.127 mm, so 1654 pixels make about 210 mm.
        return QSizeF(pixels.width() * kMmPerInch / kDefaultDpi, pixels.height() * kMmPerInch / kDefaultDpi);
    }
    return QSizeF(pixels.width() * 1000.0 / dotsPerMeterX, pixels.height() * 1000.0 / dotsPerMeterY);
}

QSizeF PageGeometry::imageSizeMm(const QImage& image)
{
    return sizeMm(image.size(), image.dotsPerMeterX(), image.dotsPerMeterY());
}

} // namespace ofd
