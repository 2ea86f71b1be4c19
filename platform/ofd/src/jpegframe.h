#pragma once

#include <QByteArray>
#include <QSize>

namespace ofd {

// What the marker segments of a JPEG file say about its image, read without decoding it: the
// frame's size, sample precision and component count, its coding process, the density of its
// JFIF segment, and whether the file runs on to its end marker.
class JpegFrame
{
public:
    static JpegFrame fromData(const QByteArray& data);

    // A complete file that OFD readers decode as it is: baseline or progressive Huffman coding,
    // 8 bits a sample, one (grey) or three (colour) components, at most 2^28 pixels, and scan data
    // not far too short to cover the frame.
    bool isEmbeddable() const;
    // The JFIF density in dots per metre, converted the way image readers convert it; 0 when the
    // file states none (no JFIF segment, an aspect ratio only, or a zero density).
    int dotsPerMeterX() const { return dpmX; }
    int dotsPerMeterY() const { return dpmY; }

    QSize size;

private:
    bool hasFrame = false;
    bool commonProcess = false;
    bool complete = false;
    qint64 entropyBytes = -1;
    int precision = 0;
    int components = 0;
    int dpmX = 0;
    int dpmY = 0;
};

} // namespace ofd
