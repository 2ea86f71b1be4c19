#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <QVector>

namespace ofd {

// One image object of a page: the image, its boundary on the page in millimetres and the matrix that
// places the image's unit square inside the boundary. pixels is the image's size, known from its
// header before the image is decoded.
struct PlacedImage
{
    QImage image;
    QSize pixels;
    QRectF boundary;
    QTransform ctm;
    bool hasCtm = false;
};

// Turns the image objects of one page into one image whose density states its physical size.
class PageComposer
{
public:
    // The size in pixels of the canvas that compose() draws several objects on: the union of their
    // boundaries at the finest density among them, within 2^28 pixels and 32767 a side. Invalid when
    // the objects span no area.
    static QSize canvasSize(const QVector<PlacedImage>& objects);
    // Draws the objects onto one white canvas of canvasSize(); a null image when there is none.
    static QImage compose(const QVector<PlacedImage>& objects);
    // The density, in dots per metre, at which a page that is this one object alone keeps the
    // physical size the object is shown at; 0 in a direction where there is no sensible one.
    static int singleDotsPerMeterX(const PlacedImage& object);
    static int singleDotsPerMeterY(const PlacedImage& object);
};

} // namespace ofd
