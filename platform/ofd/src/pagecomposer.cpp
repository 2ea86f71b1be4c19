#include "pagecomposer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ofd {

namespace {

// A canvas is never larger than this, whatever densities and boundaries a package states.
constexpr double kMaxCanvasPixels = double(1 << 28);
constexpr double kMaxCanvasSide = 32767;

QSizeF shownSize(const PlacedImage& object)
{
    if (!object.hasCtm) {
        return object.boundary.size();
    }
    const QTransform& t = object.ctm;
    return QSizeF(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) <= 1e-3 * std::max(std::abs(a), std::abs(b));
}

bool fillsBoundary(const PlacedImage& object)
{
    if (!object.hasCtm) {
        return true;
    }
    const QTransform& t = object.ctm;
    return t.m12() == 0 && t.m21() == 0 && t.dx() == 0 && t.dy() == 0 &&
           nearlyEqual(t.m11(), object.boundary.width()) && nearlyEqual(t.m22(), object.boundary.height());
}

void setDensity(QImage& image, double pixelsPerMmX, double pixelsPerMmY)
{
    image.setDotsPerMeterX(qRound(pixelsPerMmX * 1000.0));
    image.setDotsPerMeterY(qRound(pixelsPerMmY * 1000.0));
}

} // namespace

QImage PageComposer::compose(const QVector<PlacedImage>& objects)
{
    if (objects.isEmpty()) {
        return QImage();
    }
    if (objects.size() == 1 && fillsBoundary(objects.first())) {
        const PlacedImage& only = objects.first();
        QImage image = only.image;
        setDensity(image, image.width() / only.boundary.width(), image.height() / only.boundary.height());
        return image;
    }
    QRectF area;
    double density = 0;
    for (const PlacedImage& object : objects) {
        area = area.united(object.boundary);
        const QSizeF shown = shownSize(object);
        if (shown.width() > 0 && shown.height() > 0) {
            density = std::max(
                {density, object.image.width() / shown.width(), object.image.height() / shown.height()});
        }
    }
    if (density <= 0 || area.isEmpty()) {
        return QImage();
    }
    const double width = area.width() * density;
    const double height = area.height() * density;
    const double scale = std::min({1.0, std::sqrt(kMaxCanvasPixels / (width * height)),
                                   kMaxCanvasSide / width, kMaxCanvasSide / height});
    density *= scale;
    QImage canvas(std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale))),
                  QImage::Format_RGB32);
    if (canvas.isNull()) {
        return QImage();
    }
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PlacedImage& object : objects) {
        painter.save();
        painter.scale(density, density);
        painter.translate(-area.topLeft());
        painter.setClipRect(object.boundary);
        painter.translate(object.boundary.topLeft());
        painter.setTransform(object.hasCtm
                                 ? object.ctm
                                 : QTransform::fromScale(object.boundary.width(), object.boundary.height()),
                             true);
        painter.drawImage(QRectF(0, 0, 1, 1), object.image);
        painter.restore();
    }
    painter.end();
    setDensity(canvas, canvas.width() / area.width(), canvas.height() / area.height());
    return canvas;
}

} // namespace ofd
