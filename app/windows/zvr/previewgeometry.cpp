/*
 * Computes where the preview picture is drawn as a pure function of the image size, the area size,
 * the rotation and the zoom step.
 */
#include "previewgeometry.h"

#include <algorithm>

QRect PreviewGeometry::target(const QSize& image, const QSize& area, int rotation, int zoomStep)
{
    if (image.isEmpty() || area.isEmpty()) {
        return QRect();
    }
    const double W = area.width();
    double H = area.height();
    double p = double(image.width()) / double(image.height());
    // H becomes the height at which the unturned picture fills the width, within the area; e.g. an
    // 800x600 image in a 400x400 area gives H 300, and at zoomStep -1 a 333x250 rectangle at (33,
    // 75).
    H = std::min(W / p, H);
    if (rotation == 90 || rotation == 270) {
        p = double(image.height()) / double(image.width());
    }
    const double shrink = zoomStep < 0 ? double(kShrinkPerStep) * zoomStep : 0.0;
    double vw = 0;
    double vh = 0;
    if (W >= H) {
        vh = std::max(0.0, H + shrink);
        vw = vh * p;
    } else {
        vw = std::max(0.0, W + shrink);
        vh = vw / p;
    }
    const double x = (W - vw) / 2;
    const double y = (area.height() - vh) / 2;
    return QRect(int(x), int(y), int(vw), int(vh));
}
