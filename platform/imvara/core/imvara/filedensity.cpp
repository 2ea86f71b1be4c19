#include "imvara/filedensity.h"

#include <cmath>
#include <cstring>

namespace imvara {

namespace {

constexpr double kCentimetresPerInch = 2.54;
constexpr double kMetresPerInch = 0.0254;
// No scan or picture is finer than this; a larger figure is damage, not a density.
constexpr double kMaxDpi = 100000.0;

FileDensity densityOf(double xdpi, double ydpi)
{
    if (!(xdpi >= 0.5 && ydpi >= 0.5 && xdpi <= kMaxDpi && ydpi <= kMaxDpi))
        return {};
    return {int(std::lround(xdpi)), int(std::lround(ydpi))};
}

uint32_t be16(const uint8_t* p)
{
    return uint32_t(p[0]) << 8 | p[1];
}

uint32_t be32(const uint8_t* p)
{
    return be16(p) << 16 | be16(p + 2);
}

uint32_t le16(const uint8_t* p)
{
    return uint32_t(p[1]) << 8 | p[0];
}

uint32_t le32(const uint8_t* p)
{
    return le16(p + 2) << 16 | le16(p);
}

// A TIFF's numbers in the byte order its header names.
struct TiffBytes
{
    const std::vector<uint8_t>& bytes;
    bool bigEndian;

    bool has(uint64_t at, uint64_t length) const { return at <= bytes.size() && length <= bytes.size() - at; }
    uint32_t u16(size_t at) const { return bigEndian ? be16(&bytes[at]) : le16(&bytes[at]); }
    uint32_t u32(size_t at) const { return bigEndian ? be32(&bytes[at]) : le32(&bytes[at]); }
    // A RATIONAL entry's value, which lies at the offset the entry holds; 0 when it is unreadable.
    double rational(size_t entry) const
    {
        constexpr uint32_t kRational = 5;
        if (u16(entry + 2) != kRational || u32(entry + 4) < 1)
            return 0;
        const uint32_t at = u32(entry + 8);
        if (!has(at, 8) || u32(at + 4) == 0)
            return 0;
        return double(u32(at)) / double(u32(at + 4));
    }
};

} // namespace

FileDensity jpegDensity(const std::vector<uint8_t>& bytes)
{
    // Segments from the start of image on, up to the first frame or scan: the JFIF segment comes first.
    size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const uint8_t marker = bytes[at + 1];
        const size_t length = be16(&bytes[at + 2]);
        if (marker == 0xDA || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xCC) ||
            length < 2 || at + 2 + length > bytes.size())
            break;
        const uint8_t* data = &bytes[at + 4];
        constexpr size_t kJfifLength = 14;
        if (marker == 0xE0 && length - 2 >= kJfifLength - 2 && std::memcmp(data, "JFIF\0", 5) == 0) {
            const uint8_t unit = data[7];
            const double x = be16(data + 8);
            const double y = be16(data + 10);
            if (unit == 1)
                return densityOf(x, y);
            if (unit == 2)
                return densityOf(x * kCentimetresPerInch, y * kCentimetresPerInch);
            return {};
        }
        at += 2 + length;
    }
    return {};
}

FileDensity pngDensity(const std::vector<uint8_t>& bytes)
{
    // The chunks after the signature, up to the first image data: pHYs must come before it.
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = be32(&bytes[at]);
        const uint8_t* type = &bytes[at + 4];
        if (std::memcmp(type, "IDAT", 4) == 0 || length > bytes.size() - at - 12)
            break;
        constexpr uint32_t kPhysLength = 9;
        constexpr uint8_t kUnitMetre = 1;
        if (std::memcmp(type, "pHYs", 4) == 0) {
            const uint8_t* data = &bytes[at + 8];
            if (length != kPhysLength || data[8] != kUnitMetre)
                return {};
            return densityOf(be32(data) * kMetresPerInch, be32(data + 4) * kMetresPerInch);
        }
        at += 12 + size_t(length);
    }
    return {};
}

FileDensity bmpDensity(const std::vector<uint8_t>& bytes)
{
    // The info header and the later ones carry pixels per metre; the core header has no density.
    constexpr size_t kFileHeader = 14;
    constexpr uint32_t kInfoHeader = 40;
    if (bytes.size() < kFileHeader + kInfoHeader || le32(&bytes[kFileHeader]) < kInfoHeader)
        return {};
    const auto x = int32_t(le32(&bytes[kFileHeader + 24]));
    const auto y = int32_t(le32(&bytes[kFileHeader + 28]));
    return densityOf(x * kMetresPerInch, y * kMetresPerInch);
}

FileDensity tiffDensity(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 8 ||
        !(std::memcmp(bytes.data(), "II*\0", 4) == 0 || std::memcmp(bytes.data(), "MM\0*", 4) == 0))
        return {};
    const TiffBytes tiff{bytes, bytes[0] == 'M'};
    const uint32_t directory = tiff.u32(4);
    if (!tiff.has(directory, 2))
        return {};
    const uint32_t count = tiff.u16(directory);
    constexpr uint32_t kEntrySize = 12;
    if (!tiff.has(uint64_t(directory) + 2, uint64_t(count) * kEntrySize))
        return {};
    constexpr uint32_t kXResolution = 282;
    constexpr uint32_t kYResolution = 283;
    constexpr uint32_t kResolutionUnit = 296;
    constexpr uint32_t kUnitNone = 1;
    constexpr uint32_t kUnitCentimetre = 3;
    double x = 0;
    double y = 0;
    uint32_t unit = 2; // inches, unless the file says otherwise
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = directory + 2 + size_t(i) * kEntrySize;
        switch (tiff.u16(entry)) {
        case kXResolution:
            x = tiff.rational(entry);
            break;
        case kYResolution:
            y = tiff.rational(entry);
            break;
        case kResolutionUnit:
            unit = tiff.u16(entry + 8);
            break;
        default:
            break;
        }
    }
    if (unit == kUnitNone)
        return {};
    const double scale = unit == kUnitCentimetre ? kCentimetresPerInch : 1.0;
    return densityOf(x * scale, y * scale);
}

} // namespace imvara
