#include "jpegframe.h"

namespace ofd {

namespace {

constexpr unsigned kMarker = 0xFF;
constexpr unsigned kSoi = 0xD8;
constexpr unsigned kEoi = 0xD9;
constexpr unsigned kSos = 0xDA;
constexpr unsigned kApp0 = 0xE0;
// Baseline, extended sequential and progressive Huffman coding: what every OFD reader decodes.
constexpr unsigned kBaseline = 0xC0;
constexpr unsigned kExtended = 0xC1;
constexpr unsigned kProgressive = 0xC2;

unsigned byteAt(const QByteArray& data, int i)
{
    return static_cast<unsigned char>(data.at(i));
}

unsigned wordAt(const QByteArray& data, int i)
{
    return (byteAt(data, i) << 8) | byteAt(data, i + 1);
}

// Start-of-frame markers: C0 to CF except the Huffman table (C4), the arithmetic conditioning (CC)
// and the reserved C8.
bool isFrame(unsigned marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

JpegFrame JpegFrame::fromData(const QByteArray& data)
{
    JpegFrame frame;
    if (data.size() < 4 || byteAt(data, 0) != kMarker || byteAt(data, 1) != kSoi) {
        return frame;
    }
    // Every step moves forward, so a damaged length ends the walk at the end of the data.
    int pos = 2;
    while (pos + 4 <= data.size()) {
        if (byteAt(data, pos) != kMarker) {
            return frame;
        }
        const unsigned marker = byteAt(data, pos + 1);
        if (marker == kMarker) {
            ++pos; // fill byte
            continue;
        }
        if (marker == kEoi) {
            return frame;
        }
        const int length = int(wordAt(data, pos + 2));
        const int payload = pos + 4;
        if (length < 2 || payload + length - 2 > data.size()) {
            return frame;
        }
        if (marker == kSos) {
            // Entropy-coded data stuffs every 0xFF it holds, so an end marker after the scan header
            // is the file's own: a file cut short has none.
            frame.complete = frame.hasFrame && data.lastIndexOf("\xFF\xD9") >= payload + length - 2;
            return frame;
        }
        if (isFrame(marker)) {
            if (frame.hasFrame || length < 8) {
                return JpegFrame();
            }
            frame.hasFrame = true;
            frame.commonProcess = marker == kBaseline || marker == kExtended || marker == kProgressive;
            frame.precision = int(byteAt(data, payload));
            frame.size = QSize(int(wordAt(data, payload + 3)), int(wordAt(data, payload + 1)));
            frame.components = int(byteAt(data, payload + 5));
        } else if (marker == kApp0 && length >= 16 && data.mid(payload, 5) == QByteArray("JFIF", 5)) {
            const unsigned unit = byteAt(data, payload + 7);
            const unsigned x = wordAt(data, payload + 8);
            const unsigned y = wordAt(data, payload + 10);
            // Truncated as image readers truncate, so that 72 dpi stays a density of its own.
            if (x > 0 && y > 0 && unit == 1) {
                frame.dpmX = int(100.0 * x / 2.54);
                frame.dpmY = int(100.0 * y / 2.54);
            } else if (x > 0 && y > 0 && unit == 2) {
                frame.dpmX = int(x * 100);
                frame.dpmY = int(y * 100);
            }
        }
        pos += 2 + length;
    }
    return frame;
}

bool JpegFrame::isEmbeddable() const
{
    return complete && commonProcess && precision == 8 && (components == 1 || components == 3) &&
           size.width() > 0 && size.height() > 0;
}

} // namespace ofd
