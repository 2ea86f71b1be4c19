#include "jpegframe.h"

#include <cstring>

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
// What the program's decoders take; a frame that claims more is refused by them too.
constexpr qint64 kMaxPixels = qint64(1) << 28;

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

bool isRestart(unsigned marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// The bytes of entropy-coded data from the first byte after a scan header to the end marker, through
// any tables and further scans between; -1 when the file ends first or holds another frame. Inside
// scan data a 0xFF byte is followed by a stuffed zero, a restart marker or fill bytes; any other
// marker ends the scan.
qint64 entropyBytesToEnd(const QByteArray& data, int pos)
{
    const char* bytes = data.constData();
    const int size = data.size();
    qint64 entropy = 0;
    bool inScan = true;
    while (pos < size) {
        const void* next = std::memchr(bytes + pos, int(kMarker), size_t(size - pos));
        if (!next) {
            return -1;
        }
        const int at = int(static_cast<const char*>(next) - bytes);
        entropy += inScan ? at - pos : 0;
        pos = at;
        while (pos + 1 < size && byteAt(data, pos + 1) == kMarker) {
            ++pos;
        }
        if (pos + 1 >= size) {
            return -1;
        }
        const unsigned marker = byteAt(data, pos + 1);
        if (marker == 0 || isRestart(marker)) {
            entropy += marker == 0 ? 1 : 0;
            pos += 2;
            continue;
        }
        if (marker == kEoi) {
            return entropy;
        }
        if (pos + 4 > size || isFrame(marker)) {
            return -1;
        }
        const int length = int(wordAt(data, pos + 2));
        if (length < 2 || pos + 2 + length > size) {
            return -1;
        }
        inScan = marker == kSos;
        pos += 2 + length;
    }
    return -1;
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
            if (frame.hasFrame) {
                frame.entropyBytes = entropyBytesToEnd(data, payload + length - 2);
                frame.complete = frame.entropyBytes >= 0;
            }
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
    if (!complete || !commonProcess || precision != 8 || (components != 1 && components != 3) ||
        size.width() <= 0 || size.height() <= 0 || qint64(size.width()) * size.height() > kMaxPixels) {
        return false;
    }
    // Huffman coding spends at least one bit on every 8 x 8 block of the first scan that covers a
    // component, and the fullest component has a block for every 8 x 8 pixels. Data of less than half
    // of that ends far before the frame is covered, whatever the tables.
    const qint64 blocks = qint64((size.width() + 7) / 8) * qint64((size.height() + 7) / 8);
    return entropyBytes * 8 * 2 >= blocks;
}

} // namespace ofd
