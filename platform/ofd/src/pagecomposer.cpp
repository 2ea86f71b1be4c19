/*
 * Lays the image objects of one page onto a single canvas. planCanvas takes the union of their
 * boundaries and the finest pixels-per-millimetre among them, shrunk to fit the pixel limits.
 * compose() then paints each object into its boundary at that density and records the density on
 * the image.
 */
#include "pagecomposer.h"

#include "pagegeometry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ofd {

namespace {

// A canvas is never larger than this, whatever densities and boundaries a package states.
constexpr double kMaxCanvasPixels = double(1 << 28);
constexpr double kMaxCanvasSide = 32767;

// With a matrix, the shown size is the length of its two basis vectors; a CTM of "40 0 0 30 0 0"
// gives 40 by 30 mm whatever the boundary says.
QSizeF shownSize(const PlacedImage& object)
{
    if (!object.hasCtm) {
        return object.boundary.size();
    }
    const QTransform& t = object.ctm;
    return QSizeF(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

struct Canvas
{
    QRectF area;
    double density = 0; // pixels a millimetre
    QSize size;
};

// Where the canvas lies on the page and how fine it is. False when the objects span no area or their
// sizes are beyond what a number can hold.
bool planCanvas(const QVector<PlacedImage>& objects, Canvas& canvas)
{
    QRectF area;
    double density = 0;
    for (const PlacedImage& object : objects) {
        area = area.united(object.boundary);
        const QSizeF shown = shownSize(object);
        if (shown.width() > 0 && shown.height() > 0) {
            // Each object counts with its finer direction, so a 2000-pixel-wide image shown 100 mm
            // wide asks for 20 pixels a millimetre.
            density = std::max(
                {density, object.pixels.width() / shown.width(), object.pixels.height() / shown.height()});
        }
    }
    const double width = area.width() * density;
    const double height = area.height() * density;
    if (!(density > 0) || area.isEmpty() || !std::isfinite(density) || !std::isfinite(width) ||
        !std::isfinite(height) || !(width * height > 0)) {
        return false;
    }
    // The scale only ever shrinks, by the tightest limit: a 40000 by 20000 plan gets sqrt(2^28 /
    // 8e8), about 0.579, giving roughly 23172 by 11586 pixels.
    const double scale = std::min({1.0, std::sqrt(kMaxCanvasPixels / (width * height)),
                                   kMaxCanvasSide / width, kMaxCanvasSide / height});
    canvas.area = area;
    canvas.density = density * scale;
    canvas.size = QSize(int(std::clamp(std::round(width * scale), 1.0, kMaxCanvasSide)),
                        int(std::clamp(std::round(height * scale), 1.0, kMaxCanvasSide)));
    return true;
}

} // namespace

QSize PageComposer::canvasSize(const QVector<PlacedImage>& objects)
{
    Canvas canvas;
    return planCanvas(objects, canvas) ? canvas.size : QSize();
}

QImage PageComposer::compose(const QVector<PlacedImage>& objects)
{
    Canvas plan;
    if (objects.isEmpty() || !planCanvas(objects, plan)) {
        return QImage();
    }
    QImage canvas(plan.size, QImage::Format_RGB32);
    // A canvas too large to allocate comes back null and is returned as no page.
    if (canvas.isNull()) {
        return QImage();
    }
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PlacedImage& object : objects) {
        painter.save();
        // The order matters, because each call composes with the ones before it. Page millimetres
        // are mapped to canvas pixels first, so the clip is given in page units. Then the origin
        // moves to the boundary corner, and the object's matrix is combined last. When there is no
        // matrix, one that stretches the unit square over the boundary is used instead.
        painter.scale(plan.density, plan.density);
        painter.translate(-plan.area.topLeft());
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
    PageGeometry::setDensity(canvas, PageGeometry::dotsPerMeter(canvas.width(), plan.area.width()),
                             PageGeometry::dotsPerMeter(canvas.height(), plan.area.height()));
    return canvas;
}

int PageComposer::singleDotsPerMeterX(const PlacedImage& object)
{
    return PageGeometry::dotsPerMeter(object.pixels.width(), shownSize(object).width());
}

int PageComposer::singleDotsPerMeterY(const PlacedImage& object)
{
    return PageGeometry::dotsPerMeter(object.pixels.height(), shownSize(object).height());
}

} // namespace ofd
