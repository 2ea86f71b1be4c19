#include "pagegeometry.h"

namespace ofd {

namespace {

constexpr double kDefaultDpi = 200.0;
constexpr double kMmPerInch = 25.4;

} // namespace

bool PageGeometry::hasOwnDensity(const QImage& image)
{
    const QImage fresh(1, 1, QImage::Format_RGB32);
    if (image.dotsPerMeterX() <= 0 || image.dotsPerMeterY() <= 0) {
        return false;
    }
    return image.dotsPerMeterX() != fresh.dotsPerMeterX() || image.dotsPerMeterY() != fresh.dotsPerMeterY();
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
