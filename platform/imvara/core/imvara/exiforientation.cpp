/*
 * Reads the orientation number from the first directory of an Exif block and turns a picture
 * upright by it. exifOrientation checks the Exif prefix, the byte order mark and the TIFF number
 * 42, then walks the directory entries through TiffBlock's order-aware readers; every failed check
 * answers 1. uprightImage maps each of the numbers 2 to 8 to a flip, transpose or rotation, and
 * gives back the image itself for anything else.
 */
#include "imvara/exiforientation.h"

#include <cstring>

namespace imvara {

namespace {

constexpr size_t kExifMagic = 6;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kEntrySize = 12;

struct TiffBlock
{
    const uint8_t* data;
    size_t size;
    bool bigEndian;

    uint32_t u16(size_t at) const
    {
        return bigEndian ? uint32_t(data[at]) << 8 | data[at + 1] : uint32_t(data[at + 1]) << 8 | data[at];
    }
    uint32_t u32(size_t at) const
    {
        return bigEndian ? u16(at) << 16 | u16(at + 2) : u16(at + 2) << 16 | u16(at);
    }
};

} // namespace

int exifOrientation(const uint8_t* data, size_t size)
{
    if (size < kExifMagic + 8 || std::memcmp(data, "Exif\0\0", kExifMagic) != 0)
        return 1;
    // Offsets in the TIFF block count from its header, six bytes into the data, and the size check
    // above guarantees the eight header bytes.
    TiffBlock tiff{data + kExifMagic, size - kExifMagic, false};
    if (std::memcmp(tiff.data, "MM", 2) == 0)
        tiff.bigEndian = true;
    else if (std::memcmp(tiff.data, "II", 2) != 0)
        return 1;
    if (tiff.u16(2) != 42)
        return 1;
    const size_t directory = tiff.u32(4);
    if (directory > tiff.size - 2)
        return 1;
    const size_t entries = tiff.u16(directory);
    for (size_t k = 0; k < entries; ++k) {
        const size_t entry = directory + 2 + k * kEntrySize;
        if (entry + kEntrySize > tiff.size)
            return 1;
        if (tiff.u16(entry) == kOrientationTag && tiff.u16(entry + 2) == kShortType) {
            // A SHORT value sits in the first two bytes of the entry's four-byte value field.
            const uint32_t value = tiff.u16(entry + 8);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

cv::Mat uprightImage(const cv::Mat& image, int orientation)
{
    cv::Mat out;
    switch (orientation) {
    case 2:
        cv::flip(image, out, 1);
        return out;
    case 3:
        cv::flip(image, out, -1);
        return out;
    case 4:
        cv::flip(image, out, 0);
        return out;
    case 5:
        cv::transpose(image, out);
        return out;
    case 6:
        cv::rotate(image, out, cv::ROTATE_90_CLOCKWISE);
        return out;
    case 7:
        cv::transpose(image, out);
        cv::flip(out, out, -1);
        return out;
    case 8:
        cv::rotate(image, out, cv::ROTATE_90_COUNTERCLOCKWISE);
        return out;
    default:
        return image;
    }
}

} // namespace imvara
