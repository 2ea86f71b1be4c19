#pragma once

#include "helper/pageorientation.h"

#include <QByteArray>

// What a JPEG file's marker segments state: whether it is a whole picture that the program's own JPEG
// decoder would take by its header (one frame, of 8-bit samples, 1, 3 or 4 components and at most 2^28
// pixels, followed by scan data that ends in an end-of-image marker and, when Huffman coded, is not far
// too short to cover the frame), and the density of the JFIF segment in dots per inch (dots per
// centimetre are converted), and the orientation its Exif block states. A unit of 0 (an aspect ratio only) or
// a zero density states none. The scan data is walked, not decoded.
class JpegHeader
{
public:
    static JpegHeader fromJpegData(const QByteArray& data);

    bool hasDensity() const { return xDpi > 0 && yDpi > 0; }

    bool isImage = false;
    double xDpi = 0;
    double yDpi = 0;
    PageOrientation orientation;
};
