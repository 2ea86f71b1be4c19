#pragma once

#include <QRect>
#include <QSize>

// Where the live picture is drawn in the preview area: fitted to the area,
// turned by the preview rotation, and made smaller by 50 pixels on its
// limiting side for each negative zoom step (positive steps are done by the
// camera library itself and leave the drawn size alone).
class PreviewGeometry
{
public:
    static constexpr int kShrinkPerStep = 50;

    // The target rectangle in the area's coordinates; empty for an empty
    // image or area. rotation is 0, 90, 180 or 270.
    static QRect target(const QSize& image, const QSize& area, int rotation, int zoomStep);

private:
    PreviewGeometry() = delete;
};
