#pragma once

#include <QImage>
#include <QRectF>
#include <QTransform>
#include <QVector>

namespace ofd {

// One image object of a page: the image, its boundary on the page in millimetres and the matrix that
// places the image's unit square inside the boundary.
struct PlacedImage
{
    QImage image;
    QRectF boundary;
    QTransform ctm;
    bool hasCtm = false;
};

// Turns the image objects of one page into one image whose density states its physical size.
class PageComposer
{
public:
    // A single object that fills its boundary comes back as its own pixels; several objects are drawn
    // onto one white canvas over the union of their boundaries, at the finest density among them.
    static QImage compose(const QVector<PlacedImage>& objects);
};

} // namespace ofd
