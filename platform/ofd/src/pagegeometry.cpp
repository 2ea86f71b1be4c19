#include "pagegeometry.h"

#include <cmath>

namespace ofd {

namespace {

constexpr double kDefaultDpi = 200.0;
constexpr double kMmPerInch = 25.4;
constexpr double kMaxDotsPerMeter = 1e7;

} // namespace

bool PageGeometry::hasOwnDensity(const QImage& image)
{
    const QImage fresh(1, 1, QImage::Format_RGB32);
    if (image.dotsPerMeterX() <= 0 || image.dotsPerMeterY() <= 0) {
        return false;
    }
    return image.dotsPerMeterX() != fresh.dotsPerMeterX() || image.dotsPerMeterY() != fresh.dotsPerMeterY();
}

int PageGeometry::dotsPerMeter(double pixels, double millimetres)
{
    if (!std::isfinite(pixels) || !std::isfinite(millimetres) || pixels <= 0 || millimetres <= 0) {
        return 0;
    }
    // Checked before it is converted: a density past int's range cannot be rounded to one.
    const double dots = pixels / millimetres * 1000.0;
    if (!std::isfinite(dots) || dots < 1.0 || dots > kMaxDotsPerMeter) {
        return 0;
    }
    return int(std::lround(dots));
}

void PageGeometry::setDensity(QImage& image, int dotsPerMeterX, int dotsPerMeterY)
{
    if (dotsPerMeterX <= 0 || dotsPerMeterY <= 0) {
        const QImage fresh(1, 1, QImage::Format_RGB32);
        dotsPerMeterX = fresh.dotsPerMeterX();
        dotsPerMeterY = fresh.dotsPerMeterY();
    }
    if (image.dotsPerMeterX() != dotsPerMeterX) {
        image.setDotsPerMeterX(dotsPerMeterX);
    }
    if (image.dotsPerMeterY() != dotsPerMeterY) {
        image.setDotsPerMeterY(dotsPerMeterY);
    }
}

QSizeF PageGeometry::imageSizeMm(const QImage& image)
{
    if (!hasOwnDensity(image)) {
        return QSizeF(image.width() * kMmPerInch / kDefaultDpi, image.height() * kMmPerInch / kDefaultDpi);
    }
    return QSizeF(image.width() * 1000.0 / image.dotsPerMeterX(),
                  image.height() * 1000.0 / image.dotsPerMeterY());
}

} // namespace ofd
