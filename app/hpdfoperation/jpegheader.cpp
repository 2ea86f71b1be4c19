#include "hpdfoperation/jpegheader.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned kMarker = 0xFF;
constexpr unsigned kSoi = 0xD8;
constexpr unsigned kEoi = 0xD9;
constexpr unsigned kSos = 0xDA;
constexpr unsigned kApp0 = 0xE0;
// The JPEG decoder's own limit; a header that claims more is refused there too.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

unsigned byteAt(const QByteArray& data, int i)
{
    return static_cast<unsigned char>(data.at(i));
}

unsigned wordAt(const QByteArray& data, int i)
{
    return (byteAt(data, i) << 8) | byteAt(data, i + 1);
}

// Start-of-frame markers: C0 to CF except the Huffman table (C4), the arithmetic conditioning (CC) and
// the reserved C8.
bool isFrame(unsigned marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isRestart(unsigned marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// The arithmetic coding processes; the others are Huffman coded.
bool isArithmetic(unsigned marker)
{
    return marker >= 0xC9;
}

// From the first byte after a scan header: whether the scan data, and any further tables and scans of
// a progressive file, end in an end-of-image marker, and how many bytes of entropy-coded data they
// hold. Inside scan data a 0xFF byte is followed by a stuffed zero, a restart marker or fill bytes; any
// other marker ends the scan.
bool endsInEndOfImage(const QByteArray& data, int pos, int64_t& entropyBytes)
{
    const char* bytes = data.constData();
    const int size = data.size();
    bool inScan = true;
    while (pos < size) {
        const void* next = std::memchr(bytes + pos, int(kMarker), size_t(size - pos));
        if (!next) {
            return false;
        }
        const int at = int(static_cast<const char*>(next) - bytes);
        if (inScan) {
            entropyBytes += at - pos;
        }
        pos = at;
        while (pos + 1 < size && byteAt(data, pos + 1) == kMarker) {
            ++pos;
        }
        if (pos + 1 >= size) {
            return false;
        }
        const unsigned marker = byteAt(data, pos + 1);
        if (marker == 0 || isRestart(marker)) {
            if (marker == 0) {
                ++entropyBytes;
            }
            pos += 2;
            continue;
        }
        if (marker == kEoi) {
            return true;
        }
        // A segment between scans (tables, a further scan header): skip it whole.
        if (pos + 4 > size) {
            return false;
        }
        const int length = int(wordAt(data, pos + 2));
        if (length < 2 || pos + 2 + length > size) {
            return false;
        }
        if (isFrame(marker)) {
            return false;
        }
        inScan = marker == kSos;
        pos += 2 + length;
    }
    return false;
}

// Huffman coding spends at least one bit on every 8 x 8 block of the first scan that covers a
// component, and the fullest component has a block for every 8 x 8 pixels. Data of less than half
// of that ends far before the frame is covered, whatever the tables; such a file is a few bytes
// under a header that claims a huge picture. Arithmetic coding has no such floor.
bool coversFrame(unsigned frameMarker, unsigned width, unsigned height, int64_t entropyBytes)
{
    if (isArithmetic(frameMarker)) {
        return true;
    }
    const int64_t blocks = int64_t((width + 7) / 8) * int64_t((height + 7) / 8);
    return entropyBytes * 8 * 2 >= blocks;
}

} // namespace

JpegHeader JpegHeader::fromJpegData(const QByteArray& data)
{
    JpegHeader header;
    if (data.size() < 4 || byteAt(data, 0) != kMarker || byteAt(data, 1) != kSoi) {
        return header;
    }
    bool frame = false;
    bool frameSeen = false;
    unsigned frameMarker = 0;
    unsigned frameWidth = 0;
    unsigned frameHeight = 0;
    // Every step moves forward, so a damaged length ends the walk at the end of the data.
    int pos = 2;
    while (pos + 4 <= data.size()) {
        if (byteAt(data, pos) != kMarker) {
            return header;
        }
        const unsigned marker = byteAt(data, pos + 1);
        if (marker == kMarker) {
            ++pos; // fill byte
            continue;
        }
        if (marker == kEoi) {
            return header;
        }
        const int length = int(wordAt(data, pos + 2));
        const int payload = pos + 4;
        if (length < 2 || payload + length - 2 > data.size()) {
            return header;
        }
        if (marker == kSos) {
            header.orientation = PageOrientation::ofJpeg(data.left(pos));
            int64_t entropyBytes = 0;
            header.isImage = frame && endsInEndOfImage(data, payload + length - 2, entropyBytes) &&
                             coversFrame(frameMarker, frameWidth, frameHeight, entropyBytes);
            return header;
        }
        if (isFrame(marker)) {
            // A file has one frame; a second one, which the PDF library would ignore while a reader
            // takes it, is damage.
            if (frameSeen || length < 8) {
                return header;
            }
            frameSeen = true;
            frameMarker = marker;
            const unsigned precision = byteAt(data, payload);
            frameHeight = wordAt(data, payload + 1);
            frameWidth = wordAt(data, payload + 3);
            const unsigned components = byteAt(data, payload + 5);
            frame = precision == 8 && frameWidth > 0 && frameHeight > 0 &&
                    uint64_t(frameWidth) * frameHeight <= kMaxPixels &&
                    (components == 1 || components == 3 || components == 4);
        } else if (marker == kApp0 && length >= 16 && data.mid(payload, 5) == QByteArray("JFIF", 5)) {
            const unsigned unit = byteAt(data, payload + 7);
            const double x = wordAt(data, payload + 8);
            const double y = wordAt(data, payload + 10);
            if (unit == 1) {
                header.xDpi = x;
                header.yDpi = y;
            } else if (unit == 2) {
                header.xDpi = x * 2.54;
                header.yDpi = y * 2.54;
            }
        }
        pos += 2 + length;
    }
    return header;
}
