#pragma once

#include <QByteArray>

// What the marker segments in front of a JPEG file's image data state: whether there is a frame the
// PDF library can take (a size and 1, 3 or 4 components, followed by a scan), and the density of the
// JFIF segment in dots per inch (dots per centimetre are converted). A unit of 0 (an aspect ratio only)
// or a zero density states none.
class JpegHeader
{
public:
    static JpegHeader fromJpegData(const QByteArray& data);

    bool hasDensity() const { return xDpi > 0 && yDpi > 0; }

    bool isImage = false;
    double xDpi = 0;
    double yDpi = 0;
};
