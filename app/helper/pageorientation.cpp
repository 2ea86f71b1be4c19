/*
 * Reads an orientation from a JPEG's Exif block and applies it to a picture. ofJpeg walks the
 * segment markers up to the scan data and finds an APP1 segment opening with the Exif signature.
 * orientationNumber parses that segment's TIFF header and first directory through TiffBytes,
 * checking bounds against both the segment length and the whole buffer. shown then mirrors and
 * turns the picture and swaps its density axes, as mirrored() and clockwiseDegrees() say.
 */
#include "helper/pageorientation.h"

#include <QTransform>

namespace {

constexpr unsigned kMarker = 0xFF;
constexpr unsigned kSoi = 0xD8;
constexpr unsigned kSos = 0xDA;
constexpr unsigned kEoi = 0xD9;
constexpr unsigned kApp1 = 0xE1;
constexpr int kExifMagicSize = 6;
constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kShortType = 3;
constexpr int kEntrySize = 12;

// A TIFF structure (the body of an Exif block) in either byte order.
class TiffBytes
{
public:
    TiffBytes(const QByteArray& data, int offset) : m_data(data), m_offset(offset) {}

    // at is relative to the TIFF start. This checks only the whole buffer; callers check the
    // segment length themselves.
    bool fits(qint64 at, qint64 count) const { return at >= 0 && m_offset + at + count <= m_data.size(); }
    unsigned byte(qint64 at) const { return static_cast<unsigned char>(m_data.at(int(m_offset + at))); }
    unsigned word(qint64 at) const
    {
        // Example: bytes 0x01 0x12 read as 0x0112 big-endian and 0x1201 little-endian.
        return m_bigEndian ? byte(at) << 8 | byte(at + 1) : byte(at + 1) << 8 | byte(at);
    }
    quint32 dword(qint64 at) const
    {
        return m_bigEndian ? quint32(word(at)) << 16 | word(at + 2) : quint32(word(at + 2)) << 16 | word(at);
    }
    void setBigEndian(bool bigEndian) { m_bigEndian = bigEndian; }

private:
    // A reference: the buffer must outlive this object.
    const QByteArray& m_data;
    int m_offset;
    bool m_bigEndian = false;
};

// The orientation number of the first directory of the TIFF structure at offset; 0 for none.
int orientationNumber(const QByteArray& data, int offset, int length)
{
    TiffBytes tiff(data, offset);
    if (length < 8 || !tiff.fits(0, 8)) {
        return 0;
    }
    if (tiff.byte(0) == 'M' && tiff.byte(1) == 'M') {
        tiff.setBigEndian(true);
    } else if (tiff.byte(0) != 'I' || tiff.byte(1) != 'I') {
        return 0;
    }
    if (tiff.word(2) != 42) {
        return 0;
    }
    // Like every offset here, the first directory's offset counts from the TIFF header.
    const qint64 directory = tiff.dword(4);
    if (directory + 2 > length || !tiff.fits(directory, 2)) {
        return 0;
    }
    const unsigned entries = tiff.word(directory);
    for (unsigned k = 0; k < entries; ++k) {
        const qint64 entry = directory + 2 + qint64(k) * kEntrySize;
        if (entry + kEntrySize > length || !tiff.fits(entry, kEntrySize)) {
            return 0;
        }
        if (tiff.word(entry) == kOrientationTag) {
            // Each 12-byte entry holds tag, type, count and value. A SHORT value sits in the first
            // two bytes of the value field at entry+8. Any other type gives 0, which fromNumber
            // reads as upright.
            return tiff.word(entry + 2) == kShortType ? int(tiff.word(entry + 8)) : 0;
        }
    }
    return 0;
}

} // namespace

PageOrientation PageOrientation::fromNumber(int number)
{
    return number >= 1 && number <= 8 ? PageOrientation(Value(number)) : PageOrientation();
}

PageOrientation PageOrientation::ofJpeg(const QByteArray& data)
{
    auto byteAt = [&](int i) { return static_cast<unsigned char>(data.at(i)); };
    if (data.size() < 4 || byteAt(0) != kMarker || byteAt(1) != kSoi) {
        return PageOrientation();
    }
    int pos = 2;
    // Four bytes are needed for a marker and its length; the walk stops at a byte that is not
    // 0xFF.
    while (pos + 4 <= data.size() && byteAt(pos) == kMarker) {
        const unsigned marker = byteAt(pos + 1);
        if (marker == kMarker) {
            // 0xFF 0xFF is fill; step one byte and read again.
            ++pos;
            continue;
        }
        if (marker == kSos || marker == kEoi) {
            break;
        }
        // The length counts its own two bytes but not the marker. Example: length 16 at pos 2 puts
        // the next marker at 2 + 2 + 16 = 20.
        const int length = int(byteAt(pos + 2) << 8 | byteAt(pos + 3));
        if (length < 2) {
            break;
        }
        const int body = pos + 4;
        if (marker == kApp1 && length - 2 > kExifMagicSize &&
            data.mid(body, kExifMagicSize) == QByteArray("Exif\0\0", 6)) {
            // Only the first Exif APP1 counts, even when its directory has no orientation.
            return fromNumber(orientationNumber(data, body + kExifMagicSize, length - 2 - kExifMagicSize));
        }
        pos += 2 + length;
    }
    return PageOrientation();
}

bool PageOrientation::mirrored() const
{
    switch (m_value) {
    case Value::TopRight:
    case Value::BottomLeft:
    case Value::LeftTop:
    case Value::RightBottom:
        return true;
    default:
        return false;
    }
}

int PageOrientation::clockwiseDegrees() const
{
    switch (m_value) {
    case Value::BottomRight:
    case Value::BottomLeft:
        return 180;
    case Value::RightTop:
    case Value::RightBottom:
        return 90;
    case Value::LeftTop:
    case Value::LeftBottom:
        return 270;
    default:
        return 0;
    }
}

QImage PageOrientation::shown(const QImage& stored) const
{
    if (isUpright() || stored.isNull()) {
        return stored;
    }
    QImage out = mirrored() ? stored.mirrored(true, false) : stored;
    if (clockwiseDegrees() != 0) {
        // Qt turns by whole quarters exactly, pixel for pixel.
        out = out.transformed(QTransform().rotate(clockwiseDegrees()));
    }
    // For a 90 or 270 degree turn, the shown picture's horizontal density is the stored vertical
    // one.
    out.setDotsPerMeterX(swapsSides() ? stored.dotsPerMeterY() : stored.dotsPerMeterX());
    out.setDotsPerMeterY(swapsSides() ? stored.dotsPerMeterX() : stored.dotsPerMeterY());
    return out;
}
